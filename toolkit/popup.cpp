/*
 * Implements a window placed relative to an anchor in a parent window. Each draw first re-derives
 * the position as the parent window's position plus the anchor offset, raised by the anchor
 * height, and hides the popup while the parent is not visible. A popup with fixed placement or no
 * parent window keeps its own position. Clicks outside the popup, other than on the anchor button,
 * are counted.
 */
#include "toolkit/popup.h"

#include "toolkit/popup_button.h"

namespace panelkit {

Popup::Popup(Widget* parent, Window* parentWindow)
    : Window(parent, ""), mParentWindow(parentWindow) {}

Popup::~Popup() = default;

void Popup::performLayout(NVGcontext* ctx) {
    // With no layout, a single child fills the whole popup.
    if (!mLayout && mChildren.size() == 1) {
        mChildren[0]->setPosition(0, 0);
        mChildren[0]->setSize(mSize);
        mChildren[0]->performLayout(ctx);
    } else {
        Widget::performLayout(ctx);
    }
}

void Popup::outsideClick(Widget* clicked) {
    if (clicked != static_cast<Widget*>(mAnchorButton)) ++mOutsideClickCount;
}

void Popup::refreshRelativePlacement() {
    if (mFixedPlacement || mParentWindow == nullptr) return;
    mParentWindow->refreshRelativePlacement();
    mVisible = mVisible && mParentWindow->visibleRecursive();
    mPosition = mParentWindow->position() + mAnchorPos - Vector2i(0, mAnchorHeight);
}

void Popup::draw(NVGcontext* ctx) {
    refreshRelativePlacement();
    if (!mVisible) return;
    drawDropShadow(ctx);
    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, mPosition.x(), mPosition.y(), mSize.x(), mSize.y(),
                   mTheme->windowCornerRadius);
    nvgFillColor(ctx, mTheme->windowPopup);
    nvgFill(ctx);
    Widget::draw(ctx);
}

}  // namespace panelkit
