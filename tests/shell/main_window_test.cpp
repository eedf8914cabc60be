/*
 * Checks the main window through the shell fixture: its fitted size and title, which page is shown
 * and drawing, the menu bar's labels, accelerators and layout, when the project items are enabled,
 * the about box both through the scripted port and for real, and creating a project from the start
 * screen. Tests drive the window directly with showPage, runMenu and hand-made wxMenuEvents, then
 * pump events or frames until the state settles. Frames are read back from the GL views and saved
 * as artefacts. The helpers compare images: lit pixels, the first bitmap in a dialog's tree, and a
 * mean difference per channel.
 */
#include "shell/main_window.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/simplebook.h>
#include <wx/statbmp.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "modules/normal_module.h"
#include "modules/start_screen_module.h"
#include "normalmap/nmap_manager.h"
#include "shell/app_icon.h"
#include "shell/editor_view.h"
#include "shell/my_app.h"
#include "shell/start_view.h"
#include "shell/window_size.h"
#include "support/shell_fixture.h"
#include "support/window_capture.h"

namespace {

// Pixels that are not the clear colour.
int litPixels(const wxImage& image) {
    int count = 0;
    const unsigned char* rgb = image.GetData();
    // The data is packed RGB, three bytes per pixel, so pixel i starts at 3 * i; a pixel counts
    // when any channel is above 16, so (10, 10, 20) counts and (16, 16, 16) does not.
    for (int i = 0, n = image.GetWidth() * image.GetHeight(); i < n; ++i)
        if (rgb[3 * i] > 16 || rgb[3 * i + 1] > 16 || rgb[3 * i + 2] > 16) ++count;
    return count;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened gives an empty string, and the search in the last test then
    // fails as an expectation.
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The bitmap of the box's image control, if it has one.
wxBitmap aboutIcon(wxWindow* dialog) {
    // Depth first: each child's whole subtree is searched before its next sibling, and an invalid
    // bitmap means no image control anywhere below.
    for (wxWindow* child : dialog->GetChildren()) {
        if (auto* image = dynamic_cast<wxStaticBitmap*>(child)) return image->GetBitmap();
        const wxBitmap inner = aboutIcon(child);
        if (inner.IsOk()) return inner;
    }
    return wxBitmap();
}

// Mean absolute difference of two images of one size, per channel: alpha everywhere, colour
// where both are mostly opaque (a transparent pixel's colour means nothing).
double meanDifference(const wxImage& a, const wxImage& b) {
    // Images of different sizes get 255, the largest mean possible, so any threshold the caller
    // uses fails.
    if (a.GetSize() != b.GetSize()) return 255.0;
    double sum = 0.0;
    long channels = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            // An image without alpha counts as fully opaque.
            const int alphaA = a.HasAlpha() ? a.GetAlpha(x, y) : 255;
            const int alphaB = b.HasAlpha() ? b.GetAlpha(x, y) : 255;
            sum += std::abs(alphaA - alphaB);
            ++channels;
            // Alphas of 255 and 100 add 155 over one channel and no colour, because at least one
            // of the two pixels is below 128.
            if (alphaA < 128 || alphaB < 128) continue;
            sum += std::abs(a.GetRed(x, y) - b.GetRed(x, y)) +
                   std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)) +
                   std::abs(a.GetBlue(x, y) - b.GetBlue(x, y));
            channels += 3;
        }
    // Channels is zero only for an empty image, which also reports the largest difference.
    return channels ? sum / channels : 255.0;
}

}  // namespace

using MainWindowTest = ShellFixture;

TEST_F(MainWindowTest, OpensFittedAndCentredWithTheStartScreenDrawn) {
    // A second window is opened to check its fitted size; the expected size comes from
    // mainWindowSize given the display's right edge (area.x + area.width), then clamped to the
    // client area.
    MainWindow* opened = openMainWindow();
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxSize expected = clampToClientArea(mainWindowSize(area.width + area.x), area);
    EXPECT_EQ(opened->GetSize(), expected);
    EXPECT_EQ(opened->GetTitle(), "Velluma");
    opened->Destroy();

    // The fixture's own window is checked after the second one is destroyed.
    EXPECT_EQ(window->GetTitle(), "Velluma");
    EXPECT_EQ(window->pageBook->GetSelection(), 0);
    EXPECT_EQ(window->pageBook->GetPageText(0), "Startup");
    EXPECT_EQ(window->pageBook->GetPageText(1), "Main");
    ASSERT_TRUE(window->startView->module);
    // Only the shown page's view is active; the editor view draws no frames on the start page.
    EXPECT_TRUE(window->startView->isActive);
    EXPECT_FALSE(window->editorView->isActive);
    const wxImage frame = readView(window->startView);
    saveArtefact(frame, "main_window_start_screen");
    // The logo and the four buttons cover a good part of the view.
    EXPECT_GT(litPixels(frame), frame.GetWidth() * frame.GetHeight() / 50);
}

TEST_F(MainWindowTest, ProjectItemsAreEnabledOnlyOnTheEditorPageOutsideACapture) {
    ASSERT_FALSE(makeProject("items").empty());
    ASSERT_TRUE(openEditor());
    SXNormalModule& module = *window->editorView->module;
    const wxMenuItem* project[] = {window->undoItem, window->redoItem, window->exportItem,
                                   window->openItem, window->saveItem, window->wizardItem};
    // Exit, About and the update check are expected enabled in every case.
    const int always[] = {wxID_EXIT, wxID_ABOUT, window->updateItem->GetId()};

    const struct {
        int page;
        bool recording, recordPending;
        bool enabled;
    } kCases[] = {{0, false, false, false}, {1, false, false, true}, {1, true, false, false},
                  {1, false, true, false},  {1, false, false, true}, {0, false, false, false}};
    for (const auto& c : kCases) {
        window->showPage(c.page);
        module.recording = c.recording;
        module.recordRequestPending = c.recordPending;
        // Each menu opening updates its items, as wxGTK's does (and each accelerator before it
        // acts); no frame is drawn here, so the pending capture does not start.
        wxMenuBar* bar = window->GetMenuBar();
        for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
            wxMenuEvent opening(wxEVT_MENU_OPEN, wxID_ANY, bar->GetMenu(m));
            window->GetEventHandler()->ProcessEvent(opening);
        }
        for (const wxMenuItem* item : project)
            EXPECT_EQ(item->IsEnabled(), c.enabled)
                << item->GetItemLabelText() << " page " << c.page << " recording " << c.recording
                << " pending " << c.recordPending;
        for (int id : always) EXPECT_TRUE(window->GetMenuBar()->IsEnabled(id));
    }
    // The flags are cleared so that the fixture's teardown does not meet a recording.
    module.recording = false;
    module.recordRequestPending = false;
}

TEST_F(MainWindowTest, MenusCarryTheirLabelsAndAccelerators) {
    wxMenuBar* bar = window->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Edit");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Help");

    const struct {
        wxMenuItem* item;
        const char* label;
        const char* help;
        int flags;
        int key;
    } kItems[] = {
        {window->wizardItem, "Project Wizard...", "Project Wizard", 0, 0},
        {window->openItem, "Open Project", "Open Project", wxACCEL_CTRL, 'O'},
        {window->saveItem, "Save Project", "Save Project", wxACCEL_CTRL, 'S'},
        {window->exportItem, "Export...", "Export", 0, 0},
        {window->updateItem, "Check for Updates", "Check for Updates", 0, 0},
        {window->undoItem, "Undo", "Undo", wxACCEL_CTRL, 'Z'},
        {window->redoItem, "Redo", "Redo", wxACCEL_CTRL, 'Y'},
    };
    for (const auto& c : kItems) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.item->GetItemLabelText(), c.label);
        EXPECT_EQ(c.item->GetHelp(), c.help);
        // GetAccel gives a new entry that the caller owns, or null when the item has none; the
        // pointer frees it.
        std::unique_ptr<wxAcceleratorEntry> accel(c.item->GetAccel());
        // A key of 0 marks an item that must have no accelerator.
        if (c.key == 0) {
            EXPECT_FALSE(accel);
            continue;
        }
        ASSERT_TRUE(accel);
        EXPECT_EQ(accel->GetFlags(), c.flags);
        EXPECT_EQ(accel->GetKeyCode(), c.key);
    }
    // File: wizard, open, save, export, separator, recent, separator, updates, separator, exit.
    const wxMenuItemList& file = bar->GetMenu(0)->GetMenuItems();
    // Separators are items too, so the ten entries put Open Recent at 5 and Exit at 9.
    ASSERT_EQ(file.size(), 10u);
    EXPECT_EQ(file[5]->GetSubMenu(), window->recentMenu);
    EXPECT_EQ(file[5]->GetItemLabelText(), "Open Recent");
    EXPECT_EQ(file[9]->GetId(), wxID_EXIT);
    EXPECT_EQ(bar->GetMenu(2)->GetMenuItems()[0]->GetId(), wxID_ABOUT);
}

TEST_F(MainWindowTest, AboutGoesThroughThePortOverTheWindow) {
    // With the fixture's scripted port the box is recorded instead of shown, once, over the
    // window.
    runMenu(wxID_ABOUT);
    const std::vector<ScriptedPort::Shown> about = port.of(ScriptedPort::Kind::About);
    ASSERT_EQ(about.size(), 1u);
    EXPECT_EQ(about[0].parent, window);
    EXPECT_EQ(about[0].caption, "Velluma");
}

// The real box: modal and owned by the frame, so a later report opens on top of it.
TEST_F(MainWindowTest, TheRealAboutBoxIsModalOverTheWindow) {
    // A null port makes the window show its real modal box; the callback, queued before the menu
    // runs, is expected to run from the box's event loop, where it captures and ends it so that
    // runMenu can return.
    setShellPort(nullptr);
    bool seen = false;
    wxBitmap iconShown;
    std::string capture;
    window->CallAfter([&] {
        for (wxWindow* top : wxTopLevelWindows) {
            wxDialog* dialog = dynamic_cast<wxDialog*>(top);
            if (!dialog || !dialog->IsModal()) continue;
            seen = true;
            EXPECT_EQ(dialog->GetParent(), window);
            iconShown = aboutIcon(dialog);
            capture = saveWindowCapture(dialog, "about_box");
            dialog->EndModal(wxID_OK);
        }
    });
    runMenu(wxID_ABOUT);
    // The port is restored before the checks, so a failed assertion below still leaves it set for
    // the fixture.
    setShellPort(&port);
    EXPECT_TRUE(pumpUntil([&] { return seen; }));
    EXPECT_FALSE(capture.empty());
    // The program's icon, not the toolkit's missing-image one.
    ASSERT_TRUE(iconShown.IsOk()) << "the box shows no icon";
    const wxImage shown = iconShown.ConvertToImage();
    // The reference icon is scaled to the shown size so that the two images compare pixel for
    // pixel; a mean under 8 of 255 allows for scaling differences.
    const wxImage expected = appIconBitmap().ConvertToImage().Scale(
        shown.GetWidth(), shown.GetHeight(), wxIMAGE_QUALITY_HIGH);
    EXPECT_GE(shown.GetWidth(), 48);
    EXPECT_LT(meanDifference(shown, expected), 8.0);
}

TEST_F(MainWindowTest, CreatingFromTheStartScreenOpensTheEditorWithTheLitSprite) {
    const std::string sprite = writeSprite("sprite.png", 96);
    const std::string folder = createThroughStartScreen(work.file("first"), sprite);
    // The returned folder is the chosen name with .NormProj appended.
    EXPECT_EQ(folder, work.file("first.NormProj"));
    // No message through the port means no error was reported while creating.
    EXPECT_TRUE(port.of(ScriptedPort::Kind::Message).empty());
    EXPECT_EQ(NMapTools::currentProjectPath, folder);
    EXPECT_EQ(window->GetTitle(), wxString::FromUTF8(folder));
    EXPECT_EQ(window->pageBook->GetSelection(), 1);
    EXPECT_TRUE(window->editorView->isActive);
    EXPECT_FALSE(window->startView->isActive);

    // The editor's module appears only after some events, so the test waits for it before reading
    // the view.
    ASSERT_TRUE(pumpUntil([&] { return window->editorView->module != nullptr; }));
    ASSERT_TRUE(pumpFrames(window->editorView, 4));
    const SXNormalModule& module = *window->editorView->module;
    EXPECT_EQ(module.viewMode, ViewEditNormalMap);
    EXPECT_FALSE(module.modified);
    const wxImage frame = readView(window->editorView);
    saveArtefact(frame, "main_window_editor");
    EXPECT_GT(litPixels(frame), 500);

    // The recent list has the folder on top and the store holds it already.
    ASSERT_EQ(window->fileHistory->GetCount(), 1u);
    EXPECT_EQ(window->fileHistory->GetHistoryFile(0), wxString::FromUTF8(folder));
    EXPECT_NE(readFile(home.file(".config/SHADEVOX_TRAVO_APP.conf")).find("file1=" + folder),
              std::string::npos);
}
