/*
 * Implements the combo box, which keeps full and short item texts and rebuilds one Button per item
 * in the popup, each bound to its index. Choosing an item sets the caption, hides the popup and
 * runs the callback. Scrolling steps the selection. Buttons replaced by setItems move to
 * mRetiredButtons and are deleted at the start of the next draw.
 */
#include "toolkit/combo_box.h"

#include "toolkit/layout.h"
#include "toolkit/screen.h"

namespace panelkit {

ComboBox::ComboBox(Widget* parent, const std::vector<std::string>& items)
    : PopupButton(parent, "Untitled") {
    setItems(items, items);
}

ComboBox::~ComboBox() = default;

const std::string& ComboBox::shortCaption(int index) const {
    // Falls back to the full text past the end of the short list; the index itself is not range
    // checked.
    return index < static_cast<int>(mShortItems.size()) ? mShortItems[index] : mItems[index];
}

void ComboBox::setItems(const std::vector<std::string>& items,
                        const std::vector<std::string>& shortItems) {
    // Skips self-assignment, so setItems(items(), shortItems()) does not copy a vector onto
    // itself.
    if (&items != &mItems) mItems = items;
    if (&shortItems != &mShortItems) mShortItems = shortItems;
    // An index out of range resets to 0, including when the list is empty.
    if (mSelectedIndex < 0 || mSelectedIndex >= static_cast<int>(mItems.size())) mSelectedIndex = 0;

    ScreenX* screen = dynamic_cast<ScreenX*>(popup()->root());
    // Each old button leaves the popup and the screen at once, but stays alive in mRetiredButtons,
    // so a callback still running inside one can return.
    for (auto it = mItemButtons.rbegin(); it != mItemButtons.rend(); ++it) {
        Button* button = *it;
        popup()->removeChild(button);
        if (screen) screen->releaseWidget(button);
        mRetiredButtons.emplace_back(button);
    }
    mItemButtons.clear();

    // A fresh layout is installed on every call.
    popup()->setLayout(new GroupLayout(5, 6, 14, 20));
    for (size_t i = 0; i < mItems.size(); ++i) {
        Button* button = new Button(popup(), mItems[i], 0);
        button->setButtonFontSize(static_cast<int>(mTheme->scaleFactor * 17));
        button->setTextColor(mTextColor);
        const int index = static_cast<int>(i);
        // The lambda captures this, so it relies on the combo box outliving its popup buttons.
        button->setCallback([this, index] { chooseItem(index); });
        mItemButtons.push_back(button);
    }
    if (!mShortItems.empty()) setSelectedIndex(mSelectedIndex);
}

void ComboBox::chooseItem(int index) {
    mSelectedIndex = index;
    setCaption(shortCaption(index));
    setPushed(false);
    popup()->setVisible(false);
    if (mComboCallback) mComboCallback(index);
}

void ComboBox::setSelectedIndex(int index) {
    if (mShortItems.empty()) return;
    if (index < 0 || index >= static_cast<int>(mItemButtons.size())) return;
    setCaption(shortCaption(index));
    mSelectedIndex = index;
}

bool ComboBox::scrollEvent(const Vector2i& p, const Vector2f& amount) {
    const int count = static_cast<int>(mItems.size());
    if (amount.y() < 0.0f) {
        // A negative y amount moves to the next item, clamped to the last one. The callback runs
        // even when clamping left the index unchanged.
        setSelectedIndex(std::min(mSelectedIndex + 1, count - 1));
    } else if (amount.y() > 0.0f) {
        setSelectedIndex(std::max(mSelectedIndex - 1, 0));
    } else {
        return Widget::scrollEvent(p, amount);
    }
    if (mComboCallback) mComboCallback(mSelectedIndex);
    return true;
}

void ComboBox::draw(NVGcontext* ctx) {
    // Safe point to delete retired buttons: no item callback is running during draw.
    mRetiredButtons.clear();
    PopupButton::draw(ctx);
}

}  // namespace panelkit
