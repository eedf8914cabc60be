/*
 * Provides the OpenGL canvas that each page of the main window draws into: it picks a pixel
 * format, creates a context, and drives repaints with a paced one-shot timer. Input, size and show
 * events set frameRequested before the event-table handlers run. Each timer tick rearms the timer
 * and calls Refresh only when a frame is wanted, either asked for or needed by the module; the
 * resulting paint takes panelMutex, clears, resets the request, calls renderFrame and swaps
 * buffers. startRefreshTimer must run before any tick or show can rearm, because scheduleFrameTick
 * dereferences refreshTimer.
 */
#include "shell/gl_panel.h"

#include <wx/dcclient.h>

#include <chrono>

#include "toolkit/screen.h"

namespace {

// Builds one attribute list; samples 0 leaves multisampling off, and 8, for example, asks for one
// sample buffer with 8 samples.
wxGLAttributes canvasAttributes(int samples) {
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16);
    if (samples > 0) attributes.SampleBuffers(1).Samplers(samples);
    // The list is closed here, so every returned value is complete and can go straight to
    // IsDisplaySupported or the canvas.
    attributes.EndList();
    return attributes;
}

}  // namespace

wxGLAttributes chooseGLCanvasAttributes() {
    // Highest count first, so the first format the display supports is the one with the most
    // samples.
    for (int samples : {16, 8, 4}) {
        wxGLAttributes attributes = canvasAttributes(samples);
        if (wxGLCanvas::IsDisplaySupported(attributes)) return attributes;
    }
    // No multisampled format passed the check, so the plain format is returned without checking
    // it.
    return canvasAttributes(0);
}

wxGLContextAttrs glContextAttributes() {
    wxGLContextAttrs attributes;
    // A compatibility profile keeps fixed-function calls such as glLoadIdentity in onPaint
    // available alongside 3.3.
    attributes.PlatformDefaults().CompatibilityProfile().OGLVersion(3, 3).EndList();
    return attributes;
}

// clang-format off
wxBEGIN_EVENT_TABLE(WinBaseGLPanel, wxGLCanvas)
    EVT_MOTION(WinBaseGLPanel::onMouseMove)
    EVT_LEFT_DOWN(WinBaseGLPanel::onMouseLeftDown)
    EVT_LEFT_UP(WinBaseGLPanel::onMouseLeftUp)
    EVT_RIGHT_DOWN(WinBaseGLPanel::onMouseRightDown)
    EVT_MIDDLE_DOWN(WinBaseGLPanel::onMouseMiddleDown)
    // A quick second press arrives as a double click.
    EVT_MIDDLE_DCLICK(WinBaseGLPanel::onMouseMiddleDown)
    EVT_MIDDLE_UP(WinBaseGLPanel::onMouseMiddleUp)
    EVT_ENTER_WINDOW(WinBaseGLPanel::onMouseEnter)
    EVT_LEAVE_WINDOW(WinBaseGLPanel::onMouseLeave)
    EVT_SIZE(WinBaseGLPanel::onSize)
    EVT_KEY_DOWN(WinBaseGLPanel::onKeyDown)
    EVT_KEY_UP(WinBaseGLPanel::onKeyUp)
    EVT_MOUSEWHEEL(WinBaseGLPanel::onMouseWheel)
    EVT_PAINT(WinBaseGLPanel::onPaint)
wxEND_EVENT_TABLE()

WinBaseGLPanel::WinBaseGLPanel(wxWindow* parent, const wxGLAttributes& canvasAttributes,
                               const wxGLContextAttrs& contextAttributes)
    // clang-format on
    : wxGLCanvas(parent, canvasAttributes, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE) {
    // The context shares with no other context; onPaint checks IsOK before every use.
    glContext = std::make_unique<wxGLContext>(this, nullptr, &contextAttributes);
    // The paint style skips background erasing, because onPaint clears with glClear itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Input and size changes reach the module before its next frame; the handlers of the
    // event table still run after these.
    const auto askForFrame = [this](wxEvent& event) {
        requestFrame();
        // Skip passes the event on to the matching event-table handler.
        event.Skip();
    };
    // A right release is bound here too, so it asks for a frame even though the event table has no
    // handler for it.
    for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN,
                             wxEVT_RIGHT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_ENTER_WINDOW,
                             wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(wxEventTypeTag<wxMouseEvent>(type), askForFrame);
    Bind(wxEVT_KEY_DOWN, askForFrame);
    Bind(wxEVT_KEY_UP, askForFrame);
    Bind(wxEVT_SIZE, askForFrame);
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        requestFrame();
        // A null timer means startRefreshTimer has not run yet, so there is nothing to rearm; a
        // timer already running is left alone.
        if (event.IsShown() && refreshTimer && !refreshTimer->IsRunning()) {
            framePacer.restart();
            scheduleFrameTick();
        }
        event.Skip();
    });
}

WinBaseGLPanel::~WinBaseGLPanel() {
    // Stops the timer before the panel that owns it and its bound tick handler go away.
    if (refreshTimer) refreshTimer->Stop();
}

void WinBaseGLPanel::onMouseEnter(wxMouseEvent&) {
    // Focus follows the pointer, so key events reach the panel without a click.
    SetFocus();
}

void WinBaseGLPanel::forwardKeyDown(wxKeyEvent& event, KeyView view, panelkit::ScreenX* screen) {
    const bool control = event.RawControlDown(), alt = event.AltDown();
    // With a null screen the input stays Nothing, so only the modifier test below decides.
    const ToolkitKeyInput input =
        screen ? mapKeyDown(view, event.GetKeyCode(), event.ShiftDown(), control, alt)
               : ToolkitKeyInput();
    // Examples: Ctrl+S that maps to nothing is skipped, so the frame's accelerator sees it;
    // Ctrl+Right becomes a toolkit key and is consumed; F5 with no modifier maps to nothing and is
    // dropped.
    if (input.kind == ToolkitKeyInput::Key)
        screen->keyCallbackEvent(input.key, input.modifiers);
    else if (input.kind == ToolkitKeyInput::Character)
        screen->charCallbackEvent(input.codePoint);
    else if (control || alt)
        event.Skip();
}

void WinBaseGLPanel::onSize(wxSizeEvent& event) {
    // Refresh(true) erases as well and repaints the whole panel; Skip lets the base class handle
    // the new size.
    Refresh(true);
    event.Skip();
}

void WinBaseGLPanel::onPaint(wxPaintEvent&) {
    // The paint device context validates the damaged area even when nothing is drawn.
    wxPaintDC validate(this);
    // A hidden panel or a failed context draws nothing, but the paint DC above has already
    // validated the area, so no repaint loop follows.
    if (!IsShown() || !glContext->IsOK()) return;
    // loadProject holds the same mutex on the editor page, so a frame never draws while a project
    // is being loaded.
    std::lock_guard<std::mutex> lock(panelMutex);
    // Each panel has its own context, so it must be made current before any GL call.
    SetCurrent(*glContext);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    // Cleared first, so that what the frame itself asks for stays asked.
    frameRequested = false;
    renderFrame();
    glFlush();
    SwapBuffers();
    // framesDrawn counts only paints that reached renderFrame, unlike framesAsked, which counts
    // timer refreshes.
    ++framesDrawn;
    // The next Refresh is queued until this handler returns, so frames follow back to back without
    // the timer while framesUnpaced holds.
    if (framesUnpaced()) CallAfter([this] { Refresh(false); });
}

void WinBaseGLPanel::onFrameTick() {
    // A hidden page draws nothing; its timer rests until the page is shown again.
    if (!IsShown()) {
        refreshTimer->Stop();
        return;
    }
    // Rearmed before the check, so ticks keep coming at the paced rate even when no frame is
    // wanted.
    scheduleFrameTick();
    if (!frameWanted()) return;
    ++framesAsked;
    Refresh(false);
}

// The first call creates the timer, owned by the panel, and binds its id; later calls, such as
// each page activation, reuse it.
void WinBaseGLPanel::startRefreshTimer() {
    if (!refreshTimer) {
        refreshTimer = std::make_unique<wxTimer>(this);
        Bind(
            wxEVT_TIMER, [this](wxTimerEvent&) { onFrameTick(); }, refreshTimer->GetId());
    }
    // Asks for a frame so the first tick after the start draws one.
    requestFrame();
    framePacer.restart();
    scheduleFrameTick();
}

void WinBaseGLPanel::scheduleFrameTick() {
    // The steady clock in seconds as a double; the pacer turns it into the wait in milliseconds
    // for the one-shot timer.
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    refreshTimer->StartOnce(framePacer.nextWaitMilliseconds(now));
}

wxSize WinBaseGLPanel::pixelSize() const {
    const double scale = GetContentScaleFactor();
    const wxSize size = GetClientSize();
    // Truncates toward zero; for example, a 801×600 client area at scale 1.5 gives 1201×900.
    return wxSize(static_cast<int>(size.x * scale), static_cast<int>(size.y * scale));
}

std::array<double, 2> WinBaseGLPanel::pixelPosition(const wxMouseEvent& event) const {
    const double scale = GetContentScaleFactor();
    // Event positions are in client units, so they are scaled like pixelSize but without
    // truncation.
    return {event.GetX() * scale, event.GetY() * scale};
}
