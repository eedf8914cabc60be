#pragma once

#include <string>

#include "toolkit/button.h"
#include "toolkit/popup.h"

namespace panelkit {

// A toggle button that shows its popup while pushed. The popup lives among the screen's
// children and is deleted with the screen or with the button's window, not with the button.
class PopupButton : public Button {
public:
    enum Placement { RightOfWindow = 0, OverButton = 1, AboveButton = 2 };

    // Throws std::runtime_error when the button is not inside a window.
    PopupButton(Widget* parent, const std::string& caption = "Untitled");
    ~PopupButton() override;

    Vector2i preferredSize(NVGcontext* ctx) const override;
    void performLayout(NVGcontext* ctx) override;
    void draw(NVGcontext* ctx) override;

    Popup* popup() const { return mPopup; }
    int chevronIcon() const { return mChevronIcon; }
    void setChevronIcon(int icon) { mChevronIcon = icon; }
    int placement() const { return mPlacement; }
    void setPlacement(int placement) { mPlacement = placement; }

private:
    Popup* mPopup = nullptr;
    int mChevronIcon = 59234;
    int mPlacement = RightOfWindow;
};

}  // namespace panelkit
