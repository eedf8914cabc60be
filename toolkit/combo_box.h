#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/popup_button.h"

namespace panelkit {

// A popup button whose popup holds one button per item; choosing one shows it on the box.
class ComboBox : public PopupButton {
public:
    ComboBox(Widget* parent, const std::vector<std::string>& items);
    ~ComboBox() override;

    bool scrollEvent(const Vector2i& p, const Vector2f& amount) override;
    // Deletes the item buttons that a repeated setItems retired, then draws as a popup button.
    void draw(NVGcontext* ctx) override;

    // Replaces the item buttons; the old ones leave the popup at once and are deleted at the
    // next draw, so an item's own callback may call this.
    void setItems(const std::vector<std::string>& items,
                  const std::vector<std::string>& shortItems);
    // Shows the item on the box without running the callback; an index out of range is ignored.
    void setSelectedIndex(int index);

    const std::vector<std::string>& items() const { return mItems; }
    const std::vector<std::string>& shortItems() const { return mShortItems; }
    int selectedIndex() const { return mSelectedIndex; }
    const std::function<void(int)>& callback() const { return mComboCallback; }
    void setCallback(std::function<void(int)> callback) { mComboCallback = std::move(callback); }
    const std::vector<Button*>& itemButtons() const { return mItemButtons; }

private:
    // The caption shown for an item: its short form, or its full text when that is missing.
    const std::string& shortCaption(int index) const;
    void chooseItem(int index);

    std::vector<std::string> mItems;
    std::vector<std::string> mShortItems;
    std::function<void(int)> mComboCallback;
    int mSelectedIndex = 0;
    std::vector<Button*> mItemButtons;
    std::vector<std::unique_ptr<Button>> mRetiredButtons;
};

}  // namespace panelkit
