#pragma once

#include <functional>

#include "toolkit/color.h"
#include "toolkit/widget.h"

namespace panelkit {

// A ring of hues around a triangle whose corners are the pure hue, white and black.
class ColorWheel : public Widget {
public:
    enum Region { NoRegion = 0, TriangleRegion = 1, RingRegion = 2, BothRegions = 3 };

    ColorWheel(Widget* parent, const Color& color = Color(1.0f, 0.0f, 0.0f, 1.0f));
    ~ColorWheel() override;

    Vector2i preferredSize(NVGcontext* ctx) const override;
    bool mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) override;
    bool mouseDragEvent(const Vector2i& p, const Vector2i& rel, int buttons,
                        int modifiers) override;
    void draw(NVGcontext* ctx) override;

    // Red, green and blue from the hue and the weights; alpha is always 1.
    Color color() const;
    // Sets the hue and the weights; runs no callback.
    void setColor(const Color& color);

    // The fully saturated colour of a hue in turns; a non-finite hue counts as 0.
    static Eigen::Vector3f hueToRgb(float hue);

    float hue() const { return mHue; }
    void setHue(float hue) { mHue = hue; }
    float white() const { return mWhite; }
    void setWhite(float white) { mWhite = white; }
    float black() const { return mBlack; }
    void setBlack(float black) { mBlack = black; }
    Region dragRegion() const { return mDragRegion; }
    void setDragRegion(Region region) { mDragRegion = region; }
    const std::function<void(const Color&)>& callback() const { return mCallback; }
    void setCallback(std::function<void(const Color&)> callback) {
        mCallback = std::move(callback);
    }

private:
    // Picks the hue or the weights at a point in the parent's space, within the allowed regions.
    Region pickAt(const Vector2i& p, Region allowed);

    float mHue = 0.0f;
    float mWhite = 0.0f;
    float mBlack = 0.0f;
    Region mDragRegion = NoRegion;
    std::function<void(const Color&)> mCallback;
};

}  // namespace panelkit
