/*
 * Runs the shell fixture's tests on an X server that the test process starts itself, without or
 * with a window manager. runOnPrivateDisplay starts the server and sets the display variables
 * before the toolkit initialises, then runs every test. DesktopTest::SetUp puts the display in the
 * state the parameter asks for before the fixture builds the window. The manager is shared across
 * the suite's tests and is stopped only by a Plain test or at the end of the suite. focusView
 * drives real pointer moves so that the view takes the keyboard focus.
 */
#include "support/sim_desktop.h"

#include <wx/image.h>
#include <wx/init.h>
#include <wx/window.h>

#include <cstdio>
#include <cstdlib>

#include "shell/gl_panel.h"
#include "shell/main_window.h"
#include "support/private_home.h"
#include "support/x_desktop.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with names in the headers above.
#include <X11/Xlib.h>

// Names the parameter in test output; any value other than Plain prints as openbox.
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
    // A manager that is still running is reused, so consecutive Openbox tests share one; a stopped
    // one is replaced.
    if (windowManager && windowManager->running()) return true;
    Display* display = XOpenDisplay(nullptr);
    // This connection is used only for the startup wait and is closed once openbox has taken the
    // display or failed to.
    if (!display) return false;
    // openbox's home, given in its own environment: this process's may not change while the
    // toolkit's threads read it.
    windowManagerHome = std::make_unique<TempFolder>();
    windowManager = std::make_unique<ChildProgram>();
    const bool started =
        startOpenbox(*windowManager, display,
                     ChildProgram::environmentWith({{"HOME", windowManagerHome->path()}}));
    XCloseDisplay(display);
    return started;
}

void DesktopTest::stopWindowManager() {
    // The manager is released before the folder it was given as its home.
    windowManager.reset();
    windowManagerHome.reset();
}

void DesktopTest::focusView(WinBaseGLPanel* view) {
    window->Raise();
    // A point near the bottom-right corner of the 1280 x 1024 screen takes the pointer out of the
    // frame, so the next move counts as entering the view.
    simulator.MouseMove(1275, 1019);
    const wxSize size = view->GetClientSize();
    // The view's centre in screen coordinates; a 640 x 480 client area gives client point (320,
    // 240).
    simulator.MouseMove(view->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
    ASSERT_TRUE(pumpUntil([&] { return window->IsActive() && wxWindow::FindFocus() == view; }))
        << "the view never had the keyboard focus";
}

int runOnPrivateDisplay(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ChildProgram server;
    // Listing the tests needs no display, so no server is started then.
    if (!::testing::GTEST_FLAG(list_tests)) {
        const std::string display = startXServer(server);
        if (display.empty()) {
            std::fprintf(stderr, "no private X server could be started\n");
            return 1;
        }
        // Set before the toolkit is initialised below, so the toolkit opens this display through
        // X11.
        setenv("DISPLAY", display.c_str(), 1);
        setenv("GDK_BACKEND", "x11", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
    }
    usePrivateHome();
    int result = 1;
    {
        // The scope ends the toolkit before the server is stopped.
        wxInitializer initializer;
        if (!initializer.IsOk()) return 1;
        wxInitAllImageHandlers();
        result = RUN_ALL_TESTS();
    }
    server.stop();
    return result;
}
