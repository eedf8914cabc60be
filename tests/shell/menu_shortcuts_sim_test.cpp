// The menu shortcuts typed as the artist types them: real key presses through XTest on an X
// server of the program's own, with the pointer over a view, once without and once with a
// window manager.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/simplebook.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "modules/normal_module.h"
#include "normalmap/atomic_write.h"
#include "normalmap/project_paths.h"
#include "recording/video_output_helper.h"
#include "shell/editor_view.h"
#include "shell/main_window.h"
#include "shell/start_view.h"
#include "support/moving_frames.h"
#include "support/shell_fixture.h"
#include "support/sim_desktop.h"
#include "toolkit/text_box.h"

namespace {

namespace fs = std::filesystem;

std::string readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads every byte; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class MenuShortcutsTest : public DesktopTest {
protected:
    // Goes through the simulator as real key presses, so it reaches whichever window has the
    // keyboard focus.
    void pressControl(int key) { simulator.Char(key, wxMOD_CONTROL); }

    // How many times the scripted port recorded that kind of request so far.
    size_t count(ScriptedPort::Kind kind) const { return port.of(kind).size(); }

    // Ctrl+Q, and the wait until the port recorded the exit; every key typed before it has then
    // been handled.
    bool quitAndWait() {
        // The count is taken first so that an exit recorded by an earlier case cannot end the wait
        // at once.
        const size_t exits = count(ScriptedPort::Kind::Exit);
        pressControl('Q');
        return pumpUntil([&] { return count(ScriptedPort::Kind::Exit) > exits; });
    }

    SXNormalModule* module() const { return window->editorView->module; }

    // Panels built and two frames drawn, so that the widgets have been laid out before any input
    // arrives.
    bool waitForPanels() {
        return pumpUntil([this] { return module() && module()->panelsBuilt; }) &&
               pumpFrames(window->editorView, 2);
    }

    // The three data files a save writes into the project folder.
    static std::vector<std::string> dataFiles(const std::string& folder) {
        return {NMapTools::depthDataPath(folder), NMapTools::layersDataPath(folder),
                NMapTools::specularDataPath(folder)};
    }

    // Dates the files an hour back, so that a rewrite shows in their times.
    static void backdate(const std::vector<std::string>& files) {
        for (const std::string& file : files)
            fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }

    static bool allRewritten(const std::vector<std::string>& files) {
        // A file rewritten during the test is newer than ten minutes ago, a backdated one is an
        // hour old, so the result is true only when all three were written after backdating.
        const auto recent = fs::file_time_type::clock::now() - std::chrono::minutes(10);
        for (const std::string& file : files)
            if (fs::last_write_time(file) < recent) return false;
        return true;
    }
};

TEST_P(MenuShortcutsTest, SaveRewritesTheDataFilesRightAfterOpenRecent) {
    const std::string folder = makeProject("recent");
    ASSERT_FALSE(folder.empty());
    window->showPage(0);
    ASSERT_TRUE(pumpFrames(window->startView, 2));

    // File > Open Recent > the entry: the File menu opens on the start page, then the entry's
    // command loads the project and shows the editor.
    wxMenuEvent opening(wxEVT_MENU_OPEN, wxID_ANY, window->GetMenuBar()->GetMenu(0));
    window->GetEventHandler()->ProcessEvent(opening);
    runMenu(wxID_FILE1);
    ASSERT_EQ(window->pageBook->GetSelection(), 1);
    ASSERT_TRUE(waitForPanels());
    focusView(window->editorView);

    const std::vector<std::string> files = dataFiles(folder);
    // Backdating comes after the load, so only the save can make the files recent.
    backdate(files);
    pressControl('S');
    EXPECT_TRUE(pumpUntil([&] { return allRewritten(files); })) << "Ctrl+S saved nothing";
    // No message through the port means the save reported no error.
    EXPECT_TRUE(port.of(ScriptedPort::Kind::Message).empty());
}

TEST_P(MenuShortcutsTest, UndoAndRedoMoveTheNormalMapBackAndForth) {
    const std::string folder = makeProject("history");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(waitForPanels());
    const std::string normal = NMapTools::normalPngPath(folder);
    const std::string created = readBytes(normal);
    // A bevel of 90 makes Generate write a normal map different from the one the project was
    // created with.
    module()->bevelFactorBox->setValue("90");
    module()->generateNormalMap();
    const std::string generated = readBytes(normal);
    ASSERT_NE(generated, created) << "Generate did not rewrite normal.png";
    focusView(window->editorView);

    const struct {
        int key;
        const std::string* expected;
    } kSteps[] = {{'Z', &created}, {'Y', &generated}, {'Z', &created}};
    for (const auto& step : kSteps) {
        SCOPED_TRACE(std::string("Ctrl+") + static_cast<char>(step.key));
        const std::string before = readBytes(normal);
        pressControl(step.key);
        EXPECT_TRUE(pumpUntil([&] { return readBytes(normal) != before; }))
            << "normal.png did not change";
        EXPECT_TRUE(readBytes(normal) == *step.expected) << "normal.png is not the expected one";
    }
}

TEST_P(MenuShortcutsTest, QuitReachesTheExitOnBothPages) {
    const struct {
        const char* name;
        int page;
        bool project;
    } kCases[] = {
        {"start page", 0, false},
        {"editor page without a project", 1, false},
        {"editor page with a project", 1, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The cases share one window: the exit is recorded by the port and the test goes on to the
        // next case.
        if (c.project) {
            ASSERT_FALSE(makeProject("quit").empty());
            ASSERT_TRUE(openEditor());
        } else {
            window->showPage(c.page);
        }
        // The view of the page shown gets the focus, so the key arrives through that page.
        WinBaseGLPanel* view = c.page == 0 ? static_cast<WinBaseGLPanel*>(window->startView)
                                           : static_cast<WinBaseGLPanel*>(window->editorView);
        focusView(view);
        EXPECT_TRUE(quitAndWait()) << "Ctrl+Q did not reach the exit";
    }
    // Every recorded exit, one per case, must carry exit code 0.
    for (const ScriptedPort::Shown& exit : port.of(ScriptedPort::Kind::Exit))
        EXPECT_EQ(exit.exitCode, 0);
}

TEST_P(MenuShortcutsTest, OpenAndSaveOnlyOnTheEditorPage) {
    const std::string folder = makeProject("pages");
    ASSERT_FALSE(folder.empty());
    window->showPage(0);
    ASSERT_TRUE(pumpFrames(window->startView, 2));
    focusView(window->startView);
    const std::vector<std::string> files = dataFiles(folder);
    backdate(files);
    // Both keys are typed on the start page; since keys are handled in order, the quit below
    // proves both were handled before nothing is checked to have happened.
    pressControl('O');
    pressControl('S');
    ASSERT_TRUE(quitAndWait()) << "Ctrl+Q did not reach the exit";
    EXPECT_EQ(count(ScriptedPort::Kind::Folder), 0u) << "Ctrl+O opened a dialog on the start page";
    EXPECT_FALSE(allRewritten(files)) << "Ctrl+S saved on the start page";

    window->showPage(1);
    ASSERT_TRUE(waitForPanels());
    focusView(window->editorView);
    // On the editor page the same key opens the folder dialog through the port, over the window.
    pressControl('O');
    ASSERT_TRUE(pumpUntil([&] { return count(ScriptedPort::Kind::Folder) == 1; }))
        << "Ctrl+O did not open the dialog on the editor page";
    const ScriptedPort::Shown dialog = port.of(ScriptedPort::Kind::Folder).front();
    EXPECT_EQ(dialog.caption, "Open Normal Map Project Folder");
    EXPECT_EQ(dialog.parent, window);
}

// Ctrl+Q while the editor's movie is encoded over an earlier one: the exit abandons the movie,
// and the earlier file stays byte for byte with nothing beside it.
TEST_P(MenuShortcutsTest, QuitDuringAnEncodingKeepsTheEarlierMovie) {
    ASSERT_FALSE(makeProject("encoding").empty());
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(waitForPanels());
    focusView(window->editorView);
    TempFolder output;
    const std::string movie = output.file("keep.mp4");
    const std::string earlier = "an earlier, complete movie";
    ASSERT_TRUE(NMapTools::writeBytesReplacing(movie, earlier));
    // The frames a long recording leaves, then the encoding the recording starts.
    recordMovingFrames(3000, 512);
    WinVideoRecordHelper& encoder = *window->editorView->videoOutput;
    encoder.formatCode = WinVideoRecordHelper::kFormatMovie;
    encoder.outputPath = movie;
    encoder.startEncoding();
    // Waits for progress or the end, then requires that the encoding has not ended yet.
    ASSERT_TRUE(pumpUntil([&] { return encoder.percent > 0 || encoder.doneFlag; }))
        << "the encoding made no progress";
    ASSERT_FALSE(encoder.doneFlag) << "the encoding ended before the key was typed";
    ASSERT_TRUE(quitAndWait()) << "Ctrl+Q did not reach the exit";
    // The worker's done flag set once the exit was recorded shows the exit waited for it.
    EXPECT_TRUE(encoder.doneFlag) << "the exit did not wait for the worker";
    EXPECT_TRUE(readBytes(movie) == earlier) << "the earlier movie was replaced";
    std::vector<std::string> left;
    // Only keep.mp4 may remain in the folder, so the abandoned encoding must leave no other file.
    for (const fs::directory_entry& entry : fs::directory_iterator(output.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"keep.mp4"});
}

// Two suites, so that all the tests without a window manager run before it starts.
INSTANTIATE_TEST_SUITE_P(Plain, MenuShortcutsTest, ::testing::Values(Desktop::Plain));
INSTANTIATE_TEST_SUITE_P(Openbox, MenuShortcutsTest, ::testing::Values(Desktop::Openbox));

}  // namespace

int main(int argc, char** argv) {
    return runOnPrivateDisplay(argc, argv);
}
