#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/widget.h"

namespace panelkit {

class Window;

// Key codes, modifier bits and key actions between the host and the toolkit.
enum Key {
    KeyEnter = 257,
    KeyTab = 258,
    KeyBackspace = 259,
    KeyDelete = 261,
    KeyRight = 262,
    KeyLeft = 263,
    KeyHome = 268,
    KeyEnd = 269,
};
enum Modifier { ModifierShift = 1, ModifierControl = 2 };
enum KeyAction { ActionRelease = 0, ActionPress = 1, ActionRepeat = 2 };

// A callback waiting for a later frame.
struct DelayedCall {
    int frames = 0;
    std::function<void()> callback;
};

// The root of one view module's panels: takes the host's events, keeps focus, pointer and drag
// state, draws the tree once a frame and runs callbacks queued for later frames.
class ScreenX : public Widget {
public:
    // Sets the viewport before the frame is drawn; replaced by tests that run without GL.
    using ViewportHook = std::function<void(int x, int y, int width, int height)>;

    ScreenX();
    ~ScreenX() override;

    bool keyboardCharacterEvent(unsigned int codePoint) override;
    bool keyboardEvent(int key, int scanCode, int action, int modifiers) override;
    // Called by drawWidgets when the size changed.
    virtual void resizeHook();
    virtual bool cursorPosCallbackEvent(double x, double y);
    virtual bool mouseButtonCallbackEvent(int button, int action, int modifiers);
    virtual bool scrollCallbackEvent(double x, double y);

    // Stores the context and creates the theme (throws as Theme does).
    void initialize(NVGcontext* ctx, float scaleFactor = 1.0f, FontBuffer regular = FontBuffer(),
                    FontBuffer bold = FontBuffer());

    bool keyCallbackEvent(int key, int modifiers);
    bool charCallbackEvent(unsigned int codePoint);
    void drawWidgets(int width, int height);

    // Runs the callback at the end of the frames-th following frame (0 and 1: the next).
    void addDelayedCall(std::function<void()> callback, int frames);
    void runDelayedCalls();

    // Asks the host for another frame.
    void requestFrame() { mFrameRequested = true; }
    // Whether the last frame is out of date: input arrived since, calls wait for a frame, or
    // the size changed in it (what was placed before the size was known moves on the next).
    bool needsFrame() const { return mFrameRequested || !mDelayedCalls.empty(); }

    void updateFocus(Widget* widget);
    // Raises a direct child window, and the popups that belong to it, to the top.
    void moveWindowToFront(Window* window);
    // Drops a widget that is about to be deleted from the focus path and the drag, and removes
    // and deletes the popups that belong to it.
    void releaseDisposedWindow(Window* window);
    // Drops a widget that is leaving the tree from the focus path (without focus events) and
    // ends the drag when it or one of its descendants is the drag target.
    void releaseWidget(Widget* widget);

    void setViewportHook(ViewportHook hook) { mViewportHook = std::move(hook); }

    NVGcontext* nvgContext() const { return mNVGContext; }
    int cursorId() const { return mCursorId; }
    const std::vector<Widget*>& focusPath() const { return mFocusPath; }
    const Vector2i& framebufferSize() const { return mFramebufferSize; }
    float pixelRatio() const { return mPixelRatio; }
    int mouseState() const { return mMouseState; }
    int modifiers() const { return mModifiers; }
    const Vector2i& mousePos() const { return mMousePos; }
    bool dragActive() const { return mDragActive; }
    Widget* dragWidget() const { return mDragWidget; }
    double lastInteraction() const { return mLastInteraction; }
    const std::vector<DelayedCall>& delayedCalls() const { return mDelayedCalls; }

private:
    void stampInteraction();
    void drawTooltip();

    NVGcontext* mNVGContext = nullptr;
    int mCursorId = ArrowCursor;
    std::vector<Widget*> mFocusPath;
    Vector2i mFramebufferSize = Vector2i::Zero();
    float mPixelRatio = 1.0f;
    int mMouseState = 0;
    int mModifiers = 0;
    Vector2i mMousePos = Vector2i::Zero();
    bool mDragActive = false;
    Widget* mDragWidget = nullptr;
    double mLastInteraction = 0.0;
    std::vector<DelayedCall> mDelayedCalls;
    bool mFrameRequested = true;
    std::unique_ptr<Theme> mOwnedTheme;
    ViewportHook mViewportHook;
};

// The viewport hook of a real view: glViewport.
void glViewportHook(int x, int y, int width, int height);

}  // namespace panelkit
