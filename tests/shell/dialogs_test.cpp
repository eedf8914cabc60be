/*
 * Tests the create-project and export dialogs by driving them inside their own modal loops on a
 * shown parent frame, plus the project-extension and replace-project helpers they rely on. Each
 * test queues answers in the fixture's ScriptedPort, which stands in for the file, folder and
 * message dialogs the code asks for and records each request in shown. It then presses buttons by
 * sending button events. It checks labels, enabled states, stored choices, each dialog's end code
 * and the list of dialogs that were asked for.
 */
#include <gtest/gtest.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "shell/create_project_dialog.h"
#include "shell/export_dialog.h"
#include "shell/project_messages.h"
#include "support/scripted_port.h"
#include "support/temp_folder.h"
#include "support/window_capture.h"

namespace fs = std::filesystem;

namespace {

using Kind = ScriptedPort::Kind;

// Sends the button event synchronously through the button's own handler, so the dialog's reaction,
// including any scripted dialog it asks for, is complete before click returns and the next
// expectation can read the new state.
void click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Shows the dialog modally and runs the steps inside its modal loop; a dialog the steps left
// open is ended with -1.
int runModal(wxDialog& dialog, const std::function<void()>& steps) {
    // ShowModal blocks, so the steps are queued to run once its loop is going. If a step ended the
    // dialog (Ok, Export, Cancel), IsModal is false here and that code stands. Otherwise the
    // dialog is ended with -1, which tests read as "stayed open".
    dialog.CallAfter([&dialog, steps] {
        steps();
        if (dialog.IsModal()) dialog.EndModal(-1);
    });
    // The end code the tests compare: 1 for Ok or a finished export, 0 for Cancel, and -1 when the
    // steps left the dialog open.
    return dialog.ShowModal();
}

// Every test gets a fresh 1000x700 frame, shown so that dialogs have a visible parent, and a fresh
// port with no queued answers or records.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "Velluma", wxPoint(0, 0), wxSize(1000, 700));
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    wxFrame* frame = nullptr;
    ScriptedPort port;
};

// At least the size it was made with, and room for its contents.
void expectAtLeastAndFitted(const wxDialog& dialog, const wxSize& minimum) {
    EXPECT_GE(dialog.GetSize().x, minimum.x);
    EXPECT_GE(dialog.GetSize().y, minimum.y);
    const wxSize needed = dialog.GetSizer()->GetMinSize();
    EXPECT_GE(dialog.GetClientSize().x, needed.x);
    EXPECT_GE(dialog.GetClientSize().y, needed.y);
}

}  // namespace

// The extension is added unless the path already ends with exactly ".NormProj". The check is
// case-sensitive ("hero.normproj" gains it), looks only at the last suffix (".NormProj.old" gains
// it) and keeps spaces in the path.
TEST(ProjectExtension, AddedOnlyWhenMissing) {
    struct Case {
        const char* chosen;
        const char* folder;
    };
    const Case cases[] = {
        {"/work/hero", "/work/hero.NormProj"},
        {"/work/hero.NormProj", "/work/hero.NormProj"},
        {"/work/hero.png", "/work/hero.png.NormProj"},
        {"/work/hero.NormProj.old", "/work/hero.NormProj.old.NormProj"},
        {"/work/hero.normproj", "/work/hero.normproj.NormProj"},
        {"/work/a b/hero", "/work/a b/hero.NormProj"},
    };
    for (const Case& c : cases) EXPECT_EQ(withProjectExtension(c.chosen), c.folder) << c.chosen;
}

// A fresh create dialog has a caption but no close box, placeholder "..." labels on buttons at
// least 500 wide to hold paths, and Ok disabled with neither choice made.
TEST_F(DialogTest, CreateDialogControls) {
    shadevoxCreateProjDialog dialog(frame, "Create Project", wxSize(565, 201));
    EXPECT_EQ(dialog.GetTitle(), "Create Project");
    expectAtLeastAndFitted(dialog, wxSize(565, 201));
    EXPECT_TRUE(dialog.HasFlag(wxCAPTION));
    EXPECT_FALSE(dialog.HasFlag(wxCLOSE_BOX));
    EXPECT_EQ(dialog.folderLabel->GetLabel(), "Folder:");
    EXPECT_EQ(dialog.imageLabel->GetLabel(), "Image:");
    EXPECT_EQ(dialog.folderButton->GetLabel(), "...");
    EXPECT_EQ(dialog.imageButton->GetLabel(), "...");
    EXPECT_EQ(dialog.okButton->GetLabel(), "Ok");
    EXPECT_EQ(dialog.cancelButton->GetLabel(), "Cancel");
    EXPECT_GE(dialog.folderButton->GetMinSize().x, 500);
    EXPECT_GE(dialog.imageButton->GetMinSize().x, 500);
    EXPECT_FALSE(dialog.okButton->IsEnabled());
    EXPECT_FALSE(dialog.folderChosen);
    EXPECT_FALSE(dialog.imageChosen);
    EXPECT_EQ(dialog.owner, nullptr);
}

// In the third case, cancelled choices leave "..." and Ok off. An image alone still leaves Ok off.
// Folder /w/p then becomes /w/p.NormProj and turns Ok on, and later cancels keep the earlier
// choice with Ok still on.
TEST_F(DialogTest, CreateDialogEnablesOkOnlyWithBothChoices) {
    // Each step clicks one button with a scripted answer ("" cancels) and then expects the
    // button labels and the state of Ok.
    struct Step {
        char button;  // 'f' folder, 'i' image
        const char* answer;
        const char* folderLabel;
        const char* imageLabel;
        bool okEnabled;
    };
    struct Case {
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {{{'f', "/w/hero", "/w/hero.NormProj", "...", false},
          {'i', "/w/hero.png", "/w/hero.NormProj", "/w/hero.png", true}}},
        {{{'i', "/w/hero.png", "...", "/w/hero.png", false},
          {'f', "/w/hero.NormProj", "/w/hero.NormProj", "/w/hero.png", true}}},
        {{{'f', "", "...", "...", false},
          {'i', "", "...", "...", false},
          {'i', "/w/s.png", "...", "/w/s.png", false},
          {'f', "", "...", "/w/s.png", false},
          {'f', "/w/p", "/w/p.NormProj", "/w/s.png", true},
          {'f', "/w/q", "/w/q.NormProj", "/w/s.png", true},
          {'i', "", "/w/q.NormProj", "/w/s.png", true},
          {'i', "/w/t.png", "/w/q.NormProj", "/w/t.png", true}}},
    };
    for (const Case& c : cases) {
        shadevoxCreateProjDialog dialog(frame);
        int result = runModal(dialog, [&] {
            for (const Step& step : c.steps) {
                // Each click opens one scripted file dialog, which takes this answer.
                port.paths.push_back(step.answer);
                click(step.button == 'f' ? dialog.folderButton : dialog.imageButton);
                EXPECT_EQ(dialog.folderButton->GetLabel(), step.folderLabel);
                EXPECT_EQ(dialog.imageButton->GetLabel(), step.imageLabel);
                EXPECT_EQ(dialog.okButton->IsEnabled(), step.okEnabled);
                EXPECT_TRUE(dialog.IsModal());
            }
            // Every case ends with both choices made, so Ok ends the dialog with 1.
            click(dialog.okButton);
        });
        EXPECT_EQ(result, 1);
    }
    // Every file dialog was asked for with the dialog's own texts and flags.
    for (const ScriptedPort::Shown& shown : port.of(Kind::File)) {
        ASSERT_NE(shown.parent, nullptr);
        if (shown.caption == "Create New Normal Map Project Folder") {
            EXPECT_EQ(shown.text, "Shadevox Normal Map Project Dir (*.NormProj)|*.NormProj");
            EXPECT_EQ(shown.style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        } else {
            EXPECT_EQ(shown.caption, "Open PNG file");
            EXPECT_EQ(shown.text, "PNG files (*.png)|*.png");
            EXPECT_EQ(shown.style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        }
    }
    // 2 + 2 + 8 steps gives 12: one file dialog per click, cancelled ones included.
    EXPECT_EQ(port.of(Kind::File).size(), 12u);
}

TEST_F(DialogTest, CreateDialogKeepsItsChoicesWhenShownAgain) {
    shadevoxCreateProjDialog dialog(frame);
    // A long path as an artist's folders give it.
    const wxString sprite =
        "/home/artist/projects/characters/heroes/knight_with_a_rather_long_name/knight_final.png";
    port.paths = {"/home/artist/projects/knight", sprite};
    std::string capture;
    EXPECT_EQ(runModal(dialog,
                       [&] {
                           click(dialog.folderButton);
                           click(dialog.imageButton);
                           // The capture is taken while the dialog is on screen inside its loop;
                           // only a non-empty result is required.
                           capture = saveWindowCapture(&dialog, "create_project_dialog");
                           click(dialog.cancelButton);
                       }),
              0);
    EXPECT_FALSE(capture.empty());
    EXPECT_EQ(runModal(dialog,
                       [&] {
                           EXPECT_EQ(dialog.folderButton->GetLabel(),
                                     "/home/artist/projects/knight.NormProj");
                           EXPECT_EQ(dialog.imageButton->GetLabel(), sprite);
                           EXPECT_TRUE(dialog.okButton->IsEnabled());
                           click(dialog.okButton);
                       }),
              1);
    // After the dialog ends, the paths are still readable, the folder with its extension added.
    EXPECT_EQ(dialog.folderPath(), "/home/artist/projects/knight.NormProj");
    EXPECT_EQ(dialog.imagePath(), sprite);
}

// Unlike the create dialog, this one has a close box. Its title is bold at the normal point size,
// all four maps start checked and no folder is stored.
TEST_F(DialogTest, ExportDialogControls) {
    ShadevoxExportDialog dialog(frame, "Export Data", wxSize(277, 212));
    EXPECT_EQ(dialog.GetTitle(), "Export Data");
    expectAtLeastAndFitted(dialog, wxSize(277, 212));
    EXPECT_TRUE(dialog.HasFlag(wxCAPTION));
    EXPECT_TRUE(dialog.HasFlag(wxCLOSE_BOX));
    EXPECT_EQ(dialog.titleLabel->GetLabel(), "Export Options");
    EXPECT_EQ(dialog.titleLabel->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(dialog.titleLabel->GetFont().GetPointSize(), wxNORMAL_FONT->GetPointSize());
    wxCheckBox* checks[] = {dialog.normalCheck, dialog.ambientCheck, dialog.depthCheck,
                            dialog.specularCheck};
    const char* labels[] = {"Normal Map", "Ambient Map", "Depth Map", "Specular Map"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(checks[i]->GetLabel(), labels[i]);
        EXPECT_TRUE(checks[i]->GetValue());
    }
    EXPECT_EQ(dialog.cancelButton->GetLabel(), "Cancel");
    EXPECT_EQ(dialog.exportButton->GetLabel(), "Export...");
    EXPECT_TRUE(dialog.exportFolder.empty());
}

TEST_F(DialogTest, ExportNeedsOneCheckedMapAndAFolder) {
    ShadevoxExportDialog dialog(frame);
    wxCheckBox* checks[] = {dialog.normalCheck, dialog.ambientCheck, dialog.depthCheck,
                            dialog.specularCheck};
    // Each bit of mask sets one box (bit i for checks[i]), so all 16 combinations are tried. Mask
    // 5, binary 0101, checks the normal and depth maps. Only mask 0 leaves every box clear.
    for (int mask = 0; mask < 16; ++mask) {
        // The same dialog is reused for each mask, so the records are cleared to make shown[0]
        // this round's only request.
        port.shown.clear();
        port.paths = {"/w/out"};
        int result = runModal(dialog, [&] {
            for (int i = 0; i < 4; ++i) checks[i]->SetValue((mask >> i) & 1);
            click(dialog.exportButton);
        });
        // With no box checked, the warning is shown without a parent and no folder dialog follows.
        // The dialog stays open for runModal to end with -1.
        if (mask == 0) {
            EXPECT_EQ(result, -1) << "the dialog must stay open";
            ASSERT_EQ(port.shown.size(), 1u);
            EXPECT_EQ(port.shown[0].kind, Kind::Message);
            EXPECT_EQ(port.shown[0].caption, "Invalid Options");
            EXPECT_EQ(port.shown[0].text, "Non of the export options are checked.");
            EXPECT_EQ(port.shown[0].style, wxOK | wxICON_ERROR);
            EXPECT_EQ(port.shown[0].parent, nullptr);
            EXPECT_TRUE(dialog.exportFolder.empty());
            continue;
        }
        // Any checked box leads to one folder dialog parented to the export dialog. Its answer is
        // stored and the dialog ends with 1, with the boxes as they were set.
        EXPECT_EQ(result, 1) << mask;
        ASSERT_EQ(port.shown.size(), 1u);
        EXPECT_EQ(port.shown[0].kind, Kind::Folder);
        EXPECT_EQ(port.shown[0].caption, "Choose Folder to Export to...");
        EXPECT_EQ(port.shown[0].style, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        EXPECT_EQ(port.shown[0].parent, &dialog);
        EXPECT_EQ(dialog.exportFolder, "/w/out");
        for (int i = 0; i < 4; ++i) EXPECT_EQ(checks[i]->GetValue(), ((mask >> i) & 1) != 0);
    }
}

// Export with no boxes gives the warning; with one box checked, a cancelled folder keeps the
// dialog open; then /w/maps ends it with 1. That is one message and two folder dialogs.
TEST_F(DialogTest, ExportDialogStaysOpenAndKeepsItsState) {
    ShadevoxExportDialog dialog(frame);
    std::string capture;
    int result = runModal(dialog, [&] {
        capture = saveWindowCapture(&dialog, "export_dialog");
        // No box checked: the warning, then checking one again lets it go on.
        for (wxCheckBox* check :
             {dialog.normalCheck, dialog.ambientCheck, dialog.depthCheck, dialog.specularCheck})
            check->SetValue(false);
        click(dialog.exportButton);
        EXPECT_TRUE(dialog.IsModal());
        dialog.depthCheck->SetValue(true);
        // An empty answer cancels the folder dialog.
        port.paths = {""};
        click(dialog.exportButton);
        EXPECT_TRUE(dialog.IsModal()) << "a cancelled folder dialog leaves it open";
        EXPECT_TRUE(dialog.exportFolder.empty());
        port.paths = {"/w/maps"};
        click(dialog.exportButton);
    });
    EXPECT_FALSE(capture.empty());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialog.exportFolder, "/w/maps");
    ASSERT_EQ(port.of(Kind::Message).size(), 1u);
    EXPECT_EQ(port.of(Kind::Folder).size(), 2u);

    // Shown again: the last choice of boxes; Cancel empties the folder and ends with 0.
    result = runModal(dialog, [&] {
        // The boxes keep the state they were left in: only depth is checked.
        EXPECT_FALSE(dialog.normalCheck->GetValue());
        EXPECT_FALSE(dialog.ambientCheck->GetValue());
        EXPECT_TRUE(dialog.depthCheck->GetValue());
        EXPECT_FALSE(dialog.specularCheck->GetValue());
        click(dialog.cancelButton);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(dialog.exportFolder.empty());

    // The close box ends it with the toolkit's own result, never 1.
    result = runModal(dialog, [&] { dialog.Close(); });
    // Not 1, so closing is not an export. Not -1, so Close itself ended the loop rather than
    // runModal's fallback.
    EXPECT_NE(result, 1);
    EXPECT_NE(result, -1);
}

// Only a project document the question could examine makes the folder a project: where the
// documents' paths are longer than the system allows, it asks the neutral question.
TEST_F(DialogTest, ReplaceProjectCountsOnlyDocumentsItCouldExamine) {
    TempFolder work;
    const std::string project = work.file("knight.NormProj");
    ASSERT_TRUE(fs::create_directory(project));
    // A single document inside makes the folder a project, which selects the question that names
    // it.
    std::ofstream(project + "/normal.png") << "a map";
    // Room for the folder's name, not for a document's.
    const std::string deep = makeDeepFolder(work.path(), 4090);
    ASSERT_FALSE(deep.empty());
    const wxString deepName = wxString::FromUTF8(fs::path(deep).filename().string());
    const struct {
        std::string folder;
        wxString text;
    } cases[] = {
        {project, "A project named knight.NormProj already exists. Replace it?"},
        {deep, "The folder " + deepName +
                   " already holds files. Create the project in it? Files that are not the "
                   "project's stay."},
    };
    // Each case answers Yes once. The helper must then return true after asking exactly one
    // question, whose caption is shared and whose text tells the two folders apart.
    for (const auto& c : cases) {
        port.shown.clear();
        port.answers = {wxID_YES};
        EXPECT_TRUE(confirmReplaceProject(frame, wxString::FromUTF8(c.folder)));
        ASSERT_EQ(port.shown.size(), 1u);
        EXPECT_EQ(port.shown[0].caption, "Replace Project?");
        EXPECT_EQ(port.shown[0].text, c.text);
    }
}
