/*
 * Tests a horizontal slider, 200 x 12 at (20, 40), inside a window at the origin. Pointer x
 * positions set its value, and three callbacks log to one list: the value callback, the one given
 * the sender, and the final callback on release. Further cases check disabled and zero-width
 * sliders, setValue without callbacks, knob drawing, the highlight band and the fixed preferred
 * size.
 */
#include "toolkit/slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "toolkit/window.h"
#include "toolkit_fixture.h"

using namespace panelkit;
using namespace panelkit_test;

namespace {

class SliderTest : public ScreenTest {
protected:
    SliderTest() {
        window = new Window(screen, "");
        window->setSize(400, 400);
        slider = new Slider(window);
        slider->setPosition(20, 40);
        slider->setSize(200, 12);
        slider->setCallback([this](float v) { events.push_back("callback " + text(v)); });
        slider->setSenderCallback([this](Slider* sender, float v) {
            events.push_back((sender == slider ? "sender " : "other ") + text(v));
        });
        slider->setFinalCallback([this](float v) { events.push_back("final " + text(v)); });
    }

    // The value is scaled by 100 and truncated, so 0.75 logs as "75".
    static std::string text(float v) { return std::to_string(static_cast<int>(v * 100)); }

    Window* window;
    Slider* slider;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(SliderTest, PressSetsTheValueAndReleaseAddsTheFinalCallback) {
    // x = 170 is 150 past the left edge at 20, over a width of 200, giving 0.75.
    EXPECT_TRUE(slider->mouseButtonEvent(Vector2i(170, 45), 0, true, 0));
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    EXPECT_EQ(events, (std::vector<std::string>{"callback 75", "sender 75"}));
    events.clear();
    EXPECT_TRUE(slider->mouseButtonEvent(Vector2i(170, 45), 0, false, 0));
    // A release reports the value again through both callbacks, then runs the final callback.
    EXPECT_EQ(events, (std::vector<std::string>{"callback 75", "sender 75", "final 75"}));
}

TEST_F(SliderTest, PointerPositionsMapToClampedValues) {
    struct Case {
        int x;
        float value;
    };
    // The value is (x - 20) / 200 clamped to [0, 1]. For example 70 gives 50 / 200 = 0.25, while
    // -500 and 900 clamp to 0 and 1.
    const Case cases[] = {{20, 0.0f},   {70, 0.25f}, {120, 0.5f}, {220, 1.0f},
                          {-500, 0.0f}, {0, 0.0f},   {221, 1.0f}, {900, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_TRUE(slider->mouseDragEvent(Vector2i(c.x, 0), Vector2i(1, 0), 1, 0));
        EXPECT_FLOAT_EQ(slider->value(), c.value);
    }
}

TEST_F(SliderTest, DragsThroughTheScreenFollowThePointer) {
    // Moving with the button held keeps updating the value after the pointer leaves the slider on
    // either side.
    press(120, 45);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    move(500, 45);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    move(-20, 45);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    release(-20, 45);
    EXPECT_EQ(events.back(), "final 0");
}

TEST_F(SliderTest, ADisabledSliderConsumesNothing) {
    slider->setValue(0.3f);
    slider->setEnabled(false);
    // When disabled, every handler returns false and the value and callbacks are left untouched.
    EXPECT_FALSE(slider->mouseButtonEvent(Vector2i(170, 45), 0, true, 0));
    EXPECT_FALSE(slider->mouseDragEvent(Vector2i(30, 45), Vector2i(1, 0), 1, 0));
    EXPECT_FALSE(slider->mouseButtonEvent(Vector2i(170, 45), 0, false, 0));
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    EXPECT_TRUE(events.empty());
}

TEST_F(SliderTest, WithoutAWidthTheValueStaysAndIsNeverNaN) {
    // With zero or negative width the events are still consumed, but the value and callbacks are
    // left alone.
    for (int width : {0, -10}) {
        SCOPED_TRACE(width);
        slider->setValue(0.4f);
        slider->setSize(width, 12);
        events.clear();
        EXPECT_TRUE(slider->mouseButtonEvent(Vector2i(20, 45), 0, true, 0));
        EXPECT_TRUE(slider->mouseDragEvent(Vector2i(25, 45), Vector2i(5, 0), 1, 0));
        EXPECT_FLOAT_EQ(slider->value(), 0.4f);
        EXPECT_TRUE(events.empty());
    }
    // setValue turns NaN into 0.
    slider->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slider->value(), 0.0f);
}

TEST_F(SliderTest, SettingTheValueMovesTheKnobWithoutCallbacks) {
    slider->setValue(0.5f);
    EXPECT_TRUE(events.empty());
    slider->setValue(1.5f);  // not clamped
    EXPECT_FLOAT_EQ(slider->value(), 1.5f);
    slider->setValue(0.5f);
    const auto circles = callsNamed(frame(), "nvgCircle");
    ASSERT_EQ(circles.size(), 3u);
    // kr = 6: the knob centre is x + kr + (w - 2 kr) * 0.5, cy + 0.5.
    for (const auto& circle : circles) {
        // The knob centre is 20 + 6 + 188 * 0.5 = 120 across and 40 + 6 + 0.5 = 46.5 down.
        EXPECT_FLOAT_EQ(circle.args[0], 120.0f);
        EXPECT_FLOAT_EQ(circle.args[1], 46.5f);
    }
    EXPECT_FLOAT_EQ(circles[1].args[2], 6.0f);
    EXPECT_FLOAT_EQ(circles[2].args[2], 3.0f);
}

TEST_F(SliderTest, TheRedBandShowsOnlyForADifferingRange) {
    auto bands = [this] {
        std::vector<NVGrecordedCall> out;
        for (const auto& call : callsNamed(frame(), "nvgRoundedRect"))
            if (call.args[1] == 44.0f && call.args[0] != 20.0f) out.push_back(call);
        return out;
    };
    EXPECT_TRUE(bands().empty());
    slider->setHighlightedRange({0.25f, 0.5f});
    const auto found = bands();
    ASSERT_EQ(found.size(), 1u);
    // The range 0.25 to 0.5 of the 200 width starts at 20 + 50 = 70 and is 50 wide.
    EXPECT_EQ(found[0].args, (std::vector<float>{70, 44, 50, 6, 2}));
}

TEST_F(SliderTest, PreferredSizeIsFixed) {
    // The preferred size stays 70 x 12 whatever size is set.
    EXPECT_EQ(slider->preferredSize(ctx()), Vector2i(70, 12));
    slider->setSize(500, 80);
    EXPECT_EQ(slider->preferredSize(ctx()), Vector2i(70, 12));
}
