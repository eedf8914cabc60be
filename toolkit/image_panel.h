#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/widget.h"

namespace panelkit {

// A grid of square thumbnails, each image cropped to cover its square, with a hover highlight.
class ImagePanel : public Widget {
public:
    // A drawing-layer image handle and a name that is not drawn.
    using Images = std::vector<std::pair<int, std::string>>;

    explicit ImagePanel(Widget* parent);
    ~ImagePanel() override;

    Vector2i preferredSize(NVGcontext* ctx) const override;
    bool mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) override;
    bool mouseMotionEvent(const Vector2i& p, const Vector2i& rel, int buttons,
                          int modifiers) override;
    void draw(NVGcontext* ctx) override;

    // The image under a point in the parent's space, or -1 for a gap or a point off the images.
    int indexForPosition(const Vector2i& p) const;
    // Columns and rows of the grid at the current width.
    Vector2i gridSize() const;

    const Images& images() const { return mImages; }
    void setImages(const Images& images) { mImages = images; }
    const std::function<void(int)>& callback() const { return mCallback; }
    void setCallback(std::function<void(int)> callback) { mCallback = std::move(callback); }
    int thumbSize() const { return mThumbSize; }
    void setThumbSize(int size) { mThumbSize = size; }
    int spacing() const { return mSpacing; }
    void setSpacing(int spacing) { mSpacing = spacing; }
    int margin() const { return mMargin; }
    void setMargin(int margin) { mMargin = margin; }
    int mouseIndex() const { return mMouseIndex; }
    void setMouseIndex(int index) { mMouseIndex = index; }

private:
    Images mImages;
    std::function<void(int)> mCallback;
    int mThumbSize = 64;
    int mSpacing = 10;
    int mMargin = 10;
    int mMouseIndex = -1;
};

}  // namespace panelkit
