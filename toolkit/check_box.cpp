/*
 * Implements the check box. preferredSize measures the caption, and mouseButtonEvent turns a left
 * press followed by a left release over the square into a toggle of mChecked. draw paints the
 * caption, the square and, when checked, a tick glyph from the icons font.
 */
#include "toolkit/check_box.h"

#include "toolkit/utf8.h"

namespace panelkit {

CheckBox::CheckBox(Widget* parent, const std::string& caption,
                   const std::function<void(bool)>& callback)
    : Widget(parent), mCaption(caption), mCallback(callback) {}

CheckBox::~CheckBox() = default;

Vector2i CheckBox::preferredSize(NVGcontext* ctx) const {
    // A fixed size set on the widget overrides measurement.
    if (mFixedSize != Vector2i::Zero()) return mFixedSize;
    const int fs = effectiveFontSize();
    nvgFontSize(ctx, fs);
    nvgFontFace(ctx, "sans");
    const double tw = nvgTextBounds(ctx, 0, 0, mCaption.c_str(), nullptr, nullptr);
    // The width is the caption's advance plus 1.7 font sizes for the square and the gap; with size
    // 16 and a caption 50 wide that is 77 by 16.
    return Vector2i(static_cast<int>(tw + fs * 1.7), fs);
}

bool CheckBox::mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) {
    // The base handler runs for every event, and its result is ignored.
    Widget::mouseButtonEvent(p, button, down, modifiers);
    // A disabled box, or any button but the left, leaves the event unhandled.
    if (!mEnabled || button != 0) return false;
    if (down) {
        mPushed = true;
        return true;
    }
    if (mPushed) {
        // Only the box toggles, not the caption beside it.
        const float boxEnd = static_cast<float>(mPosition.x() + 1 + mSize.y() - 2);
        // A release off the widget, or over the caption, only clears the pushed state.
        if (contains(p) && static_cast<float>(p.x()) < boxEnd) {
            mChecked = !mChecked;
            if (mCallback) mCallback(mChecked);
            // Both callbacks get the new state, the plain one first.
            if (mSenderCallback) mSenderCallback(this, mChecked);
        }
        mPushed = false;
    }
    return true;
}

void CheckBox::draw(NVGcontext* ctx) {
    Widget::draw(ctx);
    const float x = mPosition.x(), y = mPosition.y(), h = mSize.y();
    const int fs = effectiveFontSize();

    nvgFontSize(ctx, fs);
    nvgFontFace(ctx, "sans");
    nvgFillColor(ctx, mEnabled ? mTheme->textColor : mTheme->disabledTextColor);
    nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    // The caption starts 1.2 heights plus 5 pixels right of the left edge, clear of the square.
    nvgText(ctx, x + h * 1.2f + 5, y + h * 0.5f, mCaption.c_str(), nullptr);

    NVGpaint box =
        nvgBoxGradient(ctx, x + 1.5f, y + 1.5f, h - 2.0f, h - 2.0f, 3, 3,
                       nvgRGBA(255, 255, 255, mPushed ? 100 : 32), nvgRGBA(255, 255, 255, 180));
    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, x + 1.0f, y + 1.0f, h - 2.0f, h - 2.0f, 3);
    nvgFillPaint(ctx, box);
    nvgFill(ctx);

    if (mChecked) {
        // The tick is sized from the widget height, not the caption font, and is centred on the
        // square.
        nvgFontSize(ctx, h * 1.8f);
        nvgFontFace(ctx, "icons");
        nvgFillColor(ctx, mEnabled ? mTheme->iconColor : mTheme->disabledTextColor);
        nvgTextAlign(ctx, NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
        nvgText(ctx, x + h * 0.5f + 1, y + h * 0.5f, utf8(0x2713).data(), nullptr);
    }
}

}  // namespace panelkit
