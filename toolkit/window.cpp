/*
 * Implements the on-screen window: a widget that claims every mouse click and scroll it receives,
 * moves when dragged by its header, and paints its body, shadow and title with NanoVG. Drawing
 * saves the NanoVG state, paints the body, then the shadow, then the header and title. It restores
 * that state before the base widget draws the children, so header scissor and font settings stay
 * out of child drawing. center() lays the window out from the root screen's context when it has no
 * size yet, then positions it.
 */
#include "toolkit/window.h"

#include "toolkit/screen.h"

namespace panelkit {

Window::Window(Widget* parent, const std::string& title) : Widget(parent), mTitle(title) {}

Window::~Window() = default;

// The base class routes the click to children, but its result is dropped and the event is always
// reported as handled.
bool Window::mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) {
    Widget::mouseButtonEvent(p, button, down, modifiers);
    return true;
}

bool Window::scrollEvent(const Vector2i& p, const Vector2f& amount) {
    Widget::scrollEvent(p, amount);
    return true;
}

bool Window::mouseDragEvent(const Vector2i& p, const Vector2i& rel, int, int) {
    // The pointer's height within the window before this motion decides.
    if (mMovable && p.y() - mPosition.y() - rel.y() < mTheme->windowHeaderHeight) {
        // Example: window top at y=100, header 30, pointer now at y=135 after rel.y=10, so
        // 135-100-10=25 < 30 and the window moves by rel.
        mPosition += rel;
        return true;
    }
    return false;
}

// The box gradient fades from the window's rectangle outward over ds*2 pixels. The path is the
// window grown by ds on every side, with the rounded window cut out as a hole, so only the
// surrounding band is shaded. For example, ds=10 on a 200x100 window gives a 220x120 path starting
// at (x-10, y-10).
void Window::drawDropShadow(NVGcontext* ctx) {
    const float x = mPosition.x(), y = mPosition.y(), w = mSize.x(), h = mSize.y();
    const int cr = mTheme->windowCornerRadius;
    const int ds = mTheme->windowDropShadowSize;
    NVGpaint shadow =
        nvgBoxGradient(ctx, x, y, w, h, cr * 2, ds * 2, mTheme->dropShadow, mTheme->transparent);
    nvgBeginPath(ctx);
    nvgRect(ctx, x - ds, y - ds, w + 2 * ds, h + 2 * ds);
    nvgRoundedRect(ctx, x, y, w, h, cr);
    nvgPathWinding(ctx, NVG_HOLE);
    nvgFillPaint(ctx, shadow);
    nvgFill(ctx);
}

void Window::draw(NVGcontext* ctx) {
    const int x = mPosition.x(), y = mPosition.y(), w = mSize.x(), h = mSize.y();
    const int cr = mTheme->windowCornerRadius;
    const int hh = mTheme->windowHeaderHeight;
    const float s = mTheme->scaleFactor;

    nvgSave(ctx);
    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, x, y, w, h, cr);
    // The body colour follows mMouseFocus, while the title colour below follows mFocused.
    nvgFillColor(ctx, mMouseFocus ? mTheme->windowFillFocused : mTheme->windowFillUnfocused);
    nvgFill(ctx);

    drawDropShadow(ctx);

    if (!mTitle.empty()) {
        NVGpaint header = nvgLinearGradient(ctx, x, y, x, y + hh, mTheme->windowHeaderGradientTop,
                                            mTheme->windowHeaderGradientBottom);
        nvgBeginPath(ctx);
        nvgRoundedRect(ctx, x, y, w, hh, cr);
        nvgFillPaint(ctx, header);
        nvgFill(ctx);

        nvgBeginPath(ctx);
        nvgRoundedRect(ctx, x, y, w, hh, cr);
        nvgStrokeColor(ctx, mTheme->windowHeaderSeparatorTop);
        // A scissor only half a pixel tall keeps just the top edge of the header outline, giving a
        // single highlight line.
        nvgScissor(ctx, x, y, w, 0.5f);
        nvgStroke(ctx);
        nvgResetScissor(ctx);

        nvgBeginPath(ctx);
        nvgMoveTo(ctx, x + 0.5f, y + hh - 1.5f);
        nvgLineTo(ctx, x + w - 0.5f, y + hh - 1.5f);
        nvgStrokeColor(ctx, mTheme->windowHeaderSeparatorBottom);
        nvgStroke(ctx);

        nvgFontSize(ctx, 18.0f * s);
        nvgFontFace(ctx, "sans-bold");
        nvgTextAlign(ctx, NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
        // The title is drawn twice: first blurred in the shadow colour, then sharp and one pixel
        // higher on top of it.
        nvgFontBlur(ctx, 2);
        nvgFillColor(ctx, mTheme->dropShadow);
        nvgText(ctx, x + w / 2, y + hh / 2, mTitle.c_str(), nullptr);

        nvgFontBlur(ctx, 0);
        nvgFillColor(ctx, mFocused ? mTheme->windowTitleFocused : mTheme->windowTitleUnfocused);
        nvgText(ctx, x + w / 2, y + hh / 2 - 1, mTitle.c_str(), nullptr);
    }
    nvgRestore(ctx);
    Widget::draw(ctx);
}

// Does nothing in Window; being virtual, subclasses can supply their own placement.
void Window::refreshRelativePlacement() {}

void Window::center() {
    Widget* top = root();
    ScreenX* screen = dynamic_cast<ScreenX*>(top);
    // A window with no size yet is measured and laid out first; the context is null when the root
    // is not a ScreenX.
    if (mSize == Vector2i::Zero()) {
        NVGcontext* ctx = screen ? screen->nvgContext() : nullptr;
        mSize = preferredSize(ctx);
        performLayout(ctx);
    }
    // Example: a root of 800x600 and a window of 200x100 give position (300, 250).
    mPosition = (top->size() - mSize) / 2;
}

}  // namespace panelkit
