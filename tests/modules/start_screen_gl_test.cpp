/*
 * Exercises the start screen module against one real GL context that every test in the file
 * shares, checking both read-back pixels and recorded drawing calls. Each test builds a module
 * through the fixture's build helper, which runs init with its console output discarded and then
 * fixes a 4:3 aspect ratio. Frames are then driven through update at a chosen screen size. The
 * first update only tells the screen its size, so tests update twice before checking the centred
 * layout. Pixel tests compare frames drawn with and without the logo handle, and the recording
 * test checks the exact calls of the logo's separate frame.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/start_screen_module.h"
#include "modules/support/frame_capture.h"
#include "platform/vg/nanovg_layer.h"
#include "platform/vg/nanovg_recording.h"
#include "support/gl_test_context.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"

namespace {

// Matches the size the shared GL context is created with, so each frame read covers the whole
// drawing surface.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The context is created lazily on first use and reused by every test, so creation and any failure
// happen once; a failure makes each SetUp assert with the stored error message.
GlTestContext& glContext() {
    static GlTestContext context(kWidth, kHeight);
    return context;
}

class StartScreenGlTest : public testing::Test {
protected:
    // Stops the test before any GL call if the shared context could not be made, then makes it
    // current so the module's drawing goes to it.
    void SetUp() override {
        ASSERT_TRUE(glContext().ok()) << glContext().error();
        glContext().makeCurrent();
    }

    // Built as the start view builds it; `ctx` replaces the GL drawing context when given.
    void build(SXStartScreenModule& module, NVGcontext* ctx = nullptr) {
        module.nvgContext = ctx;
        // init prints to stdout; capturing and then discarding the text keeps the test log quiet.
        testing::internal::CaptureStdout();
        module.init();
        testing::internal::GetCapturedStdout();
        // Assigned after init, so it overrides whatever value init left there.
        module.aspectRatio = 4.0f / 3.0f;
    }
};

// Top-left corner that centres the window on a width x height screen; for a 1024 x 768 screen and
// a 400 x 300 window this is (312, 234). Integer division truncates, and a window wider than the
// screen gives a negative coordinate.
panelkit::Vector2i centred(const panelkit::Window* window, int width, int height) {
    return (panelkit::Vector2i(width, height) - window->size()) / 2;
}

TEST_F(StartScreenGlTest, DrawsCentredPanelWithLogoOverIt) {
    SXStartScreenModule& module = *makeModule<SXStartScreenModule>();
    build(module);
    ASSERT_NE(module.startWindow, nullptr);
    // The screen learns its size in its first frame; from the second on the panel is centred.
    module.update(kWidth, kHeight);
    module.update(kWidth, kHeight);
    EXPECT_EQ(module.startWindow->position(), centred(module.startWindow, kWidth, kHeight));
    // Read after the second update, the same frame whose layout was just checked.
    const std::vector<unsigned char> withLogo = readFramePixels(kWidth, kHeight);
    // An empty returned path means the artefact could not be written.
    const std::string saved = saveArtefactPng("start_screen.png", withLogo, kWidth, kHeight);
    EXPECT_FALSE(saved.empty());

    // Outside the window only the clear colour shows.
    EXPECT_EQ(framePixel(withLogo, kWidth, 5, 5), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(framePixel(withLogo, kWidth, kWidth - 5, kHeight - 5),
              (std::array<int, 4>{0, 0, 0, 0}));

    // When no logo was loaded, logoImage stays 0 and the comparison below has nothing to find.
    if (module.logoImage == 0) GTEST_SKIP() << "no logo artwork to probe";
    const int logo = module.logoImage;
    // One frame drawn with the handle zeroed gives a reference without the logo; the handle is put
    // back afterwards.
    module.logoImage = 0;
    module.update(kWidth, kHeight);
    const std::vector<unsigned char> without = readFramePixels(kWidth, kHeight);
    module.logoImage = logo;

    // The logo changes pixels inside its rectangle at the window's corner and nowhere else.
    const panelkit::Vector2i corner = module.startWindow->position();
    // The logo is drawn at 0.8 of its image size from the window corner, so these are its right
    // and bottom edges, truncated to whole pixels.
    const int right = corner.x() + static_cast<int>(module.logoWidth * 0.8f);
    const int bottom = corner.y() + static_cast<int>(module.logoHeight * 0.8f);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (framePixel(withLogo, kWidth, x, y) == framePixel(without, kWidth, x, y)) continue;
            // The bounds allow one pixel of slack above and to the left of the corner, and the
            // right and bottom edges are inclusive.
            const bool in = x >= corner.x() - 1 && x <= right && y >= corner.y() - 1 && y <= bottom;
            (in ? inside : outside) += 1;
        }
    // At least a fiftieth of the logo's image area must change, so a logo that draws almost
    // nothing fails; a 200 x 100 logo needs more than 400 changed pixels.
    EXPECT_GT(inside, module.logoWidth * module.logoHeight / 50);
    EXPECT_EQ(outside, 0);
}

// The recorded calls of the last frame: the widgets' frame, then the logo's own frame at pixel
// ratio 1 with the logo stretched over 0.8 of its size from the window's corner.
TEST_F(StartScreenGlTest, LogoFrameFollowsTheWindowCorner) {
    SXStartScreenModule& module = *makeModule<SXStartScreenModule>();
    // A recording context logs each drawing call with its arguments instead of drawing, so exact
    // calls can be compared.
    NVGcontext* recording = nvgCreateRecording(NVG_ANTIALIAS);
    build(module, recording);
    // build assigns the context before init; this confirms that init kept it.
    ASSERT_EQ(module.nvgContext, recording);
    ASSERT_NE(module.startWindow, nullptr);

    // The small screen covers the case of a window wider than the screen, where the corner goes
    // negative.
    const std::pair<int, int> frames[] = {{kWidth, kHeight}, {400, 300}};
    for (const auto& [width, height] : frames) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        module.update(width, height);
        // Clearing between the two updates leaves only the calls of the second frame, drawn once
        // the screen size is known.
        nvgClearRecording(recording);
        module.update(width, height);
        const panelkit::Vector2i corner = module.startWindow->position();
        EXPECT_EQ(corner, centred(module.startWindow, width, height));
        if (width < module.startWindow->width()) {
            EXPECT_LT(corner.x(), 0);
        }

        const std::vector<NVGrecordedCall>& calls = nvgRecordedCalls(recording);
        std::vector<size_t> begins;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name == "nvgBeginFrame") begins.push_back(i);
        // Each update is expected to begin exactly two frames, the widgets' and then the logo's.
        ASSERT_EQ(begins.size(), 2u);
        const std::vector<float> frameArgs = {static_cast<float>(width), static_cast<float>(height),
                                              1.0f};
        EXPECT_EQ(calls[begins[0]].args, frameArgs);
        EXPECT_EQ(calls[begins[1]].args, frameArgs);

        std::vector<const NVGrecordedCall*> logoFrame;
        // Every call after the second nvgBeginFrame belongs to the logo frame, up to and including
        // its nvgEndFrame.
        for (size_t i = begins[1] + 1; i < calls.size(); ++i) logoFrame.push_back(&calls[i]);
        // With no logo, the second frame is begun and ended with nothing drawn between.
        if (module.logoImage == 0) {
            ASSERT_EQ(logoFrame.size(), 1u);
            EXPECT_EQ(logoFrame[0]->name, "nvgEndFrame");
            continue;
        }
        const float w = module.logoWidth * 0.8f;
        const float h = module.logoHeight * 0.8f;
        const float x = static_cast<float>(corner.x());
        const float y = static_cast<float>(corner.y());
        std::vector<std::string> names;
        for (const NVGrecordedCall* call : logoFrame) names.push_back(call->name);
        EXPECT_EQ(names, (std::vector<std::string>{"nvgBeginPath", "nvgRect", "nvgImagePattern",
                                                   "nvgFillPaint", "nvgFill", "nvgEndFrame"}));
        ASSERT_EQ(logoFrame.size(), 6u);
        // nvgRect receives x, y, width and height: the window corner and the 0.8-scaled logo size.
        EXPECT_EQ(logoFrame[1]->args, (std::vector<float>{x, y, w, h}));
        // The paint recorded with nvgFill is the one in force when the fill was issued.
        const NVGpaint& paint = logoFrame[4]->fillPaint;
        EXPECT_EQ(paint.kind, NVG_PAINT_IMAGE);
        EXPECT_EQ(paint.image, module.logoImage);
        EXPECT_FLOAT_EQ(paint.extent[0], w);
        EXPECT_FLOAT_EQ(paint.extent[1], h);
        // Elements 4 and 5 of a nanovg transform are its translation, so the image pattern starts
        // at the window corner.
        EXPECT_FLOAT_EQ(paint.xform[4], x);
        EXPECT_FLOAT_EQ(paint.xform[5], y);
        // Full alpha: the logo is drawn opaque.
        EXPECT_FLOAT_EQ(paint.innerColor.a, 1.0f);
    }
}

TEST_F(StartScreenGlTest, WithoutPanelsTheFrameShowsOnlyTheClearColour) {
    SXStartScreenModule& module = *makeModule<SXStartScreenModule>();
    build(module);
    // As after a drawing context that could not be made: the theme fails, no panels.
    delete module.screen;
    module.screen = nullptr;
    module.startWindow = nullptr;
    // Deletes the GL context that build made, so initUI runs with no drawing context.
    nvgDeleteGL3(module.nvgContext);
    module.nvgContext = nullptr;
    // The font failure is reported on stderr and captured for the check below.
    testing::internal::CaptureStderr();
    module.initUI();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not load fonts!"),
              std::string::npos);
    EXPECT_EQ(module.screen, nullptr);
    EXPECT_EQ(module.startWindow, nullptr);

    // Opaque blue, distinct from the transparent black that the other tests see around the window.
    module.clearColour = {0.0f, 0.0f, 1.0f, 1.0f};
    module.update(kWidth, kHeight);
    const std::vector<unsigned char> frame = readFramePixels(kWidth, kHeight);
    // The probes include the screen centre, where the panel would be drawn if it existed.
    for (const auto& [x, y] : {std::pair{kWidth / 2, kHeight / 2}, {10, 10}, {kWidth / 2, 150}})
        EXPECT_EQ(framePixel(frame, kWidth, x, y), (std::array<int, 4>{0, 0, 255, 255}));
}

}  // namespace

// fittingFontSize must give each caption a size from 30 to 40 at which the caption, plus room for
// an icon where it has one, fits within a 350-pixel button.
TEST_F(StartScreenGlTest, EveryCaptionFitsItsButton) {
    SXStartScreenModule& module = *makeModule<SXStartScreenModule>();
    build(module);
    ASSERT_NE(module.nvgContext, nullptr);
    struct Case {
        const char* caption;
        bool icon;
    };
    // Captions exactly as the panel uses them; the leading spaces count towards the measured
    // width.
    const Case cases[] = {{"       Create Project", true},
                          {"     Open Project", true},
                          {"         Documentation", true},
                          {"Exit", false}};
    for (const Case& c : cases) {
        const int size = module.fittingFontSize(c.caption, c.icon);
        EXPECT_LE(size, 40) << c.caption;
        EXPECT_GE(size, 30) << c.caption;
        nvgFontFace(module.nvgContext, "sans");
        nvgFontSize(module.nvgContext, static_cast<float>(size));
        float width = nvgTextBounds(module.nvgContext, 0, 0, c.caption, nullptr, nullptr);
        // Icon allowance is 0.9 of the font size plus 0.15 of the 70-pixel button height; at size
        // 40 that is 36 + 10.5 = 46.5 pixels.
        if (c.icon) width += size * 0.9f + 70 * 0.15f;
        EXPECT_LE(width, 350.0f) << c.caption;
    }
    // Exit is short enough to keep the largest size, 40.
    EXPECT_EQ(module.fittingFontSize("Exit", false), 40);
}
