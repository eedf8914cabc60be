#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/vg/nanovg_layer.h"
#include "support/gl_test_context.h"
#include "toolkit/button.h"
#include "toolkit/check_box.h"
#include "toolkit/label.h"
#include "toolkit/layout.h"
#include "toolkit/message_dialog.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"

using namespace panelkit;

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;
constexpr int kBackground = 200;

struct Pixel {
    int r, g, b;
};

// Draws a screen with one titled window through the real layer over a grey GL frame.
class ToolkitPixelTest : public ::testing::Test {
protected:
    ToolkitPixelTest() : gl(kWidth, kHeight) {
        if (!gl.ok()) return;
        ctx = nvgCreateGL3(NVG_ANTIALIAS);
        if (ctx == nullptr) return;
        screen = new ScreenX();
        screen->initialize(ctx);
        window = new Window(screen, "Panel");
        window->setPosition(100, 80);
        window->setFixedSize(220, 200);
        window->setLayout(new GroupLayout(15));
        new Label(window, "Options", "sans-bold");
        new CheckBox(window, "Active");
        new Button(window, "Apply");
        screen->setSize(kWidth, kHeight);
        screen->performLayout(ctx);
    }
    ~ToolkitPixelTest() override {
        delete screen;
        if (ctx) nvgDeleteGL3(ctx);
    }

    void drawFrame() {
        glClearColor(kBackground / 255.0f, kBackground / 255.0f, kBackground / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        screen->drawWidgets(kWidth, kHeight);
        pixels.assign(kWidth * kHeight * 4, 0);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // Frame coordinates, y down.
    Pixel at(int x, int y) const {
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

int blendOver(int colour, int alpha, int background) {
    return (colour * alpha + background * (255 - alpha) + 127) / 255;
}

}  // namespace

TEST_F(ToolkitPixelTest, WindowBodyHeaderAndShadow) {
    ASSERT_TRUE(ready()) << gl.error();
    drawFrame();
    // The frame is drawn 2 pixels up and left: the window covers (98, 78) to (318, 278).
    const Pixel body = at(300, 260);
    EXPECT_NEAR(body.r, blendOver(43, 230, kBackground), 2);
    EXPECT_EQ(body.r, body.g);
    EXPECT_EQ(body.g, body.b);

    // Header: a vertical gradient from 74 to 58 over 38 pixels, opaque.
    EXPECT_NEAR(at(104, 80).r, 74, 3);
    EXPECT_NEAR(at(104, 97).r, 66, 3);
    EXPECT_NEAR(at(104, 113).r, 59, 3);

    // Shadow: darker just outside the edge, gone beyond the shadow rectangle.
    const Pixel nearEdge = at(95, 200);
    EXPECT_LT(nearEdge.r, kBackground - 10);
    EXPECT_GT(nearEdge.r, 60);
    EXPECT_LT(at(95, 200).r, at(91, 200).r);
    EXPECT_EQ(at(80, 200).r, kBackground);
    EXPECT_EQ(at(400, 200).r, kBackground);
}

TEST_F(ToolkitPixelTest, FocusedBodyAndTitleText) {
    ASSERT_TRUE(ready()) << gl.error();
    screen->cursorPosCallbackEvent(300, 262);
    screen->mouseButtonCallbackEvent(0, 1, 0);
    screen->mouseButtonCallbackEvent(0, 0, 0);
    drawFrame();
    EXPECT_NEAR(at(300, 260).r, blendOver(45, 230, kBackground), 2);
    // Somewhere across the title's middle row a light glyph pixel shows.
    int brightest = 0;
    for (int x = 170; x < 250; ++x) brightest = std::max(brightest, at(x, 95).r);
    EXPECT_GT(brightest, 150);
}

TEST_F(ToolkitPixelTest, CentredMessageDialog) {
    ASSERT_TRUE(ready()) << gl.error();
    drawFrame();
    MessageDialog* dialog =
        new MessageDialog(screen, MessageDialog::Type::Warning, "Note", "Saved", "OK");
    drawFrame();
    const Vector2i centre = dialog->position() + dialog->size() / 2 - Vector2i(2, 2);
    EXPECT_EQ(dialog->position(), (Vector2i(kWidth, kHeight) - dialog->size()) / 2);
    // Inside the dialog but left of its content: the body fill over the window behind it.
    const Pixel inside = at(dialog->position().x() + 3, centre.y());
    EXPECT_LT(inside.r, 80);
    int brightest = 0;
    for (int x = dialog->position().x(); x < dialog->position().x() + dialog->width(); ++x)
        brightest = std::max(brightest, at(x, centre.y() - 10).r);
    EXPECT_GT(brightest, 150) << "the icon or the message is drawn";
}
