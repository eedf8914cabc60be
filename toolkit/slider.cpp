/*
 * Maps the pointer's x across the widget's width to a value between 0 and 1. Each change is
 * reported through the plain and sender callbacks, and the value at button release also goes to
 * the final callback. draw paints a groove, an optional highlighted range and a knob. The knob's
 * centre travels between the two ends, inset by its radius, so it never leaves the widget.
 */
#include "toolkit/slider.h"

#include <algorithm>
#include <cmath>

namespace panelkit {

Slider::Slider(Widget* parent) : Widget(parent) {}

Slider::~Slider() = default;

void Slider::setValue(float value) {
    mValue = std::isnan(value) ? 0.0f : value;
}

Vector2i Slider::preferredSize(NVGcontext*) const {
    return Vector2i(70, 12);
}

bool Slider::valueFromPointer(const Vector2i& p) {
    if (!mEnabled) return false;
    // Without a width there is no position to map the pointer to.
    if (mSize.x() <= 0) return true;
    // Example: position x 10 and width 100 with the pointer at 60 give 0.5. A pointer at 5 gives
    // -0.05, which is clamped to 0.
    float value = static_cast<float>(p.x() - mPosition.x()) / static_cast<float>(mSize.x());
    if (std::isnan(value)) value = 0.0f;
    mValue = std::min(std::max(value, 0.0f), 1.0f);
    if (mCallback) mCallback(mValue);
    if (mSenderCallback) mSenderCallback(this, mValue);
    return true;
}

bool Slider::mouseDragEvent(const Vector2i& p, const Vector2i&, int, int) {
    return valueFromPointer(p);
}

bool Slider::mouseButtonEvent(const Vector2i& p, int, bool down, int) {
    if (!valueFromPointer(p)) return false;
    // Presses and drags report only through the plain and sender callbacks; the release also
    // reports through the final one, with the release position already applied.
    if (!down && mFinalCallback) mFinalCallback(mValue);
    return true;
}

void Slider::draw(NVGcontext* ctx) {
    const float x = mPosition.x(), y = mPosition.y(), w = mSize.x(), h = mSize.y();
    const float cy = y + h * 0.5f;
    // The knob radius is half the height, truncated: a height of 12 gives 6.
    const float kr = static_cast<float>(static_cast<int>(h * 0.5f));
    // Example: x 0, width 70, radius 6 and value 0.5 put the knob's centre at 6 + 58 * 0.5 = 35.
    const float knobX = x + kr + (w - 2 * kr) * mValue;
    const float knobY = cy + 0.5f;

    const NVGpaint groove =
        nvgBoxGradient(ctx, x, cy - 2, w, 6, 3, 3, nvgRGBA(120, 120, 120, mEnabled ? 32 : 10),
                       nvgRGBA(230, 230, 230, mEnabled ? 128 : 210));
    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, x, cy - 2, w, 6, 2);
    nvgFillPaint(ctx, groove);
    nvgFill(ctx);

    const float start = mHighlightedRange.first, end = mHighlightedRange.second;
    // The range is in fractions of the width, and equal ends draw nothing. Example: 0.2 to 0.5 on
    // a width of 100 fills from x + 20 across 30.
    if (!(start == end)) {
        nvgBeginPath(ctx);
        nvgRoundedRect(ctx, x + start * w, cy - 2, (end - start) * w, 6, 2);
        nvgFillColor(ctx, nvgRGBA(255, 80, 80, 70));
        nvgFill(ctx);
    }

    const NVGpaint shadow = nvgRadialGradient(ctx, knobX, knobY, kr - 3, kr + 3,
                                              nvgRGBA(0, 0, 0, 64), mTheme->transparent);
    nvgBeginPath(ctx);
    // The circle is cut out as a hole, so the shadow shows only around the knob. The rectangle
    // reaches 8 below the knob's edge against 5 above it.
    nvgRect(ctx, knobX - kr - 5, knobY - kr - 5, kr * 2 + 10, kr * 2 + 13);
    nvgCircle(ctx, knobX, knobY, kr);
    nvgPathWinding(ctx, NVG_HOLE);
    nvgFillPaint(ctx, shadow);
    nvgFill(ctx);

    const NVGpaint knob =
        nvgLinearGradient(ctx, x, cy - kr, x, cy + kr, mTheme->borderLight, mTheme->borderMedium);
    const NVGpaint knobReverse =
        nvgLinearGradient(ctx, x, cy - kr, x, cy + kr, mTheme->borderMedium, mTheme->borderLight);

    nvgBeginPath(ctx);
    nvgCircle(ctx, knobX, knobY, kr);
    nvgStrokeColor(ctx, mTheme->borderDark);
    nvgFillPaint(ctx, knob);
    nvgStroke(ctx);
    nvgFill(ctx);

    nvgBeginPath(ctx);
    nvgCircle(ctx, knobX, knobY, kr / 2);
    nvgFillColor(ctx, nvgRGBA(150, 150, 150, mEnabled ? 255 : 100));
    nvgStrokePaint(ctx, knobReverse);
    nvgStroke(ctx);
    nvgFill(ctx);
}

}  // namespace panelkit
