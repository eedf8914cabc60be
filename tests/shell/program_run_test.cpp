// Runs the real program on an X server of its own, with a temporary home whose configuration
// names an update feed on the loopback address, reads its start screen back from the server and
// closes it as a window manager would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/display_name.h"
#include "support/loopback_http_server.h"
#include "support/temp_folder.h"
#include "support/window_capture.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr auto kExitLimit = std::chrono::seconds(30);

// The appcast of the version the program is: the silent check shows nothing.
const char* const kCurrentAppcast =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
    "<channel><title>Velluma</title>\n"
    "<item><title>Velluma 1.09</title><link>http://127.0.0.1/velluma/1.09/</link>\n"
    "<enclosure url=\"http://127.0.0.1/velluma-1.09.tar.gz\" sparkle:version=\"1.09\" "
    "length=\"0\" type=\"application/octet-stream\"/></item>\n"
    "</channel></rss>\n";

// A child process that dies with the test process; killed and reaped when still running at the
// end.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // argv and the environment as "NAME=value" entries; stdout and stderr go to logPath when
    // given; closeInChild is closed in the child.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& logPath = std::string(), int closeInChild = -1) {
        std::vector<char*> args, env;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            // Only async-signal-safe calls from here on. The child dies with the test process,
            // even when that is killed (a hung test's timeout) and no destructor runs.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            if (closeInChild >= 0) close(closeInChild);
            if (!logPath.empty()) {
                const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (log < 0) _exit(127);
                dup2(log, 1);
                dup2(log, 2);
                if (log > 2) close(log);
            }
            execve(args[0], args.data(), env.data());
            _exit(127);
        }
        return true;
    }

    pid_t pid() const { return pid_; }

    bool running() const { return pid_ > 0 && !exited_; }

    // Waits for the end until the deadline; false when the process was still running then.
    bool waitUntil(Clock::time_point deadline) {
        while (running()) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                status_ = status;
                return true;
            }
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return exited_;
    }

    void terminate() {
        if (!running()) return;
        kill(pid_, SIGTERM);
        if (!waitUntil(Clock::now() + std::chrono::seconds(5))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            exited_ = true;
        }
    }

    bool exitedNormally() const { return exited_ && WIFEXITED(status_); }
    int exitCode() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    int signalNumber() const { return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

// Xlib's default handler ends the process on any error, and a window the program is still
// mapping or resizing can refuse a read (BadMatch) or be gone (BadWindow): count errors instead.
int xErrors = 0;
int countXError(Display*, XErrorEvent*) {
    ++xErrors;
    return 0;
}

// An Xvfb on the first free display; the server writes the number it took to a pipe.
class PrivateXServer {
public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const std::vector<std::string> argv = {
            "/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
            "-nolisten",     "tcp"};
        // Its output goes to /dev/null: a server left behind must not hold the test's output open.
        const bool started = server_.start(argv, currentEnvironment(), "/dev/null", fds[0]);
        close(fds[1]);
        name_ = started ? readDisplayName(fds[0], std::chrono::seconds(15)) : "";
        close(fds[0]);
        if (name_.empty()) return false;
        XSetErrorHandler(countXError);
        display_ = XOpenDisplay(name_.c_str());
        return display_ != nullptr;
    }

    ~PrivateXServer() {
        if (display_) XCloseDisplay(display_);
        server_.terminate();
    }

    static std::vector<std::string> currentEnvironment() {
        std::vector<std::string> result;
        for (char** e = environ; *e; ++e) result.emplace_back(*e);
        return result;
    }

    const std::string& name() const { return name_; }
    Display* display() const { return display_; }

private:
    ChildProcess server_;
    std::string name_;
    Display* display_ = nullptr;
};

// The environment with some variables replaced or added.
std::vector<std::string> withVariables(std::vector<std::string> environment,
                                       const std::map<std::string, std::string>& variables) {
    environment.erase(std::remove_if(environment.begin(), environment.end(),
                                     [&](const std::string& entry) {
                                         return variables.count(entry.substr(0, entry.find('=')));
                                     }),
                      environment.end());
    for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
    return environment;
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

// The mapped top-level windows of the server whose name is the given one.
std::vector<Window> viewableTopLevels(Display* display, const std::string& name) {
    std::vector<Window> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
        if (attributes.map_state == IsViewable && windowName(display, children[i]) == name)
            found.push_back(children[i]);
    }
    if (children) XFree(children);
    return found;
}

// The largest mapped window inside the top-level one: the GL view of the shown page.
Window largestViewableDescendant(Display* display, Window top) {
    Window best = 0;
    long bestArea = 0;
    std::vector<Window> open = {top};
    while (!open.empty()) {
        const Window current = open.back();
        open.pop_back();
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) continue;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, children[i], &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            const long area = static_cast<long>(attributes.width) * attributes.height;
            if (area > bestArea) {
                bestArea = area;
                best = children[i];
            }
            open.push_back(children[i]);
        }
        if (children) XFree(children);
    }
    return best;
}

// What the server shows of a window, with its size; invalid when it cannot be read.
wxImage readWindow(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width <= 0 ||
        attributes.height <= 0)
        return wxImage();
    const int errorsBefore = xErrors;
    XImage* pixels =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    XSync(display, False);
    if (!pixels || xErrors != errorsBefore) {
        if (pixels) XDestroyImage(pixels);
        return wxImage();
    }
    const wxImage image = imageFromXImage(pixels);
    XDestroyImage(pixels);
    return image;
}

bool sendDeleteWindow(Display* display, Window window) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return sent != 0;
}

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string saveArtefact(const wxImage& image, const std::string& name) {
    wxFileName::Mkdir("artefacts", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string path = "artefacts/" + name + ".png";
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    return image.SaveFile(path, wxBITMAP_TYPE_PNG) ? path : std::string();
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb pixelAt(const wxImage& image, int x, int y) {
    const unsigned char* p = image.GetData() + (static_cast<size_t>(y) * image.GetWidth() + x) * 3;
    return {p[0], p[1], p[2]};
}

bool light(const Rgb& c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}
bool saturated(const Rgb& c) {
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 80;
}
bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Pixels of the rectangle [x0, x1) x [y0, y1) (clipped to the image) that pass the test.
long countIn(const wxImage& image, int x0, int y0, int x1, int y1,
             const std::function<bool(const Rgb&)>& test) {
    long count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.GetHeight()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.GetWidth()); ++x)
            if (test(pixelAt(image, x, y))) ++count;
    return count;
}

// A mapped window of the given name anywhere in the tree (a window manager reparents the
// program's windows into frames of its own); 0 when there is none.
Window findNamedWindow(Display* display, Window under, const std::string& name) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        if (windowName(display, children[i]) == name)
            found = children[i];
        else
            found = findNamedWindow(display, children[i], name);
    }
    if (children) XFree(children);
    return found;
}

bool waitForWindow(Display* display, const std::string& name, bool shown, ChildProcess& program) {
    const auto deadline = Clock::now() + kStartLimit;
    while (program.running() && Clock::now() < deadline) {
        if ((findNamedWindow(display, DefaultRootWindow(display), name) != 0) == shown) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The window's attributes once its size has stayed the same for half a second.
XWindowAttributes steadyAttributes(Display* display, Window window) {
    XWindowAttributes last{}, now{};
    int steady = 0;
    const auto deadline = Clock::now() + kStartLimit;
    while (steady < 5 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!XGetWindowAttributes(display, window, &now)) return now;
        steady = now.width == last.width && now.height == last.height ? steady + 1 : 0;
        last = now;
    }
    return now;
}

// Key presses as the keyboard makes them, to the window that has the focus.
void pressKey(Display* display, KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(display, symbol);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void clickAt(Display* display, Window window, int x, int y) {
    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// The lines of a log that GTK wrote as criticals or warnings.
std::string gtkComplaints(const std::string& log) {
    std::istringstream lines(log);
    std::string line, found;
    while (std::getline(lines, line))
        if (line.find("Gtk-CRITICAL") != std::string::npos ||
            line.find("Gtk-WARNING") != std::string::npos)
            found += line + "\n";
    return found;
}

}  // namespace

// True when the process is gone or only a zombie is left of it.
bool processEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return text.empty() || close == std::string::npos || text.compare(close, 3, ") Z") == 0;
}

TEST(ProgramRun, HelpersDieWhenTheTestProcessIsKilled) {
    // A stand-in for a test process that a timeout kills: its helper must not outlive it.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        close(fds[0]);
        ChildProcess helper;
        pid_t pid = helper.start({"/bin/sleep", "600"}, PrivateXServer::currentEnvironment())
                        ? helper.pid()
                        : -1;
        if (write(fds[1], &pid, sizeof pid) != sizeof pid) _exit(1);
        pause();
        _exit(0);
    }
    close(fds[1]);
    pid_t helper = -1;
    const bool received = read(fds[0], &helper, sizeof helper) == sizeof helper;
    close(fds[0]);
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    ASSERT_TRUE(received && helper > 0);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!processEnded(helper) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool ended = processEnded(helper);
    if (!ended) kill(helper, SIGKILL);
    EXPECT_TRUE(ended) << "the helper outlived the killed test process";
}

TEST(ProgramRun, StartScreenIsDrawnAndTheWindowClosesWithExitCodeZero) {
    PrivateXServer server;
    ASSERT_TRUE(server.start()) << "no private X server could be started";
    Display* display = server.display();

    LoopbackHttpServer feed([](const std::string& path) {
        LoopbackHttpServer::Response response;
        if (path == "/appcast.xml")
            response.body = kCurrentAppcast;
        else
            response.status = 404;
        return response;
    });
    ASSERT_GT(feed.port(), 0);

    TempFolder home;
    const std::string configHome = home.file("config");
    ASSERT_TRUE(wxFileName::Mkdir(configHome, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const std::string configFile = configHome + "/SHADEVOX_TRAVO_APP.conf";
    std::ofstream(configFile) << "UpdateFeed=" << feed.url("/appcast.xml") << "\n"
                              << "DocumentationPage=" << feed.url("/docs/") << "\n";

    std::string asanOptions = "detect_leaks=0";
    if (const char* current = std::getenv("ASAN_OPTIONS"))
        asanOptions = std::string(current) + ":detect_leaks=0";
    const std::vector<std::string> environment =
        withVariables(PrivateXServer::currentEnvironment(), {{"DISPLAY", server.name()},
                                                             {"HOME", home.path()},
                                                             {"XDG_CONFIG_HOME", configHome},
                                                             {"ASAN_OPTIONS", asanOptions},
                                                             {"NO_AT_BRIDGE", "1"}});
    wxFileName::Mkdir("artefacts", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string logPath = "artefacts/program_run.log";
    ChildProcess program;
    const auto started = Clock::now();
    // An argument that would mean something to a program that read its command line.
    ASSERT_TRUE(program.start({VELLUMA_PROGRAM, "--no-such-option"}, environment, logPath));

    // The main window, mapped, with a settled frame: light text pixels in its GL view.
    Window mainWindow = 0, view = 0;
    wxImage shot;
    const auto lightPixels = [](const wxImage& image) {
        long count = 0;
        const unsigned char* p = image.GetData();
        for (long i = 0, n = static_cast<long>(image.GetWidth()) * image.GetHeight(); i < n;
             ++i, p += 3)
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++count;
        return count;
    };
    while (program.running() && Clock::now() - started < kStartLimit) {
        const std::vector<Window> windows = viewableTopLevels(display, "Velluma");
        if (!windows.empty()) {
            mainWindow = windows.front();
            view = largestViewableDescendant(display, mainWindow);
            // The first frame places the panel before the screen knows its size: wait for
            // two equal frames in a row.
            const wxImage previous = shot;
            if (view) shot = readWindow(display, view);
            if (shot.IsOk() && lightPixels(shot) > 1000 && previous.IsOk() &&
                previous.GetSize() == shot.GetSize() &&
                std::equal(shot.GetData(), shot.GetData() + 3L * shot.GetWidth() * shot.GetHeight(),
                           previous.GetData()))
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(program.running()) << "the program ended early:\n" << readText(logPath);
    ASSERT_NE(mainWindow, 0u) << "no window \"Velluma\" was mapped:\n" << readText(logPath);
    ASSERT_TRUE(shot.IsOk());
    const std::string artefact = saveArtefact(shot, "program_run_start_screen");
    EXPECT_FALSE(artefact.empty());
    // The start panel: a grey window centred on the black view, the logo on its top, then the
    // four buttons of 350 x 70 in a column, 16 apart.
    const int W = shot.GetWidth(), H = shot.GetHeight(), cx = W / 2, cy = H / 2;
    const auto lit = [](const Rgb& c) { return c.r + c.g + c.b > 30; };
    int left = 0, right = W - 1, top = 0, bottom = H - 1;
    while (left < cx && !lit(pixelAt(shot, left, cy))) ++left;
    while (right > cx && !lit(pixelAt(shot, right, cy))) --right;
    while (top < cy && !lit(pixelAt(shot, cx, top))) ++top;
    while (bottom > cy && !lit(pixelAt(shot, cx, bottom))) --bottom;
    EXPECT_GT(left, 0) << "no black view around the panel";
    EXPECT_NEAR(left + right, W - 1, 8) << "panel not centred: " << left << ".." << right;
    EXPECT_NEAR(top + bottom, H - 1, 8) << "panel not centred: " << top << ".." << bottom;
    EXPECT_NEAR(right - left + 1, 890, 4);
    EXPECT_NEAR(bottom - top + 1, 514, 4);
    const Rgb panel = pixelAt(shot, left + 5, cy);
    const long logoLight = countIn(shot, left, top, right, top + 130, light);
    const long logoColour = countIn(shot, left, top, right, top + 130, saturated);
    EXPECT_GT(logoLight, 3000) << "no logo lettering";
    EXPECT_GT(logoColour, 1000) << "no coloured logo mark";
    for (int i = 0; i < 4; ++i) {
        const int y0 = top + 141 + 86 * i;
        const long face = countIn(shot, cx - 170, y0 + 5, cx + 170, y0 + 65,
                                  [&](const Rgb& c) { return !near(c, panel, 8); });
        const long text = countIn(shot, cx - 170, y0 + 5, cx + 170, y0 + 65, light);
        EXPECT_GT(face, 340 * 60 / 2) << "button " << i << " not drawn";
        EXPECT_GT(text, 100) << "button " << i << " has no light caption or icon";
        const long gap = countIn(shot, cx - 100, y0 + 76, cx + 100, y0 + 80,
                                 [&](const Rgb& c) { return near(c, panel, 8); });
        EXPECT_GT(gap, 200 * 4 * 9 / 10) << "no gap below button " << i;
    }

    const wxImage whole = readWindow(display, mainWindow);
    if (whole.IsOk()) saveArtefact(whole, "program_run_window");

    // The start-up update check asked the loopback feed.
    while (feed.requests() == 0 && program.running() && Clock::now() - started < kStartLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(feed.requests(), 1) << "the configured feed was never asked";

    ASSERT_TRUE(sendDeleteWindow(display, mainWindow));
    const bool ended = program.waitUntil(Clock::now() + kExitLimit);
    if (!ended) program.terminate();
    ASSERT_TRUE(ended) << "the program did not end after WM_DELETE_WINDOW:\n" << readText(logPath);
    ASSERT_TRUE(program.exitedNormally()) << "signal " << program.signalNumber() << ":\n"
                                          << readText(logPath);
    EXPECT_EQ(program.exitCode(), 0) << readText(logPath);
    // The store kept the configured feed.
    EXPECT_NE(readText(configFile).find("UpdateFeed=" + feed.url("/appcast.xml")),
              std::string::npos);
}

// Under a window manager, as on every desktop: the start, a create dialog and an export dialog
// make GTK complain about nothing.
TEST(ProgramRun, UnderAWindowManagerStartCreateAndExportLogNoGtkComplaint) {
    PrivateXServer server;
    ASSERT_TRUE(server.start()) << "no private X server could be started";
    Display* display = server.display();
    TempFolder home;
    const std::string configHome = home.file("config");
    ASSERT_TRUE(wxFileName::Mkdir(configHome, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(home.file(".local/share"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // A project in the recent list, to export from.
    const std::string project = home.file("knight.NormProj");
    ASSERT_TRUE(wxFileName::Mkdir(project, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const std::string fixture = std::string(VELLUMA_TEST_DATA) + "/legacy_project/";
    for (const char* name :
         {"ambient.png", "depth.data", "depth.png", "depth_bw.png", "layers.data", "normal.png",
          "ref_normal.data", "specular.data", "specular.png", "texture.png"})
        ASSERT_TRUE(wxCopyFile(fixture + name, project + "/" + name)) << name;
    std::ofstream(configHome + "/SHADEVOX_TRAVO_APP.conf")
        << "UpdateFeed=http://127.0.0.1:9/appcast.xml\n"
        << "file1=" << project << "\n";
    const std::vector<std::string> environment =
        withVariables(PrivateXServer::currentEnvironment(), {{"DISPLAY", server.name()},
                                                             {"HOME", home.path()},
                                                             {"XDG_CONFIG_HOME", configHome},
                                                             {"ASAN_OPTIONS", "detect_leaks=0"},
                                                             {"NO_AT_BRIDGE", "1"}});
    ChildProcess windowManager;
    ASSERT_TRUE(
        windowManager.start({"/usr/bin/openbox", "--sm-disable"}, environment, "/dev/null"));
    const Atom supporting = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto managed = [&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, DefaultRootWindow(display), supporting, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data);
        if (data) XFree(data);
        return type == XA_WINDOW && count == 1;
    };
    const auto deadline = Clock::now() + kStartLimit;
    while (!managed() && windowManager.running() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(managed()) << "openbox did not take the display";

    wxFileName::Mkdir("artefacts", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string logPath = "artefacts/program_run_openbox.log";
    ChildProcess program;
    ASSERT_TRUE(program.start({VELLUMA_PROGRAM}, environment, logPath));
    ASSERT_TRUE(waitForWindow(display, "Velluma", true, program)) << readText(logPath);
    const Window frame = findNamedWindow(display, DefaultRootWindow(display), "Velluma");
    // The start screen drawn: its panel's first button, "Create Project", has its middle 81
    // pixels above the view's.
    Window view = 0;
    while (program.running() && Clock::now() < deadline) {
        view = largestViewableDescendant(display, frame);
        const wxImage shot = view ? readWindow(display, view) : wxImage();
        if (shot.IsOk() && countIn(shot, 0, 0, shot.GetWidth(), shot.GetHeight(), light) > 1000)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    XWindowAttributes attributes;
    ASSERT_TRUE(view && XGetWindowAttributes(display, view, &attributes));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    clickAt(display, view, attributes.width / 2, attributes.height / 2 - 81);
    ASSERT_TRUE(waitForWindow(display, "Create Project", true, program)) << readText(logPath);
    // Cancel, in its bottom right corner (the dialog has no close box, so no Escape either).
    const Window create = findNamedWindow(display, DefaultRootWindow(display), "Create Project");
    XWindowAttributes dialog = steadyAttributes(display, create);
    const wxImage createShot = readWindow(display, create);
    if (createShot.IsOk()) saveArtefact(createShot, "program_run_create_dialog");
    clickAt(display, create, dialog.width - 45, dialog.height - 30);
    ASSERT_TRUE(waitForWindow(display, "Create Project", false, program)) << readText(logPath);

    // File > Open Recent > the project, then File > Export..., from the keyboard.
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Alt_L), True, CurrentTime);
    pressKey(display, XK_f);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Alt_L), False, CurrentTime);
    // A menu opened from the keyboard has its first enabled item selected.
    for (KeySym key : {XK_Right, XK_Return}) pressKey(display, key);
    ASSERT_TRUE(waitForWindow(display, project, true, program)) << readText(logPath);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Alt_L), True, CurrentTime);
    pressKey(display, XK_f);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Alt_L), False, CurrentTime);
    for (KeySym key : {XK_Down, XK_Down, XK_Down, XK_Return}) pressKey(display, key);
    ASSERT_TRUE(waitForWindow(display, "Export Data", true, program)) << readText(logPath);
    const Window exporting = findNamedWindow(display, DefaultRootWindow(display), "Export Data");
    dialog = steadyAttributes(display, exporting);
    const wxImage exportShot = readWindow(display, exporting);
    if (exportShot.IsOk()) saveArtefact(exportShot, "program_run_export_dialog");
    // Cancel, in its bottom left corner.
    clickAt(display, exporting, 52, dialog.height - 30);
    ASSERT_TRUE(waitForWindow(display, "Export Data", false, program));

    ASSERT_TRUE(sendDeleteWindow(display, frame));
    if (!program.waitUntil(Clock::now() + kExitLimit)) program.terminate();
    const std::string log = readText(logPath);
    EXPECT_EQ(gtkComplaints(log), "");
    // Standard output's lines come whole between the debug lines of standard error.
    const std::string loading = "Loading texture: ";
    int loads = 0;
    for (size_t at = log.find(loading); at != std::string::npos; at = log.find(loading, at + 1)) {
        ++loads;
        EXPECT_TRUE(at == 0 || log[at - 1] == '\n') << "a line cut into another:\n"
                                                    << log.substr(at < 40 ? 0 : at - 40, 80);
    }
    EXPECT_GT(loads, 0) << "the project's textures were never loaded";
}
