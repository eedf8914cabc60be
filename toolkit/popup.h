#pragma once

#include "toolkit/window.h"

namespace panelkit {

class PopupButton;

// A window without a header that belongs to another window and sits next to it; it is a child
// of the screen, not of its window.
class Popup : public Window {
public:
    Popup(Widget* parent, Window* parentWindow);
    ~Popup() override;

    void performLayout(NVGcontext* ctx) override;
    void outsideClick(Widget* clicked) override;
    void draw(NVGcontext* ctx) override;
    void refreshRelativePlacement() override;

    Window* parentWindow() const { return mParentWindow; }
    void setParentWindow(Window* window) { mParentWindow = window; }
    PopupButton* anchorButton() const { return mAnchorButton; }
    void setAnchorButton(PopupButton* button) { mAnchorButton = button; }
    const Vector2i& anchorPos() const { return mAnchorPos; }
    void setAnchorPos(const Vector2i& anchorPos) { mAnchorPos = anchorPos; }
    int anchorHeight() const { return mAnchorHeight; }
    void setAnchorHeight(int anchorHeight) { mAnchorHeight = anchorHeight; }
    int outsideClickCount() const { return mOutsideClickCount; }
    void setOutsideClickCount(int count) { mOutsideClickCount = count; }
    bool fixedPlacement() const { return mFixedPlacement; }
    void setFixedPlacement(bool fixedPlacement) { mFixedPlacement = fixedPlacement; }

private:
    Window* mParentWindow;
    PopupButton* mAnchorButton = nullptr;
    Vector2i mAnchorPos = Vector2i::Zero();
    int mAnchorHeight = 30;
    int mOutsideClickCount = 0;
    bool mFixedPlacement = false;
};

}  // namespace panelkit
