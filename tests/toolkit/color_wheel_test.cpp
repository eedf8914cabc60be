/*
 * Tests ColorWheel on a 90 x 90 wheel. setColor splits a colour into a hue in turns plus white and
 * black weights, and color rebuilds it. Presses choose a drag region, ring or triangle, from the
 * distance to the centre. Drags keep that region until release. Drags on the ring set the hue from
 * the pointer's angle, and presses or drags in the triangle set the weights. The drawing test
 * checks the ring radii and marker positions from the recorded NanoVG calls.
 */
#include "toolkit/color_wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "toolkit/window.h"
#include "toolkit_fixture.h"

using namespace panelkit;
using namespace panelkit_test;

namespace {

constexpr float kTolerance = 1e-4f;

// A 90 x 90 wheel at the window's origin: ring radii 30 and 40, triangle corners at 24, centre
// (45, 45).
class ColorWheelTest : public ScreenTest {
protected:
    // The 0.7 grey start colour is also the first SetColorFindsHueAndWeights case. callbacks
    // counts only notifications from user input.
    ColorWheelTest() {
        window = new Window(screen, "");
        window->setSize(400, 400);
        wheel = new ColorWheel(window, Color(0.7f, 0.7f, 0.7f, 1.0f));
        wheel->setSize(90, 90);
        wheel->setCallback([this](const Color&) { ++callbacks; });
    }

    // Mouse button 0 press. dragTo moves with no relative motion, button mask 1 and no modifiers.
    bool pressAt(int x, int y) { return wheel->mouseButtonEvent(Vector2i(x, y), 0, true, 0); }
    bool dragTo(int x, int y) {
        return wheel->mouseDragEvent(Vector2i(x, y), Vector2i(0, 0), 1, 0);
    }

    Window* window;
    ColorWheel* wheel;
    int callbacks = 0;
};

void expectColor(const Color& c, float r, float g, float b) {
    EXPECT_NEAR(c.r, r, kTolerance);
    EXPECT_NEAR(c.g, g, kTolerance);
    EXPECT_NEAR(c.b, b, kTolerance);
}

}  // namespace

// In every case, white is the smallest component and black is 1 minus the largest. For (0.2, 0.5,
// 0.8) both are 0.2 and the hue is 7/12. setColor never fires the callback.
TEST_F(ColorWheelTest, SetColorFindsHueAndWeights) {
    struct Case {
        Color color;
        float hue, white, black;
    };
    const Case cases[] = {
        {Color(0.7f, 0.7f, 0.7f, 1), 0.0f, 0.7f, 0.3f},
        {Color(1, 0, 0, 1), 0.0f, 0.0f, 0.0f},
        {Color(0, 0, 1, 1), 2.0f / 3.0f, 0.0f, 0.0f},
        {Color(0, 1, 0, 1), 1.0f / 3.0f, 0.0f, 0.0f},
        {Color(1, 0, 0.5f, 1), 11.0f / 12.0f, 0.0f, 0.0f},
        {Color(0.2f, 0.5f, 0.8f, 1), 7.0f / 12.0f, 0.2f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.color.r << "," << c.color.g << "," << c.color.b);
        callbacks = 0;
        wheel->setColor(c.color);
        EXPECT_NEAR(wheel->hue(), c.hue, kTolerance);
        EXPECT_NEAR(wheel->white(), c.white, kTolerance);
        EXPECT_NEAR(wheel->black(), c.black, kTolerance);
        EXPECT_EQ(callbacks, 0);
    }
}

// Includes pure white and pure black, where the weights fill the whole triangle.
TEST_F(ColorWheelTest, ColorRoundTripsThroughSetColor) {
    const Color colors[] = {
        Color(0.7f, 0.7f, 0.7f, 1), Color(0.2f, 0.5f, 0.9f, 1),  Color(0.9f, 0.3f, 0.1f, 1),
        Color(0.3f, 0.8f, 0.4f, 1), Color(0.05f, 0.0f, 0.1f, 1), Color(1, 1, 1, 1),
        Color(0, 0, 0, 1)};
    for (const Color& c : colors) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        wheel->setColor(c);
        expectColor(wheel->color(), c.r, c.g, c.b);
    }
}

// The hue is in turns and wraps, so -0.25 gives the same colour as 0.75, and 1 gives the same as
// 0. NaN and infinity fall back to red.
TEST_F(ColorWheelTest, HueToRgbWalksTheSixSectors) {
    struct Case {
        float hue, r, g, b;
    };
    const Case cases[] = {
        {0, 1, 0, 0},        {1.0f / 12, 1, 0.5f, 0},  {0.25f, 0.5f, 1, 0},  {0.5f, 0, 1, 1},
        {0.75f, 0.5f, 0, 1}, {11.0f / 12, 1, 0, 0.5f}, {-0.25f, 0.5f, 0, 1}, {1, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hue);
        const Eigen::Vector3f rgb = ColorWheel::hueToRgb(c.hue);
        EXPECT_NEAR(rgb.x(), c.r, kTolerance);
        EXPECT_NEAR(rgb.y(), c.g, kTolerance);
        EXPECT_NEAR(rgb.z(), c.b, kTolerance);
    }
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(ColorWheel::hueToRgb(bad), Eigen::Vector3f(1, 0, 0));
    }
}

// The hue is the pointer's angle around (45, 45) in turns, with y growing downwards. The point
// (70, 70) is 45 degrees down-right, giving 0.125. Releasing clears the drag region.
TEST_F(ColorWheelTest, PressesOnTheRingSetTheHue) {
    struct Case {
        int x, y;
        float hue;
    };
    // Below the centre is a quarter turn (y points down), left half a turn, above -0.25.
    const Case cases[] = {{45, 80, 0.25f},
                          {10, 45, 0.5f},
                          {45, 10, -0.25f},
                          {80, 45, 0.0f},
                          {45 + 25, 45 + 25, 0.125f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        callbacks = 0;
        EXPECT_TRUE(pressAt(c.x, c.y));
        EXPECT_EQ(wheel->dragRegion(), ColorWheel::RingRegion);
        EXPECT_NEAR(wheel->hue(), c.hue, kTolerance);
        EXPECT_EQ(callbacks, 1);
        EXPECT_TRUE(wheel->mouseButtonEvent(Vector2i(c.x, c.y), 0, false, 0));
        EXPECT_EQ(wheel->dragRegion(), ColorWheel::NoRegion);
    }
}

// The centre gives equal weights of 1/3. Near the white corner, one pixel in along a 36-pixel
// median, white is 35/36 and the remaining 1/36 is split equally, so black is 1/72.
TEST_F(ColorWheelTest, PressesInsideTheTriangleSetTheWeights) {
    wheel->setHue(0.0f);
    EXPECT_TRUE(pressAt(45, 45));
    EXPECT_EQ(wheel->dragRegion(), ColorWheel::TriangleRegion);
    EXPECT_NEAR(wheel->white(), 1.0f / 3, kTolerance);
    EXPECT_NEAR(wheel->black(), 1.0f / 3, kTolerance);

    // With hue -1/12 the white corner points straight down, at (45, 69); one pixel inside it
    // along the median of length 36.
    wheel->setHue(-1.0f / 12);
    EXPECT_TRUE(pressAt(45, 68));
    EXPECT_NEAR(wheel->white(), 35.0f / 36, kTolerance);
    EXPECT_NEAR(wheel->black(), 1.0f / 72, kTolerance);
    const Color c = wheel->color();
    EXPECT_GT(std::min({c.r, c.g, c.b}), 0.97f);
}

// At (17, 45) the point is 28 from the centre, inside the ring's inner radius 30 but left of the
// triangle edge at x = -12, so nothing is picked. Mouse button 1 and a disabled wheel are not
// consumed either.
TEST_F(ColorWheelTest, APressInTheGapOrOutsidePicksNothing) {
    wheel->setHue(0.0f);
    // Left of the triangle's left edge (x = -12) but inside the ring's inner radius.
    EXPECT_FALSE(pressAt(45 - 28, 45));
    EXPECT_EQ(wheel->dragRegion(), ColorWheel::NoRegion);
    EXPECT_FALSE(pressAt(1, 1));
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(wheel->mouseButtonEvent(Vector2i(45, 80), 1, true, 0));
    wheel->setEnabled(false);
    EXPECT_FALSE(pressAt(45, 80));
    EXPECT_EQ(callbacks, 0);
}

// A drag that began on the ring stays a ring drag anywhere. At the exact centre the angle is
// undefined, so the hue is kept and the colour stays finite.
TEST_F(ColorWheelTest, RingDragsFollowThePointerAndKeepTheHueAtTheCentre) {
    ASSERT_TRUE(pressAt(10, 45));
    EXPECT_TRUE(dragTo(45, 50));  // inside the triangle, still the hue
    EXPECT_NEAR(wheel->hue(), 0.25f, kTolerance);
    EXPECT_TRUE(dragTo(45, 45));  // the exact centre
    EXPECT_NEAR(wheel->hue(), 0.25f, kTolerance);
    EXPECT_TRUE(std::isfinite(wheel->color().r));
    EXPECT_TRUE(dragTo(45 + 200, 45));
    EXPECT_NEAR(wheel->hue(), 0.0f, kTolerance);
}

// A drag that began in the triangle is refused once it leaves the triangle, and hue and weights
// stay exactly as they were.
TEST_F(ColorWheelTest, TriangleDragsLeavingTheTriangleChangeNothing) {
    wheel->setHue(0.0f);
    ASSERT_TRUE(pressAt(45, 45));
    const float white = wheel->white(), black = wheel->black(), hue = wheel->hue();
    EXPECT_FALSE(dragTo(45, 80));  // onto the ring
    EXPECT_FALSE(dragTo(45 - 28, 45));
    EXPECT_EQ(wheel->white(), white);
    EXPECT_EQ(wheel->black(), black);
    EXPECT_EQ(wheel->hue(), hue);
}

TEST_F(ColorWheelTest, DrawsRingAndMarkersFromTheGeometry) {
    wheel->setColor(Color(1, 0, 0, 1));
    const auto calls = frame();
    const auto arcs = callsNamed(calls, "nvgArc");
    // Twelve arc calls. The first two share the centre (45, 45), with the inner radius 30 and then
    // the outer radius 40.
    ASSERT_EQ(arcs.size(), 12u);
    EXPECT_FLOAT_EQ(arcs[0].args[2], 30.0f);
    EXPECT_FLOAT_EQ(arcs[1].args[2], 40.0f);
    EXPECT_FLOAT_EQ(arcs[0].args[0], 45.0f);
    // The first arc starts at -0.5 / 40 radians, an arc length of half a pixel at the outer
    // radius, before angle 0.
    EXPECT_NEAR(arcs[0].args[3], -0.5f / 40, 1e-6);
    const auto circles = callsNamed(calls, "nvgCircle");
    ASSERT_EQ(circles.size(), 3u);
    // The ring outlines sit half a pixel outside the ring, at 29.5 and 40.5.
    EXPECT_FLOAT_EQ(circles[0].args[2], 29.5f);
    EXPECT_FLOAT_EQ(circles[1].args[2], 40.5f);
    // The selection circle sits on the hue corner, in the rotated frame, radius 2 u (u = 1.5).
    EXPECT_NEAR(circles[2].args[0], 24.0f, kTolerance);
    EXPECT_NEAR(circles[2].args[1], 0.0f, kTolerance);
    EXPECT_FLOAT_EQ(circles[2].args[2], 3.0f);
    // preferredSize is 100 x 100, whatever size was set.
    EXPECT_EQ(wheel->preferredSize(ctx()), Vector2i(100, 100));
}
