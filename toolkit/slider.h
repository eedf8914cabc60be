#pragma once

#include <functional>
#include <utility>

#include "toolkit/widget.h"

namespace panelkit {

// A horizontal value from 0 to 1, set by pressing or dragging anywhere on the widget.
class Slider : public Widget {
public:
    explicit Slider(Widget* parent);
    ~Slider() override;

    Vector2i preferredSize(NVGcontext* ctx) const override;
    bool mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) override;
    bool mouseDragEvent(const Vector2i& p, const Vector2i& rel, int buttons,
                        int modifiers) override;
    void draw(NVGcontext* ctx) override;

    float value() const { return mValue; }
    // Neither clamped nor reported to the callbacks; a NaN becomes 0.
    void setValue(float value);
    const std::function<void(float)>& callback() const { return mCallback; }
    void setCallback(std::function<void(float)> callback) { mCallback = std::move(callback); }
    const std::function<void(float)>& finalCallback() const { return mFinalCallback; }
    void setFinalCallback(std::function<void(float)> callback) {
        mFinalCallback = std::move(callback);
    }
    const std::function<void(Slider*, float)>& senderCallback() const { return mSenderCallback; }
    void setSenderCallback(std::function<void(Slider*, float)> callback) {
        mSenderCallback = std::move(callback);
    }
    const std::pair<float, float>& highlightedRange() const { return mHighlightedRange; }
    void setHighlightedRange(const std::pair<float, float>& range) { mHighlightedRange = range; }

private:
    // Sets the value from the pointer's x; false when the slider is disabled.
    bool valueFromPointer(const Vector2i& p);

    float mValue = 0.0f;
    std::function<void(float)> mCallback;
    std::function<void(float)> mFinalCallback;
    std::function<void(Slider*, float)> mSenderCallback;
    std::pair<float, float> mHighlightedRange{0.0f, 0.0f};
};

}  // namespace panelkit
