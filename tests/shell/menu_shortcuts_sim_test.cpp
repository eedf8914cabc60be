// The menu shortcuts typed as the artist types them: real key presses through XTest on an X
// server of the program's own, with the pointer over a view, once without and once with a
// window manager.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/simplebook.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "modules/normal_module.h"
#include "normalmap/project_paths.h"
#include "shell/editor_view.h"
#include "shell/main_window.h"
#include "shell/start_view.h"
#include "support/display_name.h"
#include "support/shell_fixture.h"
#include "toolkit/text_box.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A child process that the kernel kills when this process ends, however it ends.
class ChildProgram {
public:
    ChildProgram() = default;
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram() { stop(); }

    // Its output goes to /dev/null; closeInChild is closed in the child.
    bool start(const std::vector<std::string>& argv, int closeInChild = -1) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            if (closeInChild >= 0) close(closeInChild);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execv(args[0], args.data());
            _exit(127);
        }
        return pid_ > 0;
    }

    bool running() {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) != 0) pid_ = -1;
        return pid_ > 0;
    }

    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Starts an Xvfb on the first free display and returns its name (":N"), empty on failure.
std::string startXServer(ChildProgram& server) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    const bool started = server.start({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]),
                                       "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                                      fds[0]);
    close(fds[1]);
    const std::string name = started ? readDisplayName(fds[0], std::chrono::seconds(30)) : "";
    close(fds[0]);
    return name;
}

// The root window property by which a window manager says it has taken the display.
struct WindowManagerCheck {
    Display* display = XOpenDisplay(nullptr);
    Atom supporting = display ? XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False) : 0;

    ~WindowManagerCheck() {
        if (display) XCloseDisplay(display);
    }
    void clear() {
        XDeleteProperty(display, DefaultRootWindow(display), supporting);
        XSync(display, False);
    }
    bool present() {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const int result =
            XGetWindowProperty(display, DefaultRootWindow(display), supporting, 0, 1, False,
                               XA_WINDOW, &type, &format, &count, &after, &data);
        if (data) XFree(data);
        return result == Success && type == XA_WINDOW && count == 1;
    }
};

std::string readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

enum class Desktop { Plain, Openbox };

void PrintTo(Desktop desktop, std::ostream* out) {
    *out << (desktop == Desktop::Plain ? "plain" : "openbox");
}

class MenuShortcutsTest : public ShellFixture, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        // One window manager for all the tests that want one: once a manager has been replaced
        // on the display, GTK at times never draws the next window.
        if (GetParam() == Desktop::Openbox)
            ASSERT_TRUE(startWindowManager()) << "openbox did not take the display";
        else
            stopWindowManager();
        ShellFixture::SetUp();
    }

    static void TearDownTestSuite() { stopWindowManager(); }

    static bool startWindowManager() {
        if (windowManager && windowManager->running()) return true;
        WindowManagerCheck check;
        if (!check.display) return false;
        // A manager that ran before may have left the property behind.
        check.clear();
        windowManagerHome = std::make_unique<TempFolder>();
        setenv("HOME", windowManagerHome->path().c_str(), 1);
        windowManager = std::make_unique<ChildProgram>();
        if (!windowManager->start({"/usr/bin/openbox", "--sm-disable"})) return false;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!check.present() && windowManager->running() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return check.present();
    }

    static void stopWindowManager() {
        windowManager.reset();
        windowManagerHome.reset();
    }

    // The view under the pointer with the keyboard focus in the frame: the pointer leaves the
    // frame and comes back over the view, which takes the focus when the pointer enters it.
    void focusView(WinBaseGLPanel* view) {
        window->Raise();
        simulator.MouseMove(1275, 1019);
        const wxSize size = view->GetClientSize();
        simulator.MouseMove(view->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
        ASSERT_TRUE(pumpUntil([&] { return window->IsActive() && wxWindow::FindFocus() == view; }))
            << "the view never had the keyboard focus";
    }

    void pressControl(int key) { simulator.Char(key, wxMOD_CONTROL); }

    size_t count(ScriptedPort::Kind kind) const { return port.of(kind).size(); }

    // Ctrl+Q, and the wait until the port recorded the exit; every key typed before it has then
    // been handled.
    bool quitAndWait() {
        const size_t exits = count(ScriptedPort::Kind::Exit);
        pressControl('Q');
        return pumpUntil([&] { return count(ScriptedPort::Kind::Exit) > exits; });
    }

    SXNormalModule* module() const { return window->editorView->module; }

    bool waitForPanels() {
        return pumpUntil([this] { return module() && module()->panelsBuilt; }) &&
               pumpFrames(window->editorView, 2);
    }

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
        const auto recent = fs::file_time_type::clock::now() - std::chrono::minutes(10);
        for (const std::string& file : files)
            if (fs::last_write_time(file) < recent) return false;
        return true;
    }

    static std::unique_ptr<ChildProgram> windowManager;
    static std::unique_ptr<TempFolder> windowManagerHome;
    wxUIActionSimulator simulator;
};

std::unique_ptr<ChildProgram> MenuShortcutsTest::windowManager;
std::unique_ptr<TempFolder> MenuShortcutsTest::windowManagerHome;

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
    backdate(files);
    pressControl('S');
    EXPECT_TRUE(pumpUntil([&] { return allRewritten(files); })) << "Ctrl+S saved nothing";
    EXPECT_TRUE(port.of(ScriptedPort::Kind::Message).empty());
}

TEST_P(MenuShortcutsTest, UndoAndRedoMoveTheNormalMapBackAndForth) {
    const std::string folder = makeProject("history");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(waitForPanels());
    const std::string normal = NMapTools::normalPngPath(folder);
    const std::string created = readBytes(normal);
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
        if (c.project) {
            ASSERT_FALSE(makeProject("quit").empty());
            ASSERT_TRUE(openEditor());
        } else {
            window->showPage(c.page);
        }
        WinBaseGLPanel* view = c.page == 0 ? static_cast<WinBaseGLPanel*>(window->startView)
                                           : static_cast<WinBaseGLPanel*>(window->editorView);
        focusView(view);
        EXPECT_TRUE(quitAndWait()) << "Ctrl+Q did not reach the exit";
    }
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
    pressControl('O');
    pressControl('S');
    ASSERT_TRUE(quitAndWait()) << "Ctrl+Q did not reach the exit";
    EXPECT_EQ(count(ScriptedPort::Kind::Folder), 0u) << "Ctrl+O opened a dialog on the start page";
    EXPECT_FALSE(allRewritten(files)) << "Ctrl+S saved on the start page";

    window->showPage(1);
    ASSERT_TRUE(waitForPanels());
    focusView(window->editorView);
    pressControl('O');
    ASSERT_TRUE(pumpUntil([&] { return count(ScriptedPort::Kind::Folder) == 1; }))
        << "Ctrl+O did not open the dialog on the editor page";
    const ScriptedPort::Shown dialog = port.of(ScriptedPort::Kind::Folder).front();
    EXPECT_EQ(dialog.caption, "Open Normal Map Project Folder");
    EXPECT_EQ(dialog.parent, window);
}

// Two suites, so that all the tests without a window manager run before it starts.
INSTANTIATE_TEST_SUITE_P(Plain, MenuShortcutsTest, ::testing::Values(Desktop::Plain));
INSTANTIATE_TEST_SUITE_P(Openbox, MenuShortcutsTest, ::testing::Values(Desktop::Openbox));

}  // namespace

// The X server must be up before the toolkit opens its display; listing the tests needs none.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ChildProgram server;
    if (!::testing::GTEST_FLAG(list_tests)) {
        const std::string display = startXServer(server);
        if (display.empty()) {
            std::fprintf(stderr, "no private X server could be started\n");
            return 1;
        }
        setenv("DISPLAY", display.c_str(), 1);
        setenv("GDK_BACKEND", "x11", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
    }
    int result = 1;
    {
        wxInitializer initializer;
        if (!initializer.IsOk()) return 1;
        wxInitAllImageHandlers();
        result = RUN_ALL_TESTS();
    }
    server.stop();
    return result;
}
