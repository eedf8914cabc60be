/*
 * Implements the text label. With a fixed width the caption wraps within it; otherwise it is drawn
 * as a single line. preferredSize and draw set the same font, size and alignment before measuring
 * or drawing, so their sizes agree. The constructor takes its colour and size from the theme when
 * one exists.
 */
#include "toolkit/label.h"

#include <algorithm>

#include "toolkit/utf8.h"

namespace panelkit {
namespace {

// Where a text box's first row is centred: on the box's middle for one row, while the rows of a
// wrapped text are centred as a block in the box, or start at its top when taller than it.
float firstRowMiddle(NVGcontext* ctx, const std::string& text, float breakWidth, float y, float h) {
    NVGtextRow rows[2];
    // One row, or an empty text, is simply centred vertically.
    if (nvgTextBreakLines(ctx, text.c_str(), nullptr, breakWidth, rows, 2) < 2) return y + h * 0.5f;
    float bounds[4];
    nvgTextBoxBounds(ctx, 0, 0, breakWidth, text.c_str(), nullptr, bounds);
    // The bounds are relative to a middle-aligned origin at 0, so subtracting bounds[1] moves the
    // block's top to the offset. A 60 tall block in a 40 tall box starts at the top.
    return y + std::max(0.0f, (h - (bounds[3] - bounds[1])) * 0.5f) - bounds[1];
}

}  // namespace

Label::Label(Widget* parent, const std::string& caption, const std::string& font)
    : Widget(parent), mCaption(caption), mFont(font) {
    if (mTheme) {
        mColor = mTheme->textColor;
        mFontSize = mTheme->standardFontSize;
    }
}

Label::~Label() = default;

Vector2i Label::preferredSize(NVGcontext* ctx) const {
    if (mCaption.empty()) return Vector2i::Zero();
    nvgFontSize(ctx, effectiveFontSize());
    nvgFontFace(ctx, mFont.c_str());
    nvgTextAlign(ctx, mTextAlign | NVG_ALIGN_MIDDLE);
    if (mFixedSize.x() > 0) {
        float bounds[4];
        // The very wide break width measures the caption as one unwrapped row while still
        // reporting the fixed width.
        const float breakWidth = mMeasureUnwrapped ? 10000.0f : static_cast<float>(mFixedSize.x());
        nvgTextBoxBounds(ctx, 0, 0, breakWidth, mCaption.c_str(), nullptr, bounds);
        return Vector2i(mFixedSize.x(), static_cast<int>(bounds[3] - bounds[1]));
    }
    const float advance = nvgTextBounds(ctx, 0, 0, mCaption.c_str(), nullptr, nullptr);
    // The height is the theme's standard size, not effectiveFontSize.
    return Vector2i(static_cast<int>(advance), mTheme->standardFontSize);
}

void Label::draw(NVGcontext* ctx) {
    Widget::draw(ctx);
    const float x = mPosition.x(), y = mPosition.y(), w = mSize.x(), h = mSize.y();
    // A fully transparent background is skipped.
    if (mBackgroundColor.a > 0) {
        nvgBeginPath(ctx);
        nvgRect(ctx, x, y, w, h);
        nvgFillColor(ctx, mBackgroundColor);
        nvgFill(ctx);
    }
    nvgFontSize(ctx, effectiveFontSize());
    nvgFontFace(ctx, mFont.c_str());
    nvgFillColor(ctx, mColor);
    nvgTextAlign(ctx, mTextAlign | NVG_ALIGN_MIDDLE);
    if (mFixedSize.x() > 0) {
        const float breakWidth = static_cast<float>(mFixedSize.x());
        float bounds[4];
        nvgTextBoxBounds(ctx, x, y + h * 0.5f, breakWidth, mCaption.c_str(), nullptr, bounds);
        std::string text = mCaption;
        // When the wrapped text runs past the right edge, it is replaced by its first five
        // characters from utf8Prefix plus "..."; the length test counts bytes.
        if (bounds[2] > x + w && mCaption.size() > 5) text = utf8Prefix(mCaption, 5) + "...";
        // Drawn at firstRowMiddle, so a text that still wraps is centred as a block.
        nvgTextBox(ctx, x, firstRowMiddle(ctx, text, breakWidth, y, h), breakWidth, text.c_str(),
                   nullptr);
    } else {
        nvgText(ctx, x, y + h * 0.5f, mCaption.c_str(), nullptr);
    }
}

}  // namespace panelkit
