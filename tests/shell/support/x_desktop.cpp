#include "support/x_desktop.h"

#include <unistd.h>

#include <thread>

#include "support/display_name.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The root window property by which a window manager says it has taken the display.
bool windowManagerPresent(Display* display, Atom supporting) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int result = XGetWindowProperty(display, DefaultRootWindow(display), supporting, 0, 1,
                                          False, XA_WINDOW, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return result == Success && type == XA_WINDOW && count == 1;
}

}  // namespace

std::string startXServer(ChildProgram& server) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    const bool started = server.start({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]),
                                       "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                                      ChildProgram::currentEnvironment(), "/dev/null", fds[0]);
    close(fds[1]);
    const std::string name = started ? readDisplayName(fds[0], std::chrono::seconds(30)) : "";
    close(fds[0]);
    return name;
}

bool startOpenbox(ChildProgram& manager, Display* display,
                  const std::vector<std::string>& environment, std::chrono::seconds limit) {
    const Atom supporting = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // A manager that ran before may have left the property behind.
    XDeleteProperty(display, DefaultRootWindow(display), supporting);
    XSync(display, False);
    if (!manager.start({"/usr/bin/openbox", "--sm-disable"}, environment)) return false;
    const auto deadline = ChildProgram::Clock::now() + limit;
    while (!windowManagerPresent(display, supporting) && manager.running() &&
           ChildProgram::Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return windowManagerPresent(display, supporting);
}
