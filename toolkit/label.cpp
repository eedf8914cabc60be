#include "toolkit/label.h"

#include "toolkit/utf8.h"

namespace panelkit {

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
        const float breakWidth = mMeasureUnwrapped ? 10000.0f : static_cast<float>(mFixedSize.x());
        nvgTextBoxBounds(ctx, 0, 0, breakWidth, mCaption.c_str(), nullptr, bounds);
        return Vector2i(mFixedSize.x(), static_cast<int>(bounds[3] - bounds[1]));
    }
    const float advance = nvgTextBounds(ctx, 0, 0, mCaption.c_str(), nullptr, nullptr);
    return Vector2i(static_cast<int>(advance), mTheme->standardFontSize);
}

void Label::draw(NVGcontext* ctx) {
    Widget::draw(ctx);
    const float x = mPosition.x(), y = mPosition.y(), w = mSize.x(), h = mSize.y();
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
        if (bounds[2] > x + w && mCaption.size() > 5) text = utf8Prefix(mCaption, 5) + "...";
        nvgTextBox(ctx, x, y + h * 0.5f, breakWidth, text.c_str(), nullptr);
    } else {
        nvgText(ctx, x, y + h * 0.5f, mCaption.c_str(), nullptr);
    }
}

}  // namespace panelkit
