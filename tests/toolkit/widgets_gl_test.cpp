#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/vg/nanovg_layer.h"
#include "support/gl_test_context.h"
#include "toolkit/color_wheel.h"
#include "toolkit/image_panel.h"
#include "toolkit/screen.h"
#include "toolkit/slider.h"
#include "toolkit/window.h"

using namespace panelkit;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Pixel {
    int r, g, b;
};

// An untitled window at the origin drawn through the real layer; the frame is shifted 2 pixels
// up and left, so a widget point (x, y) shows at (x - 2, y - 2).
class WidgetPixelTest : public ::testing::Test {
protected:
    WidgetPixelTest() : gl(kWidth, kHeight) {
        if (!gl.ok()) return;
        ctx = nvgCreateGL3(NVG_ANTIALIAS);
        if (ctx == nullptr) return;
        screen = new ScreenX();
        screen->initialize(ctx);
        window = new Window(screen, "");
        window->setSize(kWidth, kHeight);
        screen->setSize(kWidth, kHeight);
    }
    ~WidgetPixelTest() override {
        delete screen;
        if (ctx) nvgDeleteGL3(ctx);
    }

    void drawFrame() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        screen->drawWidgets(kWidth, kHeight);
        pixels.assign(kWidth * kHeight * 4, 0);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    Pixel at(int x, int y) const {
        x -= 2;
        y -= 2;
        const unsigned char* p = &pixels[((kHeight - 1 - y) * kWidth + x) * 4];
        return Pixel{p[0], p[1], p[2]};
    }
    bool ready() const { return gl.ok() && ctx != nullptr; }

    GlTestContext gl;
    NVGcontext* ctx = nullptr;
    ScreenX* screen = nullptr;
    Window* window = nullptr;
    std::vector<unsigned char> pixels;
};

}  // namespace

TEST_F(WidgetPixelTest, ColorWheelRingShowsTheHues) {
    ASSERT_TRUE(ready()) << gl.error();
    ColorWheel* wheel = new ColorWheel(window, Color(0.7f, 0.7f, 0.7f, 1.0f));
    wheel->setPosition(10, 10);
    wheel->setSize(100, 100);
    drawFrame();
    // Centre (60, 60), ring from 33.75 to 45: probe at radius 39 on red, green and blue.
    const Pixel red = at(60 + 39, 60);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 80);
    EXPECT_LT(red.b, 80);
    const Pixel green = at(60 - 20, 60 + 34);  // a third of a turn, y down
    EXPECT_GT(green.g, 200);
    EXPECT_LT(green.r, 80);
    const Pixel blue = at(60 - 20, 60 - 34);
    EXPECT_GT(blue.b, 200);
    EXPECT_LT(blue.g, 80);
    // Near the white corner (below left of the centre at hue 0) and the black corner (above).
    const Pixel white = at(48, 81);
    EXPECT_GT(std::min({white.r, white.g, white.b}), 170);
    const Pixel black = at(48, 39);
    EXPECT_LT(std::max({black.r, black.g, black.b}), 80);
}

TEST_F(WidgetPixelTest, ImagePanelDrawsTheThumbnail) {
    ASSERT_TRUE(ready()) << gl.error();
    std::vector<unsigned char> rgba(16 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = &rgba[(y * 16 + x) * 4];
            p[0] = x < 8 ? 255 : 0;  // left half red, right half blue
            p[2] = x < 8 ? 0 : 255;
            p[3] = 255;
        }
    const int image = nvgCreateImageRGBA(ctx, 16, 8, 0, rgba.data());
    ASSERT_GT(image, 0);
    ImagePanel* panel = new ImagePanel(window);
    panel->setPosition(20, 20);
    panel->setSize(84, 84);
    panel->setImages({{image, "pattern"}});
    panel->setMouseIndex(0);
    drawFrame();
    // The 64-pixel cell at (30, 30) shows the middle square of the 128 x 64 cover: red, then blue.
    const Pixel left = at(30 + 16, 62);
    const Pixel right = at(30 + 48, 62);
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.b, 60);
    EXPECT_GT(right.b, 200);
    EXPECT_LT(right.r, 60);
}

TEST_F(WidgetPixelTest, SliderKnobFollowsTheValue) {
    ASSERT_TRUE(ready()) << gl.error();
    Slider* slider = new Slider(window);
    slider->setPosition(20, 100);
    slider->setSize(200, 20);
    slider->setValue(1.0f);
    drawFrame();
    // kr = 10: the knob's inner disc (150 grey) sits at x + kr + (w - 2 kr) = 210.
    const Pixel knob = at(210, 110);
    EXPECT_GT(knob.r, 120);
    const Pixel start = at(30, 110);
    EXPECT_LT(start.r, knob.r - 40);
}
