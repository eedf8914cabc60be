/*
 * Declares a push button widget that stores a caption, an icon, where the icon sits, a pushed
 * state and a mask of kind flags, plus three callback slots and a group of peer buttons. Only
 * storage and accessors are defined here. Sizing, press handling and drawing are the Widget
 * overrides, and they get their font size and image icon dimensions from the two protected
 * helpers. Each setter only assigns its field, so it triggers no redraw, no callback and no change
 * to the other buttons in the group.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/color.h"
#include "toolkit/widget.h"

namespace panelkit {

// A push button with a caption and an optional icon; also carries the toggle, radio and popup
// behaviours.
class Button : public Widget {
public:
    // Each kind is a separate bit, so kinds can be combined with bitwise OR and stored together in
    // the int mask that flags() returns.
    enum Flags {
        NormalButton = 1 << 0,
        RadioButton = 1 << 1,
        ToggleButton = 1 << 2,
        PopupButton = 1 << 3,
    };

    // The values are fixed at 0 to 3, so code that stores or compares the position as an int keeps
    // working.
    enum class IconPosition { Left = 0, LeftCentered = 1, RightCentered = 2, Right = 3 };

    // icon: 0 none, 1 to 1023 an image handle, 1024 and above a code point of the "icons" font.
    Button(Widget* parent, const std::string& caption = "Untitled", int icon = 0);
    ~Button() override;

    Vector2i preferredSize(NVGcontext* ctx) const override;
    bool mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) override;
    void draw(NVGcontext* ctx) override;

    const std::string& caption() const { return mCaption; }
    void setCaption(const std::string& caption) { mCaption = caption; }
    int icon() const { return mIcon; }
    void setIcon(int icon) { mIcon = icon; }
    IconPosition iconPosition() const { return mIconPosition; }
    void setIconPosition(IconPosition position) { mIconPosition = position; }
    bool pushed() const { return mPushed; }
    // Assigns the state directly; no callback runs, so a programmatic press or release is silent.
    void setPushed(bool pushed) { mPushed = pushed; }
    int flags() const { return mFlags; }
    // Replaces the whole mask; to add a kind, pass flags() | ToggleButton rather than the bit
    // alone.
    void setFlags(int flags) { mFlags = flags; }
    const Color& backgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(const Color& color) { mBackgroundColor = color; }
    const Color& textColor() const { return mTextColor; }
    void setTextColor(const Color& color) { mTextColor = color; }
    const std::function<void()>& callback() const { return mCallback; }
    void setCallback(std::function<void()> callback) { mCallback = std::move(callback); }
    const std::function<void(bool)>& changeCallback() const { return mChangeCallback; }
    void setChangeCallback(std::function<void(bool)> callback) {
        mChangeCallback = std::move(callback);
    }
    const std::function<void(Button*)>& senderCallback() const { return mSenderCallback; }
    void setSenderCallback(std::function<void(Button*)> callback) {
        mSenderCallback = std::move(callback);
    }
    const std::vector<Button*>& buttonGroup() const { return mButtonGroup; }
    // Copies the vector of raw pointers only; the buttons themselves are shared, not copied.
    void setButtonGroup(const std::vector<Button*>& group) { mButtonGroup = group; }
    int buttonFontSize() const { return mButtonFontSize; }
    void setButtonFontSize(int size) { mButtonFontSize = size; }
    int iconWidth() const { return mIconWidth; }
    void setIconWidth(int width) { mIconWidth = width; }
    int iconHeight() const { return mIconHeight; }
    void setIconHeight(int height) { mIconHeight = height; }
    int iconOffsetX() const { return mIconOffsetX; }
    void setIconOffsetX(int offset) { mIconOffsetX = offset; }
    int iconOffsetY() const { return mIconOffsetY; }
    void setIconOffsetY(int offset) { mIconOffsetY = offset; }
    bool drawBackground() const { return mDrawBackground; }
    void setDrawBackground(bool draw) { mDrawBackground = draw; }
    int maxCaptionLength() const { return mMaxCaptionLength; }
    void setMaxCaptionLength(int length) { mMaxCaptionLength = length; }
    const std::string& displayCaption() const { return mDisplayCaption; }
    void setDisplayCaption(const std::string& caption) { mDisplayCaption = caption; }

protected:
    // The caption and icon size in use: buttonFontSize, or the theme's when it is -1.
    int captionFontSize() const;
    // Width and height of an image icon; false when it has none or reports a height of 0.
    bool imageIconSize(NVGcontext* ctx, int* width, int* height) const;

    std::string mCaption;
    // Holds one of the three ranges in the constructor comment: 0, an image handle, or a glyph
    // code point.
    int mIcon;
    IconPosition mIconPosition = IconPosition::LeftCentered;
    bool mPushed = false;
    // A new button is a plain push button until setFlags changes the mask.
    int mFlags = NormalButton;
    Color mBackgroundColor;
    Color mTextColor;
    std::function<void()> mCallback;
    std::function<void(bool)> mChangeCallback;
    std::function<void(Button*)> mSenderCallback;
    std::vector<Button*> mButtonGroup;
    // -1 means captionFontSize falls back to the theme's size.
    int mButtonFontSize = -1;
    int mIconWidth = -1;
    int mIconHeight = -1;
    int mIconOffsetX = 0;
    int mIconOffsetY = 0;
    bool mDrawBackground = true;
    int mMaxCaptionLength = -1;
    // Kept apart from mCaption; setCaption leaves it unchanged.
    std::string mDisplayCaption;
};

}  // namespace panelkit
