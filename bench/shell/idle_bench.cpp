// What the real program costs when nobody touches it: its CPU time over ten seconds on the start
// screen, then again in the editor after File > Open Recent, on an X server of its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "modules/support/fixture_project.h"
#include "normalmap/nmap_manager.h"
#include "support/display_name.h"
#include "support/temp_folder.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMeasured = std::chrono::seconds(10);
// Long enough for the first frames and the editor's view-mode banner on a busy machine.
constexpr auto kSettle = std::chrono::seconds(8);
constexpr auto kStartLimit = std::chrono::seconds(60);

// A child that dies with this process; killed and reaped by the destructor.
class Child {
public:
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               int closeInChild = -1) {
        std::vector<char*> args, env;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
        args.push_back(nullptr);
        env.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (closeInChild >= 0) close(closeInChild);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            execve(args[0], args.data(), env.data());
            _exit(127);
        }
        return pid_ > 0;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

std::vector<std::string> environmentWith(const std::vector<std::string>& replaced) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool keep = true;
        for (const std::string& r : replaced)
            if (entry.compare(0, r.find('=') + 1, r, 0, r.find('=') + 1) == 0) keep = false;
        if (keep) result.push_back(entry);
    }
    result.insert(result.end(), replaced.begin(), replaced.end());
    return result;
}

// User plus system time of the process in clock ticks, -1 when it is gone.
long cpuTicks(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // Fields 3 to 13 come before utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i) fields >> field;
    fields >> utime >> stime;
    return fields ? utime + stime : -1;
}

double cpuPercentOver(pid_t pid, std::chrono::seconds span) {
    const long before = cpuTicks(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(span);
    const long after = cpuTicks(pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (before < 0 || after < 0) return -1.0;
    return 100.0 * (after - before) / sysconf(_SC_CLK_TCK) / seconds;
}

std::string windowName(Display* display, Window window) {
    XTextProperty property;
    std::string name;
    if (XGetWMName(display, window, &property) && property.value) {
        name.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return name;
}

// The mapped top-level window whose name is the given one, or 0.
Window viewableTopLevel(Display* display, const std::string& name) {
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && windowName(display, children[i]) == name)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

// What the server shows, saved for a look when a step fails.
void saveScreen(Display* display, const std::string& path) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* pixels =
        XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!pixels) return;
    wxImage image(attributes.width, attributes.height);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long p = XGetPixel(pixels, x, y);
            image.SetRGB(x, y, (p >> 16) & 255, (p >> 8) & 255, p & 255);
        }
    XDestroyImage(pixels);
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    std::fprintf(stderr, "idle_bench: the screen is in %s\n", path.c_str());
}

int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

void tap(Display* display, KeySym symbol, KeySym held = NoSymbol) {
    const KeyCode heldCode = held == NoSymbol ? 0 : XKeysymToKeycode(display, held);
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (heldCode) XTestFakeKeyEvent(display, heldCode, True, 0);
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    if (heldCode) XTestFakeKeyEvent(display, heldCode, False, 0);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

}  // namespace

int main() {
    // The fixture is made with the program's own image code.
    wxInitializer initializer;
    wxInitAllImageHandlers();
    TempFolder home;
    FixtureOptions options;
    options.size = 256;
    FixtureProject project(options);
    // The data files that a saved project has too.
    const NMapTools::nmapManager& engine = NMapTools::nmapManagerInstance;
    if (!project.ok() || !engine.saveDepthData(project.path()) ||
        !engine.saveLayersData(project.path())) {
        std::fprintf(stderr, "idle_bench: the fixture project could not be made\n");
        return 1;
    }
    const std::string configHome = home.file("config");
    mkdir(configHome.c_str(), 0700);
    std::ofstream(configHome + "/SHADEVOX_TRAVO_APP.conf")
        << "UpdateFeed=http://127.0.0.1:9/appcast.xml\n"
        << "DocumentationPage=http://127.0.0.1:9/docs/\n"
        << "file1=" << project.path() << "\n";

    int fds[2];
    if (pipe(fds) != 0) return 1;
    Child server;
    server.start({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                  "1280x1024x24", "-nolisten", "tcp"},
                 environmentWith({}), fds[0]);
    close(fds[1]);
    const std::string displayName = readDisplayName(fds[0], std::chrono::seconds(15));
    close(fds[0]);
    XSetErrorHandler(ignoreXError);
    Display* display = displayName.empty() ? nullptr : XOpenDisplay(displayName.c_str());
    if (!display) {
        std::fprintf(stderr, "idle_bench: no X server\n");
        return 1;
    }

    Child program;
    program.start({VELLUMA_PROGRAM},
                  environmentWith({"DISPLAY=" + displayName, "HOME=" + home.path(),
                                   "XDG_CONFIG_HOME=" + configHome, "NO_AT_BRIDGE=1"}));
    Window main = 0;
    for (const auto deadline = Clock::now() + kStartLimit; !main && Clock::now() < deadline;)
        if (!(main = viewableTopLevel(display, "Velluma")))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!main) {
        std::fprintf(stderr, "idle_bench: the start screen never showed\n");
        return 1;
    }
    std::this_thread::sleep_for(kSettle);
    std::printf("idle_cpu_percent start %.2f\n", cpuPercentOver(program.pid(), kMeasured));
    std::fflush(stdout);

    // File > Open Recent > the first entry, from the keyboard: Up from the menu's first item
    // wraps to Quit, then Check for Updates, then Open Recent.
    XWindowAttributes attributes;
    XGetWindowAttributes(display, main, &attributes);
    XTestFakeMotionEvent(display, -1, attributes.x + attributes.width / 2,
                         attributes.y + attributes.height / 2, 0);
    XSetInputFocus(display, main, RevertToPointerRoot, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    tap(display, XK_f, XK_Alt_L);
    for (KeySym key : {XK_Up, XK_Up, XK_Up, XK_Right, XK_Return}) tap(display, key);
    const std::string opened = project.path();
    bool editor = false;
    for (const auto deadline = Clock::now() + kStartLimit; !editor && Clock::now() < deadline;) {
        editor = viewableTopLevel(display, opened) != 0;
        if (!editor) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!editor) {
        std::fprintf(stderr, "idle_bench: Open Recent did not open the project\n");
        saveScreen(display, "idle_bench_failure.png");
        return 1;
    }
    // The pointer leaves the view, so that no hover is left to draw.
    XTestFakeMotionEvent(display, -1, 0, 0, 0);
    XFlush(display);
    std::this_thread::sleep_for(kSettle);
    std::printf("idle_cpu_percent editor %.2f\n", cpuPercentOver(program.pid(), kMeasured));
    XCloseDisplay(display);
    return 0;
}
