/*
 * Implements a push button that shows a caption, optionally with a font-glyph or image icon, and
 * can act as a normal, toggle, radio or popup button. An icon value of 1024 or more is drawn as a
 * glyph from the "icons" font through utf8. Values from 1 to 1023 are image handles, and anything
 * else means no icon. mouseButtonEvent updates the pushed state and fires the callbacks, and draw
 * reflects that state and the hover focus in its gradient colours.
 */
#include "toolkit/button.h"

#include "toolkit/utf8.h"

namespace panelkit {

Button::Button(Widget* parent, const std::string& caption, int icon)
    : Widget(parent), mCaption(caption), mIcon(icon) {}

Button::~Button() = default;

// A button font size of -1 means unset and falls back to the theme's.
int Button::captionFontSize() const {
    return mButtonFontSize == -1 ? mTheme->buttonFontSize : mButtonFontSize;
}

// Both outputs are zeroed first, so callers read 0 when there is no image. Only handles from 1 to
// 1023 are queried, and a zero height counts as failure, which keeps callers from dividing by it.
bool Button::imageIconSize(NVGcontext* ctx, int* width, int* height) const {
    *width = 0;
    *height = 0;
    if (mIcon <= 0 || mIcon >= 1024) return false;
    nvgImageSize(ctx, mIcon, width, height);
    return *height > 0;
}

// Width is the caption width plus the icon width plus 20 of padding, and height is the caption
// size plus 10. The caption itself is measured at the theme's button size.
Vector2i Button::preferredSize(NVGcontext* ctx) const {
    nvgFontSize(ctx, mTheme->buttonFontSize);
    nvgFontFace(ctx, "sans");
    const float tw = nvgTextBounds(ctx, 0, 0, mCaption.c_str(), nullptr, nullptr);
    const int fs = captionFontSize();
    float iw = 0.0f;
    int imageWidth = 0, imageHeight = 0;
    if (mIcon >= 1024) {
        nvgFontFace(ctx, "icons");
        nvgFontSize(ctx, fs * 1.5f);
        // A glyph icon is measured at 1.5 times the caption size, plus 15% of the current height
        // as a gap.
        iw = nvgTextBounds(ctx, 0, 0, utf8(mIcon).data(), nullptr, nullptr) + mSize.y() * 0.15f;
    } else if (imageIconSize(ctx, &imageWidth, &imageHeight)) {
        // An image keeps its aspect ratio at 0.9 of the caption size. For example, a 32x16 image
        // with size 20 is 18 * 32/16 = 36 wide.
        iw = fs * 0.9f * imageWidth / imageHeight;
    }
    return Vector2i(static_cast<int>(iw + tw) + 20, fs + 10);
}

// The base class sees the event first. After that, only the left button on an enabled button is
// handled, and every such event is reported as consumed.
bool Button::mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) {
    Widget::mouseButtonEvent(p, button, down, modifiers);
    if (button != 0 || !mEnabled) return false;

    const bool wasPushed = mPushed;
    if (down) {
        // A radio press unpushes the other radio buttons in the explicit group if one is set,
        // otherwise among the parent's children.
        if (mFlags & RadioButton) {
            if (mButtonGroup.empty()) {
                for (Widget* sibling : mParent->children()) {
                    Button* other = dynamic_cast<Button*>(sibling);
                    if (other && other != this && (other->flags() & RadioButton))
                        other->mPushed = false;
                }
            } else {
                for (Button* other : mButtonGroup)
                    if (other != this && (other->flags() & RadioButton)) other->mPushed = false;
            }
        }
        // At most this one popup button among its siblings stays pushed.
        if (mFlags & PopupButton) {
            for (Widget* sibling : mParent->children()) {
                Button* other = dynamic_cast<Button*>(sibling);
                if (other && other != this && (other->flags() & PopupButton))
                    other->mPushed = false;
            }
        }
        // A toggle button flips on each press; any other button is simply pushed.
        mPushed = (mFlags & ToggleButton) ? !mPushed : true;
    } else if (mPushed) {
        // The click callbacks fire only if the release is still inside the button, so dragging off
        // before release cancels the click.
        if (contains(p)) {
            if (mCallback) mCallback();
            if (mSenderCallback) mSenderCallback(this);
        }
        // A button without the NormalButton flag keeps its pushed state after release.
        if (mFlags & NormalButton) mPushed = false;
    }
    // The change callback runs only when this event actually changed the pushed state.
    if (wasPushed != mPushed && mChangeCallback) mChangeCallback(mPushed);
    return true;
}

void Button::draw(NVGcontext* ctx) {
    Widget::draw(ctx);

    const float x = mPosition.x(), y = mPosition.y(), w = mSize.x(), h = mSize.y();
    const int r = mTheme->buttonCornerRadius;

    // Pushed wins over hover, and a disabled button never shows the hover colours.
    NVGcolor gradTop = mTheme->buttonGradientTopUnfocused;
    NVGcolor gradBottom = mTheme->buttonGradientBottomUnfocused;
    if (mPushed) {
        gradTop = mTheme->buttonGradientTopPushed;
        gradBottom = mTheme->buttonGradientBottomPushed;
    } else if (mMouseFocus && mEnabled) {
        gradTop = mTheme->buttonGradientTopFocused;
        gradBottom = mTheme->buttonGradientBottomFocused;
    }

    const std::string* text = &mCaption;
    const size_t length = mCaption.size();
    // A caption longer than the limit is cut to limit - 2 bytes on a code point boundary, with
    // ".." appended. A limit of 8 on a 12-byte caption keeps 6 bytes and shows 8. The result is
    // kept in a member so that text can point at it.
    if (mMaxCaptionLength >= 1 && length > static_cast<size_t>(mMaxCaptionLength) && length >= 3) {
        const size_t keep = mMaxCaptionLength > 2 ? mMaxCaptionLength - 2 : 0;
        mDisplayCaption = utf8Prefix(mCaption, keep) + "..";
        text = &mDisplayCaption;
    }

    nvgBeginPath(ctx);
    // This inset path is filled twice: first with the background colour, then with the gradient.
    nvgRoundedRect(ctx, x + 1, y + 1, w - 2, h - 2, r - 1);

    if (mDrawBackground) {
        // The background colour is painted opaque, and its alpha instead sets the gradient's
        // opacity over it. Alpha 0.75 leaves the gradient at 0.25, or 0.625 when the button is
        // disabled, while a pushed button uses 0.8.
        if (mBackgroundColor.a != 0) {
            nvgFillColor(
                ctx, nvgRGBAf(mBackgroundColor.r, mBackgroundColor.g, mBackgroundColor.b, 1.0f));
            nvgFill(ctx);
            if (mPushed) {
                gradTop.a = gradBottom.a = 0.8f;
            } else {
                double v = 1.0 - mBackgroundColor.a;
                if (!mEnabled) v = v * 0.5 + 0.5;
                gradTop.a = gradBottom.a = static_cast<float>(v);
            }
        }
        NVGpaint body = nvgLinearGradient(ctx, x, y, x, y + h, gradTop, gradBottom);
        nvgFillPaint(ctx, body);
        nvgFill(ctx);

        nvgBeginPath(ctx);
        // The light border starts one pixel lower when the button is not pushed, which gives a
        // bevel under the dark border drawn next.
        nvgRoundedRect(ctx, x + 0.5f, y + (mPushed ? 0.5f : 1.5f), w - 1, h - 1 - (mPushed ? 0 : 1),
                       r);
        nvgStrokeColor(ctx, mTheme->borderLight);
        nvgStroke(ctx);

        nvgBeginPath(ctx);
        nvgRoundedRect(ctx, x + 0.5f, y + 0.5f, w - 1, h - 2, r);
        nvgStrokeColor(ctx, mTheme->borderDark);
        nvgStroke(ctx);
    }

    const int fs = captionFontSize();
    nvgFontSize(ctx, fs);
    nvgFontFace(ctx, "sans");
    const float tw = nvgTextBounds(ctx, 0, 0, text->c_str(), nullptr, nullptr);

    const Vector2f center(x + w * 0.5f, y + h * 0.5f);
    // The text starts half its width left of the centre, one pixel above the middle.
    Vector2f textPos(center.x() - tw * 0.5f, center.y() - 1);
    // A fully transparent text colour means the theme colour is used; disabled overrides both.
    NVGcolor textColor = mTextColor.a == 0 ? mTheme->textColor : mTextColor;
    if (!mEnabled) textColor = mTheme->disabledTextColor;

    int imageWidth = 0, imageHeight = 0;
    const bool fontIcon = mIcon >= 1024;
    // imageIconSize is called only when the icon is not a glyph, so the image sizes stay zero
    // otherwise.
    const bool imageIcon = !fontIcon && imageIconSize(ctx, &imageWidth, &imageHeight);
    if (fontIcon || imageIcon) {
        const auto iconText = utf8(mIcon);
        float ih = fs;
        float iw;
        if (fontIcon) {
            ih *= 1.5f;
            nvgFontSize(ctx, ih);
            nvgFontFace(ctx, "icons");
            iw = nvgTextBounds(ctx, 0, 0, iconText.data(), nullptr, nullptr);
        } else {
            ih *= 0.9f;
            iw = ih * imageWidth / imageHeight;
        }
        // The gap after the icon is added only when there is a caption to separate it from.
        if (!mCaption.empty()) iw += h * 0.15f;
        nvgFillColor(ctx, textColor);
        nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
        Vector2f iconPos = center;
        iconPos.y() -= 1;
        switch (mIconPosition) {
            case IconPosition::LeftCentered:
                // The icon and text are centred as one block. With tw 40 and iw 20, the icon moves
                // 30 left of the centre and the text shifts 10 right.
                iconPos.x() -= (tw + iw) * 0.5f;
                textPos.x() += iw * 0.5f;
                break;
            case IconPosition::RightCentered:
                textPos.x() -= iw * 0.5f;
                iconPos.x() += tw * 0.5f;
                break;
            case IconPosition::Left:
                // Left and Right pin the icon 8 pixels inside the edge and leave the text centred.
                iconPos.x() = x + 8;
                break;
            case IconPosition::Right:
                iconPos.x() = x + w - iw - 8;
                break;
        }
        if (fontIcon) {
            nvgText(ctx, iconPos.x(), iconPos.y() + 1, iconText.data(), nullptr);
        } else {
            // The image fills the path left from the body, through a pattern at the icon.
            NVGpaint pattern;
            // An explicit icon size applies its offsets and a disabled alpha of 0.35. Otherwise
            // the fitted size is used, with 0.25.
            if (mIconWidth > 0 && mIconHeight > 0)
                pattern = nvgImagePattern(ctx, iconPos.x() + mIconOffsetX,
                                          iconPos.y() - mIconHeight / 2 + mIconOffsetY, mIconWidth,
                                          mIconHeight, 0, mIcon, mEnabled ? 1.0f : 0.35f);
            else
                pattern = nvgImagePattern(ctx, iconPos.x(), iconPos.y() - ih * 0.5f, iw, ih, 0,
                                          mIcon, mEnabled ? 1.0f : 0.25f);
            nvgFillPaint(ctx, pattern);
            nvgFill(ctx);
        }
    }

    // Font state is set again because the icon branch may have changed the size, face and fill.
    nvgFontSize(ctx, fs);
    nvgFontFace(ctx, "sans");
    nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    nvgFillColor(ctx, mTheme->textColorShadow);
    float bounds[4];
    nvgTextBounds(ctx, textPos.x(), textPos.y(), text->c_str(), nullptr, bounds);
    std::string shown = *text;
    // Bounds are measured at the final position, and bounds[2] is the right edge. If the text runs
    // past the button and has more than 5 bytes, it shows 5 bytes cut on a code point boundary,
    // followed by "...".
    if (bounds[2] > x + w && text->size() > 5) shown = utf8Prefix(*text, 5) + "...";
    // The shadow is drawn first at textPos, then the text one pixel lower in the real colour on
    // top of it.
    nvgText(ctx, textPos.x(), textPos.y(), shown.c_str(), nullptr);
    nvgFillColor(ctx, textColor);
    nvgText(ctx, textPos.x(), textPos.y() + 1, shown.c_str(), nullptr);
}

}  // namespace panelkit
