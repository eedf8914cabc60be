// Runs the real program on an X server of its own, with a temporary home whose configuration
// names an update feed on the loopback address, reads its start screen back from the server and
// closes it as a window manager would.
#include <gtest/gtest.h>
#include <signal.h>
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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_program.h"
#include "support/loopback_http_server.h"
#include "support/temp_folder.h"
#include "support/window_capture.h"
#include "support/x_desktop.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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

// Xlib's default handler ends the process on any error, and a window the program is still
// mapping or resizing can refuse a read (BadMatch) or be gone (BadWindow): count errors instead.
int xErrors = 0;
int countXError(Display*, XErrorEvent*) {
    ++xErrors;
    return 0;
}

// An Xvfb on the first free display, and a connection to it.
class PrivateXServer {
public:
    bool start() {
        name_ = startXServer(server_);
        if (name_.empty()) return false;
        XSetErrorHandler(countXError);
        display_ = XOpenDisplay(name_.c_str());
        return display_ != nullptr;
    }

    ~PrivateXServer() {
        if (display_) XCloseDisplay(display_);
    }

    const std::string& name() const { return name_; }
    Display* display() const { return display_; }

private:
    ChildProgram server_;
    std::string name_;
    Display* display_ = nullptr;
};

std::string windowName(Display* display, Window window) {
    XTextProperty property;
    std::string name;
    if (XGetWMName(display, window, &property) && property.value) {
        name.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return name;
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

// Polls the condition until it holds; fails, naming what was awaited, when the program ends or
// the deadline passes first.
::testing::AssertionResult waitFor(const std::string& awaited, const std::function<bool()>& done,
                                   ChildProgram& program) {
    const auto deadline = Clock::now() + kStartLimit;
    while (!done()) {
        if (!program.running())
            return ::testing::AssertionFailure()
                   << "the program ended while waiting for " << awaited;
        if (Clock::now() >= deadline)
            return ::testing::AssertionFailure() << "timed out waiting for " << awaited;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult waitForWindow(Display* display, const std::string& name, bool shown,
                                         ChildProgram& program) {
    return waitFor(
        "the window \"" + name + (shown ? "\" to be mapped" : "\" to be gone"),
        [&] { return (findNamedWindow(display, DefaultRootWindow(display), name) != 0) == shown; },
        program);
}

// The mapped override-redirect windows at the top of the tree: menus' popups and tooltips,
// which no window manager frames.
int viewablePopups(Display* display) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    int popups = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && attributes.override_redirect)
            ++popups;
    }
    if (children) XFree(children);
    return popups;
}

// True when the keyboard focus is the window or inside it.
bool hasFocus(Display* display, Window window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    while (focus != 0 && focus != PointerRoot) {
        if (focus == window) return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, focus, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent == root) return false;
        focus = parent;
    }
    return false;
}

::testing::AssertionResult waitForFocus(Display* display, const std::string& name,
                                        ChildProgram& program) {
    return waitFor(
        "the keyboard focus in \"" + name + "\"",
        [&] {
            const Window window = findNamedWindow(display, DefaultRootWindow(display), name);
            return window != 0 && hasFocus(display, window);
        },
        program);
}

// The panel's box in a frame of the start screen: the first lit pixels from the view's edges
// inwards, along its middle row and column.
struct Box {
    int left = 0, right = 0, top = 0, bottom = 0;
};

Box panelBox(const wxImage& shot) {
    const int W = shot.GetWidth(), H = shot.GetHeight(), cx = W / 2, cy = H / 2;
    const auto lit = [](const Rgb& c) { return c.r + c.g + c.b > 30; };
    Box box{0, W - 1, 0, H - 1};
    while (box.left < cx && !lit(pixelAt(shot, box.left, cy))) ++box.left;
    while (box.right > cx && !lit(pixelAt(shot, box.right, cy))) --box.right;
    while (box.top < cy && !lit(pixelAt(shot, cx, box.top))) ++box.top;
    while (box.bottom > cy && !lit(pixelAt(shot, cx, box.bottom))) --box.bottom;
    return box;
}

// Waits for the start screen drawn for the view's final size: text on it, the panel centred and
// two equal frames in a row. The first frames place the panel before the view knows its size,
// and a busy program can show such a frame for a while.
::testing::AssertionResult waitForStartScreen(Display* display, Window top, ChildProgram& program,
                                              Window& view, wxImage& shot) {
    return waitFor(
        "the start screen drawn, with its panel centred, in two equal frames",
        [&] {
            view = largestViewableDescendant(display, top);
            const wxImage previous = shot;
            shot = view ? readWindow(display, view) : wxImage();
            if (!shot.IsOk() || !previous.IsOk() || previous.GetSize() != shot.GetSize() ||
                !std::equal(shot.GetData(),
                            shot.GetData() + 3L * shot.GetWidth() * shot.GetHeight(),
                            previous.GetData()))
                return false;
            const int W = shot.GetWidth(), H = shot.GetHeight();
            const Box box = panelBox(shot);
            return countIn(shot, 0, 0, W, H, light) > 1000 && box.right > box.left + 1 &&
                   std::abs(box.left + box.right - (W - 1)) <= 8 &&
                   std::abs(box.top + box.bottom - (H - 1)) <= 8;
        },
        program);
}

// Key presses as the keyboard makes them, to the window that has the focus; the server queues
// them in order for whoever holds the keyboard then.
void pressKey(Display* display, KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(display, symbol);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

// Alt+F, then waits until the File menu's popup is shown.
::testing::AssertionResult openFileMenu(Display* display, ChildProgram& program) {
    const int before = viewablePopups(display);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Alt_L), True, CurrentTime);
    pressKey(display, XK_f);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Alt_L), False, CurrentTime);
    XSync(display, False);
    return waitFor(
        "the File menu's popup", [&] { return viewablePopups(display) > before; }, program);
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
        ChildProgram helper;
        pid_t pid = helper.start({"/bin/sleep", "600"}, ChildProgram::currentEnvironment())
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
        ChildProgram::environmentWith({{"DISPLAY", server.name()},
                                       {"HOME", home.path()},
                                       {"XDG_CONFIG_HOME", configHome},
                                       {"ASAN_OPTIONS", asanOptions},
                                       {"NO_AT_BRIDGE", "1"}});
    wxFileName::Mkdir("artefacts", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string logPath = "artefacts/program_run.log";
    ChildProgram program;
    // An argument that would mean something to a program that read its command line.
    ASSERT_TRUE(program.start({VELLUMA_PROGRAM, "--no-such-option"}, environment, logPath));

    // The main window, mapped, with a settled frame: light text pixels in its GL view.
    ASSERT_TRUE(waitForWindow(display, "Velluma", true, program)) << readText(logPath);
    const Window mainWindow = findNamedWindow(display, DefaultRootWindow(display), "Velluma");
    Window view = 0;
    wxImage shot;
    ASSERT_TRUE(waitForStartScreen(display, mainWindow, program, view, shot)) << readText(logPath);
    const std::string artefact = saveArtefact(shot, "program_run_start_screen");
    EXPECT_FALSE(artefact.empty());
    // The start panel: a grey window centred on the black view, the logo on its top, then the
    // four buttons of 350 x 70 in a column, 16 apart.
    const int W = shot.GetWidth(), H = shot.GetHeight(), cx = W / 2, cy = H / 2;
    const auto [left, right, top, bottom] = panelBox(shot);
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
    EXPECT_TRUE(waitFor(
        "the start-up update check to ask the configured feed", [&] { return feed.requests() > 0; },
        program));

    ASSERT_TRUE(sendDeleteWindow(display, mainWindow));
    const bool ended = program.waitUntil(Clock::now() + kExitLimit);
    if (!ended) program.stop();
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
        ChildProgram::environmentWith({{"DISPLAY", server.name()},
                                       {"HOME", home.path()},
                                       {"XDG_CONFIG_HOME", configHome},
                                       {"ASAN_OPTIONS", "detect_leaks=0"},
                                       {"NO_AT_BRIDGE", "1"}});
    ChildProgram windowManager;
    ASSERT_TRUE(startOpenbox(windowManager, display, environment, kStartLimit))
        << "openbox did not take the display";

    wxFileName::Mkdir("artefacts", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string logPath = "artefacts/program_run_openbox.log";
    ChildProgram program;
    ASSERT_TRUE(program.start({VELLUMA_PROGRAM}, environment, logPath));
    ASSERT_TRUE(waitForWindow(display, "Velluma", true, program)) << readText(logPath);
    const Window frame = findNamedWindow(display, DefaultRootWindow(display), "Velluma");
    // The start screen drawn: its panel's first button, "Create Project", has its middle 81
    // pixels above the view's.
    Window view = 0;
    wxImage shot;
    ASSERT_TRUE(waitForStartScreen(display, frame, program, view, shot)) << readText(logPath);
    clickAt(display, view, shot.GetWidth() / 2, shot.GetHeight() / 2 - 81);
    ASSERT_TRUE(waitForWindow(display, "Create Project", true, program)) << readText(logPath);
    ASSERT_TRUE(waitForFocus(display, "Create Project", program)) << readText(logPath);
    const wxImage createShot =
        readWindow(display, findNamedWindow(display, DefaultRootWindow(display), "Create Project"));
    if (createShot.IsOk()) saveArtefact(createShot, "program_run_create_dialog");
    pressKey(display, XK_Escape);
    ASSERT_TRUE(waitForWindow(display, "Create Project", false, program)) << readText(logPath);

    // File > Open Recent > the project, then File > Export..., from the keyboard. A menu opened
    // from the keyboard has its first enabled item selected.
    ASSERT_TRUE(waitForFocus(display, "Velluma", program)) << readText(logPath);
    ASSERT_TRUE(openFileMenu(display, program)) << readText(logPath);
    const int menus = viewablePopups(display);
    pressKey(display, XK_Right);
    ASSERT_TRUE(waitFor(
        "the Open Recent submenu's popup", [&] { return viewablePopups(display) > menus; },
        program))
        << readText(logPath);
    pressKey(display, XK_Return);
    ASSERT_TRUE(waitForWindow(display, project, true, program)) << readText(logPath);
    ASSERT_TRUE(waitForFocus(display, project, program)) << readText(logPath);
    ASSERT_TRUE(openFileMenu(display, program)) << readText(logPath);
    for (KeySym key : {XK_Down, XK_Down, XK_Down, XK_Return}) pressKey(display, key);
    ASSERT_TRUE(waitForWindow(display, "Export Data", true, program)) << readText(logPath);
    ASSERT_TRUE(waitForFocus(display, "Export Data", program)) << readText(logPath);
    const wxImage exportShot =
        readWindow(display, findNamedWindow(display, DefaultRootWindow(display), "Export Data"));
    if (exportShot.IsOk()) saveArtefact(exportShot, "program_run_export_dialog");
    pressKey(display, XK_Escape);
    ASSERT_TRUE(waitForWindow(display, "Export Data", false, program)) << readText(logPath);

    ASSERT_TRUE(sendDeleteWindow(display, frame));
    if (!program.waitUntil(Clock::now() + kExitLimit)) program.stop();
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
