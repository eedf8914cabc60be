#pragma once

#include <string>

#include "toolkit/color.h"
#include "toolkit/widget.h"

namespace panelkit {

// A line, or a word-wrapped block when it has a fixed width, of text in one face and colour.
class Label : public Widget {
public:
    Label(Widget* parent, const std::string& caption, const std::string& font = "sans");
    ~Label() override;

    Vector2i preferredSize(NVGcontext* ctx) const override;
    void draw(NVGcontext* ctx) override;

    const std::string& caption() const { return mCaption; }
    void setCaption(const std::string& caption) { mCaption = caption; }
    const std::string& font() const { return mFont; }
    void setFont(const std::string& font) { mFont = font; }
    const Color& color() const { return mColor; }
    void setColor(const Color& color) { mColor = color; }
    const Color& backgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(const Color& color) { mBackgroundColor = color; }
    bool measureUnwrapped() const { return mMeasureUnwrapped; }
    void setMeasureUnwrapped(bool unwrapped) { mMeasureUnwrapped = unwrapped; }
    // Horizontal alignment bits: 1 left, 2 centre, 4 right; always vertically middle.
    int textAlign() const { return mTextAlign; }
    void setTextAlign(int align) { mTextAlign = align; }

private:
    std::string mCaption;
    std::string mFont;
    Color mColor;
    Color mBackgroundColor;
    bool mMeasureUnwrapped = false;
    int mTextAlign = NVG_ALIGN_LEFT;
};

}  // namespace panelkit
