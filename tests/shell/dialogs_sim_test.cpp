// The create and export dialogs as the artist sees them, on an X server of the program's own,
// without and with a window manager: whole, fitted to their contents and over the main window.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "shell/create_project_dialog.h"
#include "shell/export_dialog.h"
#include "shell/main_window.h"
#include "shell/start_view.h"
#include "support/shell_fixture.h"
#include "support/sim_desktop.h"
#include "support/window_capture.h"

namespace {

using DialogsOnDesktopTest = DesktopTest;

const char* desktopName(Desktop desktop) {
    return desktop == Desktop::Plain ? "plain" : "openbox";
}

// Runs show(), which opens the dialog modally; once ready() holds and the dialog has kept its
// place and size for a while, check runs inside its modal loop and the dialog is ended. Fails,
// without the check, when that has not happened within the limit.
void whileSettled(
    wxDialog* dialog, const std::function<void()>& show, const std::function<void()>& check,
    const std::function<bool()>& ready = [] { return true; }) {
    wxTimer timer;
    wxRect last;
    int steady = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (dialog->IsShown() && dialog->IsModal() && ready()) {
            const wxRect now(dialog->GetScreenPosition(), dialog->GetClientSize());
            steady = now == last ? steady + 1 : 0;
            last = now;
            if (steady >= 10) {
                timer.Stop();
                check();
                dialog->EndModal(0);
                return;
            }
        }
        if (std::chrono::steady_clock::now() < deadline) return;
        timer.Stop();
        ADD_FAILURE() << "the dialog was not shown, ready and in one place for 10 ticks within "
                         "60 s";
        if (dialog->IsModal()) dialog->EndModal(0);
    });
    timer.Start(30);
    show();
}

// wxGTK reports a dialog under openbox a few pixels shorter than it set it (the frame's bottom
// edge drops out of its sums once the frame is known): the size set is what counts.
void expectAtLeast(const wxDialog* dialog, const wxSize& minimum, Desktop desktop) {
    const int slack = desktop == Desktop::Openbox ? 4 : 0;
    EXPECT_GE(dialog->GetSize().x, minimum.x);
    EXPECT_GE(dialog->GetSize().y, minimum.y - slack);
}

void expectWholeAndCentred(wxDialog* dialog, wxWindow* over) {
    const wxSize client = dialog->GetClientSize();
    const wxSize needed = dialog->GetSizer()->GetMinSize();
    EXPECT_GE(client.x, needed.x);
    EXPECT_GE(client.y, needed.y);
    const wxRect area(client);
    for (wxWindow* child : dialog->GetChildren()) {
        auto* button = dynamic_cast<wxButton*>(child);
        if (!button) continue;
        SCOPED_TRACE(button->GetLabel().utf8_string());
        EXPECT_TRUE(area.Contains(button->GetRect())) << "cut off";
        EXPECT_GE(button->GetSize().y, button->GetBestSize().y) << "squashed";
        EXPECT_GE(button->GetSize().x, button->GetBestSize().x) << "squashed";
    }
    const wxRect shown = dialog->GetScreenRect(), parent = over->GetScreenRect();
    const wxPoint centre(shown.x + shown.width / 2, shown.y + shown.height / 2);
    const wxPoint parentCentre(parent.x + parent.width / 2, parent.y + parent.height / 2);
    EXPECT_NEAR(centre.x, parentCentre.x, 16) << "not over the main window";
    EXPECT_NEAR(centre.y, parentCentre.y, 16) << "not over the main window";
}

TEST_P(DialogsOnDesktopTest, ExportDialogIsWholeOverTheWindow) {
    ASSERT_FALSE(makeProject("export").empty());
    ASSERT_TRUE(openEditor());
    ShadevoxExportDialog* dialog = window->exportDialog;
    bool checked = false;
    whileSettled(
        dialog, [&] { runMenu(window->exportItem->GetId()); },
        [&] {
            checked = true;
            expectAtLeast(dialog, wxSize(277, 212), GetParam());
            expectWholeAndCentred(dialog, window);
            saveWindowCapture(dialog, std::string("export_dialog_") + desktopName(GetParam()));
        });
    EXPECT_TRUE(checked);
}

TEST_P(DialogsOnDesktopTest, CreateDialogIsWholeOverTheWindowAndShowsLongPathsWhole) {
    shadevoxCreateProjDialog* dialog = window->createDialog;
    const wxString folder = wxString::FromUTF8(work.file(std::string(60, 'f') + ".NormProj"));
    const wxString image = wxString::FromUTF8(work.file(std::string(90, 'i') + ".png"));
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "long paths chosen" : "fresh");
        bool checked = false;
        whileSettled(
            dialog,
            [&] {
                // The choices are made in the open dialog, which then grows to show them.
                if (chosen) {
                    port.paths = {folder, image};
                    dialog->CallAfter([dialog] {
                        click(dialog->folderButton);
                        click(dialog->imageButton);
                    });
                }
                window->startView->onCreateProjectRequest();
            },
            [&] {
                checked = true;
                if (chosen) {
                    EXPECT_EQ(dialog->folderButton->GetLabel(), folder);
                    EXPECT_EQ(dialog->imageButton->GetLabel(), image);
                }
                expectAtLeast(dialog, wxSize(565, 201), GetParam());
                expectWholeAndCentred(dialog, window);
                saveWindowCapture(dialog, std::string("create_dialog_") + desktopName(GetParam()) +
                                              (chosen ? "_paths" : ""));
            },
            [&] { return !chosen || dialog->imageChosen; });
        EXPECT_TRUE(checked);
    }
}

// Two suites, so that all the tests without a window manager run before it starts.
INSTANTIATE_TEST_SUITE_P(Plain, DialogsOnDesktopTest, ::testing::Values(Desktop::Plain));
INSTANTIATE_TEST_SUITE_P(Openbox, DialogsOnDesktopTest, ::testing::Values(Desktop::Openbox));

}  // namespace

int main(int argc, char** argv) {
    return runOnPrivateDisplay(argc, argv);
}
