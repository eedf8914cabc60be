#include "support/sim_desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/window.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "shell/gl_panel.h"
#include "shell/main_window.h"
#include "support/display_name.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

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

}  // namespace

bool ChildProgram::start(const std::vector<std::string>& argv, int closeInChild) {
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

bool ChildProgram::running() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) != 0) pid_ = -1;
    return pid_ > 0;
}

void ChildProgram::stop() {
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

void PrintTo(Desktop desktop, std::ostream* out) {
    *out << (desktop == Desktop::Plain ? "plain" : "openbox");
}

std::unique_ptr<ChildProgram> DesktopTest::windowManager;
std::unique_ptr<TempFolder> DesktopTest::windowManagerHome;

void DesktopTest::SetUp() {
    if (GetParam() == Desktop::Openbox)
        ASSERT_TRUE(startWindowManager()) << "openbox did not take the display";
    else
        stopWindowManager();
    ShellFixture::SetUp();
}

bool DesktopTest::startWindowManager() {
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

void DesktopTest::stopWindowManager() {
    windowManager.reset();
    windowManagerHome.reset();
}

void DesktopTest::focusView(WinBaseGLPanel* view) {
    window->Raise();
    simulator.MouseMove(1275, 1019);
    const wxSize size = view->GetClientSize();
    simulator.MouseMove(view->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
    ASSERT_TRUE(pumpUntil([&] { return window->IsActive() && wxWindow::FindFocus() == view; }))
        << "the view never had the keyboard focus";
}

int runOnPrivateDisplay(int argc, char** argv) {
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
