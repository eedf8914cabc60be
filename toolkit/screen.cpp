/*
 * Drives a panel tree from the host's callbacks. Each callback entry stamps the interaction time,
 * asks for a frame and runs its work under guarded. The pointer position, button bits, modifiers
 * and drag target are kept here and translated for the tree's handlers. Focus is a path that runs
 * from the focused widget up to this screen; keyboard events walk it, and updateFocus rebuilds it
 * and raises the enclosing window. drawWidgets draws one frame and the tooltip, then ages the
 * delayed calls. releaseDisposedWindow and releaseWidget drop focus and drag pointers to widgets
 * that are leaving.
 */
#include "toolkit/screen.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "toolkit/popup.h"
#include "toolkit/window.h"

namespace panelkit {
namespace {

// A standard exception escaping an event handler is reported and ends the program.
template <typename Handler>
bool guarded(Handler handler) {
    // Only std::exception is caught; anything else thrown by a handler propagates to the host.
    try {
        return handler();
    } catch (const std::exception& e) {
        std::cerr << "Caught exception in event handler: " << e.what() << std::endl;
        std::abort();
    }
}

}  // namespace

ScreenX::ScreenX() : Widget(nullptr), mViewportHook(glViewportHook) {}

// Queued calls can hold widget pointers (TextBox queues a requestFocus on one), so they and the
// focus and drag pointers are dropped before the children are deleted.
ScreenX::~ScreenX() {
    mDelayedCalls.clear();
    mFocusPath.clear();
    mDragWidget = nullptr;
    // The widgets go before the theme they point to.
    deleteChildren();
}

void ScreenX::initialize(NVGcontext* ctx, float scaleFactor, FontBuffer regular, FontBuffer bold) {
    mNVGContext = ctx;
    mOwnedTheme = std::make_unique<Theme>(ctx, scaleFactor, std::string(), regular, bold);
    // The screen owns the theme through mOwnedTheme. Members are destroyed after the destructor
    // body, so the theme outlives deleteChildren.
    setTheme(mOwnedTheme.get());
    mMouseState = 0;
    mModifiers = 0;
    mMousePos = Vector2i::Zero();
    mDragActive = false;
    mDragWidget = nullptr;
    stampInteraction();
}

void ScreenX::stampInteraction() {
    using namespace std::chrono;
    // Any event can change what the panels show.
    mFrameRequested = true;
    // Stored as seconds since the epoch, with a fractional part.
    mLastInteraction = duration<double>(system_clock::now().time_since_epoch()).count();
}

void ScreenX::resizeHook() {}

bool ScreenX::cursorPosCallbackEvent(double x, double y) {
    stampInteraction();
    return guarded([&] {
        const Vector2i p(static_cast<int>(x), static_cast<int>(y));
        // The movement is measured from the last stored position, so mMousePos must be updated
        // only after the handlers have run.
        const Vector2i rel = p - mMousePos;
        bool handled = false;
        // The drag target gets coordinates relative to its parent. Example: parent at (100, 50)
        // and pointer at (130, 70) give (30, 20). If the drag target does not handle the event, it
        // falls through to ordinary motion.
        if (mDragActive)
            handled = mDragWidget->mouseDragEvent(p - mDragWidget->parent()->absolutePosition(),
                                                  rel, mMouseState, mModifiers);
        if (!handled) handled = mouseMotionEvent(p, rel, mMouseState, mModifiers);
        mMousePos = p;
        return handled;
    });
}

bool ScreenX::mouseButtonCallbackEvent(int button, int action, int modifiers) {
    stampInteraction();
    return guarded([&] {
        mModifiers = modifiers;
        // The path ends with this screen, so the entry before it is the top-level ancestor. A
        // press outside a modal window is dropped before the button bits change.
        if (mFocusPath.size() > 1) {
            const Window* window = dynamic_cast<const Window*>(mFocusPath[mFocusPath.size() - 2]);
            if (window && window->modal() && !window->contains(mMousePos)) return false;
        }
        // Each button owns one bit: button 0 is bit 1 and button 2 is bit 4.
        if (action == ActionPress)
            mMouseState |= 1 << button;
        else
            mMouseState &= ~(1 << button);

        Widget* target = findWidget(mMousePos);
        // The loop walks a copy, so outsideClick handlers that reorder or remove children cannot
        // disturb it.
        const std::vector<Widget*> children = mChildren;
        for (Widget* child : children) {
            // Only floating children are told about the click, and only when the click landed
            // outside them and outside all of their descendants.
            if (!child->floating() || child == target || child->isAncestorOf(target)) continue;
            if (child->visible()) child->outsideClick(target);
        }

        // A release away from the drag target is still delivered to it, so it can end its pressed
        // state.
        if (mDragActive && action == ActionRelease && target != mDragWidget)
            mDragWidget->mouseButtonEvent(mMousePos - mDragWidget->parent()->absolutePosition(),
                                          button, false, modifiers);

        if (target) mCursorId = target->cursor();

        // Only a left press starts a drag. A press on bare screen starts none and clears the
        // focus; any other action ends the drag.
        if (action == ActionPress && button == 0) {
            mDragWidget = findWidget(mMousePos);
            if (mDragWidget == this) mDragWidget = nullptr;
            mDragActive = mDragWidget != nullptr;
            if (!mDragActive) updateFocus(nullptr);
        } else {
            mDragActive = false;
            mDragWidget = nullptr;
        }
        return mouseButtonEvent(mMousePos, button, action == ActionPress, modifiers);
    });
}

bool ScreenX::scrollCallbackEvent(double x, double y) {
    stampInteraction();
    return guarded([&] {
        if (mFocusPath.size() > 1) {
            const Window* window = dynamic_cast<const Window*>(mFocusPath[mFocusPath.size() - 2]);
            if (window && window->modal() && !window->contains(mMousePos)) return false;
        }
        return scrollEvent(mMousePos, Vector2f(static_cast<float>(x), static_cast<float>(y)));
    });
}

bool ScreenX::keyCallbackEvent(int key, int modifiers) {
    stampInteraction();
    // Keys always arrive as presses with scan code 0.
    return guarded([&] { return keyboardEvent(key, 0, ActionPress, modifiers); });
}

bool ScreenX::charCallbackEvent(unsigned int codePoint) {
    stampInteraction();
    return guarded([&] { return keyboardCharacterEvent(codePoint); });
}

// Both walk a copy of the path, so a handler that moves the focus cannot upset the walk.
bool ScreenX::keyboardEvent(int key, int scanCode, int action, int modifiers) {
    // A path of one entry holds only this screen. The walk starts just below the screen and goes
    // inward to the focused widget, and every focused entry gets the event.
    if (mFocusPath.size() < 2) return false;
    const std::vector<Widget*> path = mFocusPath;
    bool handled = false;
    for (int i = static_cast<int>(path.size()) - 2; i >= 0; --i)
        if (path[i]->focused()) handled |= path[i]->keyboardEvent(key, scanCode, action, modifiers);
    return handled;
}

bool ScreenX::keyboardCharacterEvent(unsigned int codePoint) {
    if (mFocusPath.size() < 2) return false;
    const std::vector<Widget*> path = mFocusPath;
    bool handled = false;
    for (int i = static_cast<int>(path.size()) - 2; i >= 0; --i)
        if (path[i]->focused()) handled |= path[i]->keyboardCharacterEvent(codePoint);
    return handled;
}

void ScreenX::updateFocus(Widget* widget) {
    // Old holders of the focus are told they lost it before the new path is built. The new path
    // runs from the widget upward, and the last window met on the way is the outermost one. A null
    // widget leaves the path empty and raises nothing.
    const std::vector<Widget*> previous = mFocusPath;
    for (Widget* w : previous)
        if (w->focused()) w->focusEvent(false);
    mFocusPath.clear();
    Window* window = nullptr;
    for (Widget* w = widget; w; w = w->parent()) {
        mFocusPath.push_back(w);
        if (Window* asWindow = dynamic_cast<Window*>(w)) window = asWindow;
    }
    const std::vector<Widget*> path = mFocusPath;
    // Focus gains go from the outermost ancestor down to the widget.
    for (auto it = path.rbegin(); it != path.rend(); ++it) (*it)->focusEvent(true);
    if (window) moveWindowToFront(window);
}

void ScreenX::moveWindowToFront(Window* window) {
    // Nothing happens for a window that is not a direct child. Example: with children [P, W, X]
    // and P owned by W, W is moved last to give [P, X, W]. Then P is raised to give [X, W, P], and
    // the loop ends because no owned popup is left below W.
    if (std::find(mChildren.begin(), mChildren.end(), window) == mChildren.end()) return;
    mChildren.erase(std::remove(mChildren.begin(), mChildren.end(), window), mChildren.end());
    mChildren.push_back(window);
    for (;;) {
        const int base = childIndex(window);
        Popup* below = nullptr;
        for (int i = 0; i < base && below == nullptr; ++i) {
            Popup* popup = dynamic_cast<Popup*>(mChildren[i]);
            if (popup && popup->parentWindow() == window) below = popup;
        }
        if (below == nullptr) return;
        moveWindowToFront(below);
    }
}

void ScreenX::releaseDisposedWindow(Window* window) {
    // The whole path is cleared without focus events.
    if (std::find(mFocusPath.begin(), mFocusPath.end(), window) != mFocusPath.end())
        mFocusPath.clear();
    if (mDragWidget && (mDragWidget == window || window->isAncestorOf(mDragWidget))) {
        mDragActive = false;
        mDragWidget = nullptr;
    }
    // The search restarts after each removal, because the erase and the recursive release both
    // change mChildren. Popups of popups are released and deleted too.
    for (;;) {
        auto it = std::find_if(mChildren.begin(), mChildren.end(), [window](Widget* child) {
            Popup* popup = dynamic_cast<Popup*>(child);
            return popup != nullptr && popup->parentWindow() == window;
        });
        if (it == mChildren.end()) return;
        Popup* popup = static_cast<Popup*>(*it);
        mChildren.erase(it);
        releaseDisposedWindow(popup);
        delete popup;
    }
}

void ScreenX::releaseWidget(Widget* widget) {
    if (std::find(mFocusPath.begin(), mFocusPath.end(), widget) != mFocusPath.end())
        mFocusPath.clear();
    if (mDragWidget && (mDragWidget == widget || widget->isAncestorOf(mDragWidget))) {
        mDragActive = false;
        mDragWidget = nullptr;
    }
}

void ScreenX::addDelayedCall(std::function<void()> callback, int frames) {
    mDelayedCalls.push_back(DelayedCall{frames, std::move(callback)});
}

void ScreenX::runDelayedCalls() {
    // Calls queued by a running callback land in mDelayedCalls and wait for the next frame.
    std::vector<DelayedCall> current;
    // Example: a call queued with 3 frames drops to 2 and then 1, and runs on the third run, when
    // it reaches 0.
    current.swap(mDelayedCalls);
    for (DelayedCall& call : current)
        if (--call.frames <= 0 && call.callback) call.callback();
    std::vector<DelayedCall> waiting;
    for (DelayedCall& call : current)
        if (call.frames > 0) waiting.push_back(std::move(call));
    // Calls queued during this run keep their full count and come after the survivors.
    for (DelayedCall& call : mDelayedCalls) waiting.push_back(std::move(call));
    mDelayedCalls.swap(waiting);
}

void ScreenX::drawWidgets(int width, int height) {
    const Vector2i previous = mFramebufferSize;
    mFramebufferSize = Vector2i(width, height);
    mSize = mFramebufferSize;
    if (mViewportHook) mViewportHook(0, 0, width, height);
    // The request flag is reset each frame and stays set only when the size changed; input sets it
    // again.
    mFrameRequested = mFramebufferSize != previous;
    if (mFrameRequested) resizeHook();

    if (width > 0 && height > 0) {
        mPixelRatio = static_cast<float>(mFramebufferSize.x()) / static_cast<float>(width);
        nvgBeginFrame(mNVGContext, width, height, mPixelRatio);
        nvgTranslate(mNVGContext, -2, -2);
        draw(mNVGContext);
        drawTooltip();
        nvgEndFrame(mNVGContext);
    } else {
        // Nothing to draw into, but windows still go and queued calls still count the frame.
        disposeRequestedWindows();
    }
    runDelayedCalls();
}

void ScreenX::drawTooltip() {
    // The tooltip shown is that of the widget under the pointer.
    Widget* target = findWidget(mMousePos);
    if (mTheme == nullptr || target == nullptr || target->tooltip().empty()) return;
    NVGcontext* ctx = mNVGContext;
    const float s = mTheme->scaleFactor;
    const std::string& text = target->tooltip();

    nvgFontFace(ctx, "sans");
    nvgFontSize(ctx, s * 17);
    nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
    nvgTextLineHeight(ctx, s * 1.1f);
    // Lines wrap at 150 units, scaled with the theme.
    const int breakWidth = static_cast<int>(s * 150);
    const Vector2i anchor =
        target->absolutePosition() + Vector2i(target->width() / 2, target->height() + 10);

    float bounds[4];
    nvgTextBoxBounds(ctx, anchor.x(), anchor.y(), breakWidth, text.c_str(), nullptr, bounds);
    // Half the text width centres the box under the target. Example: a target at x 100 with width
    // 40 gives an anchor x of 120; text 60 wide gives half = 30, so the text starts at 90.
    const int half = static_cast<int>(bounds[2] - bounds[0]) / 2;

    nvgGlobalAlpha(ctx, 1.0f);
    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, bounds[0] - 4 - half, bounds[1] - 4, bounds[2] - bounds[0] + 8,
                   bounds[3] - bounds[1] + 8, 3);
    nvgFillColor(ctx, nvgRGBA(255, 255, 255, 180));
    nvgFill(ctx);

    nvgFillColor(ctx, nvgRGBA(0, 0, 0, 255));
    nvgFontBlur(ctx, 0.0f);
    nvgTextBox(ctx, anchor.x() - half, anchor.y(), breakWidth, text.c_str(), nullptr);
}

}  // namespace panelkit
