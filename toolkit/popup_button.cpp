/*
 * Builds a toggle button that creates a Popup and shows it only while the button is pushed, then
 * keeps that popup placed next to the button each frame. The constructor gives the popup the
 * button's window as its owner and the button as its anchor. Each draw first updates the popup's
 * visibility from the pushed state, then draws the button. It then reruns layout so the popup
 * follows the button, and finally paints a chevron glyph at the button's right edge.
 */
#include "toolkit/popup_button.h"

#include "toolkit/utf8.h"

namespace panelkit {

PopupButton::PopupButton(Widget* parent, const std::string& caption) : Button(parent, caption, 0) {
    setFlags(Button::ToggleButton | Button::PopupButton);
    Window* parentWindow = nullptr;
    try {
        parentWindow = window();
    } catch (...) {
        // The half-built button must not stay in its parent's list.
        if (mParent) mParent->removeChild(this);
        throw;
    }
    // The popup is created under the window's parent, so it sits beside the window rather than
    // inside it. The window is recorded separately as the popup's owner.
    mPopup = new Popup(parentWindow->parent(), parentWindow);
    mPopup->setSize(320, 250);
    mPopup->setFloating(true);
    mPopup->setAnchorButton(this);
    mPopup->setVisible(false);
}

PopupButton::~PopupButton() = default;

Vector2i PopupButton::preferredSize(NVGcontext* ctx) const {
    // The extra 15 leaves room for the chevron that draw places at the right edge.
    return Button::preferredSize(ctx) + Vector2i(15, 0);
}

void PopupButton::performLayout(NVGcontext* ctx) {
    Widget::performLayout(ctx);
    const Window* parentWindow = window();
    const Vector2i a = absolutePosition();
    switch (mPlacement) {
        case RightOfWindow:
            mPopup->setFixedPlacement(false);
            // The x just clears the window's right edge, and the y is the button's centre measured
            // from the window's top. Example: window at y 100 and button at absolute y 140 with
            // height 30 give an anchor y of 140 - 100 + 15 = 55.
            mPopup->setAnchorPos(Vector2i(parentWindow->width() + 15,
                                          a.y() - parentWindow->position().y() + mSize.y() / 2));
            break;
        case OverButton:
            mPopup->setFixedPlacement(true);
            mPopup->setPosition(a);
            break;
        case AboveButton:
            mPopup->setFixedPlacement(true);
            mPopup->setPosition(a.x(), a.y() - mPopup->height());
            break;
        default:
            break;
    }
}

void PopupButton::draw(NVGcontext* ctx) {
    // A disabled button cannot stay pushed, and a second outside click closes the popup and
    // restarts the count.
    if ((!mEnabled && mPushed) || mPopup->outsideClickCount() > 1) {
        mPushed = false;
        mPopup->setOutsideClickCount(0);
    }
    mPopup->setVisible(mPushed);
    Button::draw(ctx);
    performLayout(ctx);

    if (mChevronIcon == 0) return;
    const auto icon = utf8(mChevronIcon);
    const NVGcolor color = mTextColor.a == 0 ? mTheme->textColor : mTextColor;
    const int size = mButtonFontSize >= 0 ? mButtonFontSize : mTheme->buttonFontSize;
    nvgFontSize(ctx, size * 1.5f);
    nvgFontFace(ctx, "icons");
    nvgFillColor(ctx, mEnabled ? color : mTheme->disabledTextColor.toNvg());
    nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    const float iw = nvgTextBounds(ctx, 0, 0, icon.data(), nullptr, nullptr);
    nvgText(ctx, mPosition.x() + mSize.x() - iw - 8, mPosition.y() + mSize.y() * 0.5f - 1,
            icon.data(), nullptr);
}

}  // namespace panelkit
