/*
 * Drives one base process module through a real GL context, checking what init() builds and logs,
 * how the view size is derived from frame shape, zoom and minimum, and what a frame clears or
 * skips. It also covers how off-screen targets are resized and how a raised message becomes a
 * dialog. Every test shares one GL context of kWidth by kHeight that is made current in SetUp,
 * while each test gets a fresh fixture whose module is initialised with its stdout captured.
 * Pixels are read back from the frame after render() or drawWidgets() to check what was drawn.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "modules/base_process_module.h"
#include "modules/support/frame_capture.h"
#include "platform/vg/nanovg_layer.h"
#include "render/basic_game.h"
#include "render/body_manager.h"
#include "render/render_manager.h"
#include "render/render_offscreen_object.h"
#include "render/shader_program.h"
#include "support/gl_test_context.h"
#include "toolkit/label.h"
#include "toolkit/message_dialog.h"
#include "toolkit/screen.h"

namespace {

// Frame size used both for the shared context and for every render call, so pixel reads line up
// with the drawn frame.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A function-local static makes the context once, on first use, and every later test reuses it
// instead of creating another window.
GlTestContext& glContext() {
    static GlTestContext context(kWidth, kHeight);
    return context;
}

// The base with a panel root, as every derived module builds one.
class PanelModule : public SXBaseProcessModule {
public:
    // Building the panel root here makes init() produce a screen as a derived module would. The
    // using line below makes createScreen callable from the null-context test.
    void initUI() override { createScreen(); }
    using SXBaseProcessModule::createScreen;
};

// Each TEST_F constructs a new fixture, so every test starts from a freshly built and initialised
// module.
class BaseModuleTest : public testing::Test {
protected:
    // A failed context aborts the test with the context's own error text rather than crashing in
    // GL calls later.
    void SetUp() override {
        ASSERT_TRUE(glContext().ok()) << glContext().error();
        glContext().makeCurrent();
        // Stdout is captured only around init(), so initOutput holds exactly the initialisation
        // log that the first test scans for order.
        testing::internal::CaptureStdout();
        module.init();
        initOutput = testing::internal::GetCapturedStdout();
        // A module whose init failed would make every later expectation meaningless, so the test
        // stops here.
        ASSERT_TRUE(module.usable());
    }

    // Reads the whole frame and returns the pixel at (512, 384); used where only one sample tells
    // which colour last reached the framebuffer.
    std::array<int, 4> centrePixel() {
        return framePixel(readFramePixels(kWidth, kHeight), kWidth, kWidth / 2, kHeight / 2);
    }

    // As a default member initialiser this runs when the fixture is constructed, before SetUp
    // calls init() on it.
    PanelModule& module = *makeModule<PanelModule>();
    std::string initOutput;
};

// Checks the init log order, the sixteen module programs and their place in the renderer's list,
// the game's program slots and first state, and that a second init() changes nothing.
TEST_F(BaseModuleTest, InitBuildsSceneAndSixteenProgramsOnce) {
    // Lines must appear in this order; other text may sit between them.
    const char* lines[] = {
        "GLKView::initCore() - Creating bodyManager.\n",
        "GLKView::initCore() - Creating renderManager.\n",
        "GLKView::initCore() - Creating textureManager.\n",
        "GLKView::initCore() - Creating shaders.\n",
        "GLKView::initCore() - Ready for render and simulation.\n",
    };
    // Each search starts one past the previous match, so a line found earlier in the output than
    // its predecessor fails the test.
    size_t from = 0;
    for (const char* line : lines) {
        const size_t at = initOutput.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << " in:\n" << initOutput;
        from = at + 1;
    }

    struct named {
        const char* name;
        shaderProgram* program;
    };
    // Pairs each expected tag name with the module's pointer; the index in this table is also the
    // program's expected position after the renderer's five.
    const named programs[] = {
        {"Standard Program", module.standardProgram},
        {"Standard Ambient Program", module.standardAmbientProgram},
        {"Base Texture Program", module.baseTextureProgram},
        {"Base Ambient Texture Program", module.baseAmbientTextureProgram},
        {"Standard Add Normal Program", module.standardAddNormalProgram},
        {"Vis Texture Program", module.visTextureProgram},
        {"Particle Texture Program", module.particleTextureProgram},
        {"Particle Distort Program", module.particleDistortProgram},
        {"Advanced Distort Program", module.advancedDistortProgram},
        {"Blend Texture Program", module.blendTextureProgram},
        {"Swizzle Texture Program", module.swizzleTextureProgram},
        {"Luminance Texture Program", module.luminanceTextureProgram},
        {"PixelArt Texture Program", module.pixelArtTextureProgram},
        {"Brightness Texture Program", module.brightnessTextureProgram},
        {"Heathaze Texture Program", module.heathazeTextureProgram},
        {"Outline Texture Program", module.outlineTextureProgram},
    };
    // The renderer's own five post programs come first, then the module's in table order.
    const std::vector<shaderProgram*>& all = module.renderer->shaders->programs;
    // 21 programs in all; a second registration of any program would make this larger.
    ASSERT_EQ(all.size(), 5u + 16u);
    for (size_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(programs[i].name);
        ASSERT_NE(programs[i].program, nullptr);
        // Same pointer, not just same name, so the slot in the renderer's list is the module's own
        // object.
        EXPECT_EQ(all[5 + i], programs[i].program);
        EXPECT_EQ(programs[i].program->tagName, programs[i].name);
        // needsBuild false and a nonzero program id together show each program was compiled and
        // linked during init().
        EXPECT_FALSE(programs[i].program->needsBuild);
        EXPECT_NE(programs[i].program->programId, 0u);
    }

    localGame* game = module.game;
    ASSERT_NE(game, nullptr);
    // Fourteen slots in the game's order; the nullptr entries are slots the base module leaves
    // empty.
    const std::array<shaderProgram*, 14> slots = {module.standardProgram,
                                                  module.baseTextureProgram,
                                                  module.standardAddNormalProgram,
                                                  module.particleTextureProgram,
                                                  module.visTextureProgram,
                                                  module.particleDistortProgram,
                                                  module.advancedDistortProgram,
                                                  nullptr,
                                                  nullptr,
                                                  module.blendTextureProgram,
                                                  nullptr,
                                                  nullptr,
                                                  module.baseAmbientTextureProgram,
                                                  nullptr};
    EXPECT_EQ(game->programSlots, slots);
    ASSERT_NE(game->currentState(), nullptr);
    EXPECT_EQ(game->currentState()->getTypeId(), 0);
    EXPECT_EQ(game->currentState()->duration, -301);
    EXPECT_EQ(game->stateTable.size(), 1u);
    EXPECT_EQ(module.bodies->subSteps, 8);
    EXPECT_EQ(module.viewWidth, 30.0f);
    EXPECT_NE(module.nvgContext, nullptr);
    EXPECT_NE(module.screen, nullptr);
    EXPECT_TRUE(module.initialised);

    // Pointers are kept so the second init() can be shown to rebuild nothing.
    localGame* firstGame = module.game;
    renderManager* firstRenderer = module.renderer;
    panelkit::ScreenX* firstScreen = module.screen;
    // The second init() must print nothing: no "Creating" lines means no manager or shader was
    // made again.
    testing::internal::CaptureStdout();
    module.init();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(module.game, firstGame);
    EXPECT_EQ(module.renderer, firstRenderer);
    EXPECT_EQ(module.screen, firstScreen);
    // Still 21, so repeated init() does not append programs to the renderer.
    EXPECT_EQ(module.renderer->shaders->programs.size(), 21u);
}

// One row of the view-size table: the frame and aspect to render with, an optional change applied
// after a 30 by 30 reset, the stored size expected, and the rectangle the renderer draws.
struct viewCase {
    const char* name;
    float aspectRatio;
    int frameWidth;
    int frameHeight;
    std::array<float, 2> centre;
    std::function<void(SXBaseProcessModule&)> change;
    // The stored values may be below the minimum drawn size; only the drawn rectangle is clamped.
    float viewWidth;  // stored, unclamped
    float viewHeight;
    renderRect drawn;
};

// Traced from the table: with no aspect (-1) the width follows the frame, 30 × 400/200 = 60. With
// aspect 4/3 it is 30 × 4/3 = 40. Zoom divides, so 30 / 2 = 15 and 30 / 0.5 / 0.5 = 120. Zoom
// factors of zero, negative, NaN or infinite leave 30. A 0.5 request is stored as 0.5 but drawn
// 1.024 across. Zooming 0.5 by 0.25 gives 2, which shows zoom works from the stored, unclamped
// size.
TEST_F(BaseModuleTest, ViewSizeFollowsFrameShapeZoomAndMinimum) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Returns a change that applies each factor in turn through zoom().
    const auto zoomBy = [](std::vector<float> factors) {
        return [factors](SXBaseProcessModule& m) {
            for (float f : factors) m.zoom(f);
        };
    };
    // Returns a change that asks for an explicit view size through setViewSize().
    const auto request = [](float w, float h) {
        return [w, h](SXBaseProcessModule& m) { m.setViewSize(w, h); };
    };
    const viewCase cases[] = {
        {"frame shape without aspect",
         -1.0f,
         400,
         200,
         {0, 0},
         nullptr,
         60,
         30,
         {-30, -15, 30, 15}},
        {"aspect over frame shape",
         4.0f / 3.0f,
         400,
         200,
         {0, 0},
         nullptr,
         40,
         30,
         {-20, -15, 20, 15}},
        {"zoom 2", 1.0f, 300, 300, {0, 0}, zoomBy({2}), 15, 15, {-7.5f, -7.5f, 7.5f, 7.5f}},
        {"zoom 0.5 twice",
         1.0f,
         300,
         300,
         {0, 0},
         zoomBy({0.5f, 0.5f}),
         120,
         120,
         {-60, -60, 60, 60}},
        {"ignored zooms",
         1.0f,
         300,
         300,
         {0, 0},
         zoomBy({0.0f, -2.0f, nan, inf, -inf}),
         30,
         30,
         {-15, -15, 15, 15}},
        {"request below minimum",
         1.0f,
         300,
         300,
         {0, 0},
         request(0.5f, 0.5f),
         0.5f,
         0.5f,
         {-0.512f, -0.512f, 0.512f, 0.512f}},
        {"only height below minimum",
         10.0f,
         300,
         300,
         {0, 0},
         request(5.0f, 0.5f),
         5.0f,
         0.5f,
         {-0.512f, -0.512f, 0.512f, 0.512f}},
        {"zoom out from below minimum",
         1.0f,
         300,
         300,
         {0, 0},
         [](SXBaseProcessModule& m) {
             // Stored 0.5, below the drawn minimum, then zoomed out by a factor of 0.25 so the
             // result is 0.5 / 0.25 = 2.
             m.setViewSize(0.5f, 0.5f);
             m.zoom(0.25f);
         },
         2,
         2,
         {-1, -1, 1, 1}},
        {"clamped to the world's right edge",
         1.0f,
         300,
         300,
         {1020, 0},
         nullptr,
         30,
         30,
         {994, -15, 1024, 15}},
    };
    // Every case resets centre, size and aspect first, so no case depends on the one before it.
    for (const viewCase& c : cases) {
        SCOPED_TRACE(c.name);
        module.viewCentre = c.centre;
        // The size is set before the aspect, so each case starts from a stored 30 by 30.
        module.setViewSize(30, 30);
        module.aspectRatio = c.aspectRatio;
        if (c.change) c.change(module);
        // render() is where the stored size becomes the renderer's viewRect, so the drawn
        // rectangle is only checked after a frame.
        module.render(c.frameWidth, c.frameHeight, false);
        EXPECT_FLOAT_EQ(module.viewWidth, c.viewWidth);
        EXPECT_FLOAT_EQ(module.viewHeight, c.viewHeight);
        // Last case: centre 1020 with width 30 would reach 1035, so the rectangle is shifted to
        // end at 1024 and keeps its width, starting at 994.
        const renderRect& v = module.renderer->viewRect;
        EXPECT_NEAR(v.minX, c.drawn.minX, 1e-4f);
        EXPECT_NEAR(v.minY, c.drawn.minY, 1e-4f);
        EXPECT_NEAR(v.maxX, c.drawn.maxX, 1e-4f);
        EXPECT_NEAR(v.maxY, c.drawn.maxY, 1e-4f);
        // The viewport always spans the whole frame whatever the view size.
        EXPECT_EQ(module.renderer->viewport.maxX, static_cast<float>(c.frameWidth));
        EXPECT_EQ(module.renderer->viewport.maxY, static_cast<float>(c.frameHeight));
    }
}

// Checks that the clear colour reaches the framebuffer as 8-bit values, such as 0.2 × 255 = 51,
// including a fully transparent clear.
TEST_F(BaseModuleTest, RenderClearsToTheClearColour) {
    const struct {
        std::array<float, 4> colour;
        std::array<int, 4> expected;
    } cases[] = {
        {{0.2f, 0.4f, 0.6f, 1.0f}, {51, 102, 153, 255}},
        {{1.0f, 0.0f, 0.0f, 1.0f}, {255, 0, 0, 255}},
        {{0.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        module.clearColour = c.colour;
        module.render(kWidth, kHeight, false);
        const std::vector<unsigned char> frame = readFramePixels(kWidth, kHeight);
        // Two corners and a point off centre, so a partial clear would show.
        for (const auto& [x, y] : {std::pair{0, 0}, {kWidth - 1, kHeight - 1}, {kWidth / 2, 100}})
            EXPECT_EQ(framePixel(frame, kWidth, x, y), c.expected) << x << "," << y;
    }
}

// Checks that a frame with zero or negative width or height does nothing: no physics shake step,
// no viewport change and no clear.
TEST_F(BaseModuleTest, EmptyFrameIsSkipped) {
    const std::pair<int, int> sizes[] = {{0, kHeight}, {kWidth, 0}, {-4, 10}, {10, -4}};
    module.clearColour = {0.0f, 0.0f, 1.0f, 1.0f};
    // One valid blue frame first, so a skipped frame can be told apart by the blue still in the
    // framebuffer.
    module.render(kWidth, kHeight, false);
    // Yellow would appear at the centre if any skipped frame cleared.
    module.clearColour = {1.0f, 1.0f, 0.0f, 1.0f};
    // shakeStep counts frames that were processed; it must stay put while frames are skipped.
    const float steps = module.bodies->shakeStep;
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        module.render(w, h, false);
        EXPECT_EQ(module.bodies->shakeStep, steps);
        EXPECT_EQ(module.renderer->viewport.maxX, static_cast<float>(kWidth));
        EXPECT_EQ(centrePixel(), (std::array<int, 4>{0, 0, 255, 255}));
    }
    // A valid size again advances shakeStep by exactly one.
    module.render(kWidth, kHeight, false);
    EXPECT_EQ(module.bodies->shakeStep, steps + 1);
}

// Resizing replaces the off-screen target but moves its pass list to the new one, and an
// off-screen frame reaches the screen through that pass.
TEST_F(BaseModuleTest, OffscreenResizeKeepsOneTargetWithTheFirstPassList) {
    // The first call creates the target, which a pass is then attached to.
    module.resizeOffscreen(64, 48);
    ASSERT_NE(module.offscreenTarget, nullptr);
    auto pass = std::make_shared<renderPassObject>();
    pass->program = module.baseTextureProgram;
    module.offscreenTarget->passes.push_back(pass);

    // The second size replaces the target; the check below shows the first one is released while
    // the pass survives.
    module.resizeOffscreen(512, 384);
    renderOffScreenObject* target = module.offscreenTarget;
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->width, 512);
    EXPECT_EQ(target->height, 384);
    EXPECT_EQ(module.offscreenWidth, 512);
    EXPECT_EQ(module.offscreenHeight, 384);
    ASSERT_EQ(target->passes.size(), 1u);
    EXPECT_EQ(target->passes[0], pass);
    // Only the test and the new target hold the pass: the first target is gone.
    EXPECT_EQ(pass.use_count(), 2);

    // Off-screen: the scene's clear goes into the target, the pass copies it into the second
    // framebuffer, and that is drawn over the whole view.
    module.aspectRatio = -1.0f;
    // Green is cleared into the target, so green at the screen centre proves the pass output was
    // drawn to the view.
    module.clearColour = {0.0f, 1.0f, 0.0f, 1.0f};
    // The third argument asks for the off-screen path.
    module.render(kWidth, kHeight, true);
    // After the pass the target's current framebuffer is its second one, which holds the copy.
    EXPECT_EQ(target->currentFramebuffer, target->secondFramebuffer);
    EXPECT_EQ(pass->sourceTexture, target->colorTexture);
    // With no aspect ratio the screen viewport covers the full frame.
    EXPECT_EQ(module.screenViewport, (std::array<int, 4>{0, 0, kWidth, kHeight}));
    EXPECT_EQ(centrePixel(), (std::array<int, 4>{0, 255, 0, 255}));
}

// A raised message only opens on the frame that brings messageCountdown to 0. From 1 that is the
// next frame, and from 3 it is the third. At 0 no further dialog is opened, and -1 means nothing
// pending.
TEST_F(BaseModuleTest, DelayedMessageOpensOneDialogOnItsFrame) {
    // Collects only MessageDialog children of the screen, so other panels do not count.
    const auto dialogs = [&] {
        std::vector<panelkit::MessageDialog*> found;
        for (panelkit::Widget* child : module.screen->children())
            if (auto* dialog = dynamic_cast<panelkit::MessageDialog*>(child))
                found.push_back(dialog);
        return found;
    };
    ASSERT_NE(module.screen, nullptr);
    module.render(kWidth, kHeight, false);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(module.messageCountdown, -1);

    module.raiseMessage("Export", "The folder could not be written.");
    // raiseMessage() arms the countdown at 1, so nothing opens until a frame runs.
    EXPECT_EQ(module.messageCountdown, 1);
    module.render(kWidth, kHeight, false);
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0]->title(), "Export");
    EXPECT_TRUE(dialogs()[0]->modal());
    // The countdown stays at 0 after opening; the next frame below must not open a second dialog
    // from it.
    EXPECT_EQ(module.messageCountdown, 0);
    module.render(kWidth, kHeight, false);
    EXPECT_EQ(dialogs().size(), 1u);

    // A longer countdown opens on its own frame.
    module.messageTitle = "Later";
    // The countdown is set directly with a title only, so the frames alone decide when it opens.
    module.messageCountdown = 3;
    // Frames bring the countdown from 3 to 2 and then from 2 to 1, and no dialog opens yet.
    module.render(kWidth, kHeight, false);
    module.render(kWidth, kHeight, false);
    EXPECT_EQ(dialogs().size(), 1u);
    // The third frame brings it to 0 and the second dialog opens, after the first in child order.
    module.render(kWidth, kHeight, false);
    ASSERT_EQ(dialogs().size(), 2u);
    EXPECT_EQ(dialogs()[1]->title(), "Later");
}

// Opens a long error message and checks by pixel that it wraps into three or more rows, all inside
// the dialog on the view.
TEST_F(BaseModuleTest, LongMessageWrapsInsideItsDialogOnTheView) {
    const std::string text =
        "The images could not be written into /home/artist/very/long/path/seq: No space left on "
        "device. Free some space on that disk or choose another folder, then export the sequence "
        "again from the first frame.";
    ASSERT_NE(module.screen, nullptr);
    // A module's frame draws its panels, which sizes the screen to the view.
    module.screen->drawWidgets(kWidth, kHeight);
    // raiseMessage() plus one frame opens the dialog, as in the test above.
    module.raiseMessage("Export", text);
    module.render(kWidth, kHeight, false);
    ASSERT_EQ(module.screen->children().size(), 1u);
    auto* dialog = dynamic_cast<panelkit::MessageDialog*>(module.screen->children()[0]);
    ASSERT_NE(dialog, nullptr);
    // Drawn again after opening so the dialog itself is in the frame that is read back.
    module.screen->drawWidgets(kWidth, kHeight);
    const std::vector<unsigned char> frame = readFramePixels(kWidth, kHeight);
    // The PNG is kept as an artefact for inspection; an empty path means saving failed.
    EXPECT_FALSE(saveArtefactPng("long_message_dialog.png", frame, kWidth, kHeight).empty());

    // The dialog's rectangle must lie within the view on the left, right and bottom.
    const panelkit::Vector2i at = dialog->position(), end = at + dialog->size();
    EXPECT_GE(at.x(), 0);
    EXPECT_LE(end.x(), kWidth);
    EXPECT_LE(end.y(), kHeight);
    // Child 1 of the dialog's first child is taken to be the message label; the cast below relies
    // on that layout.
    const panelkit::Widget* message = dialog->childAt(0)->childAt(1);
    const panelkit::Vector2i top = message->absolutePosition(), size = message->size();
    // More than two font heights means at least three rows of text.
    EXPECT_GT(size.y(), 2 * static_cast<const panelkit::Label*>(message)->fontSize())
        << "the message wraps into three rows or more";

    // Text is light on the dark body; the screen draws its widgets 2 pixels up and left.
    const auto light = [&](int x, int y) { return framePixel(frame, kWidth, x, y)[0] > 150; };
    const auto within = [](const panelkit::Widget* widget, int x, int y) {
        const panelkit::Vector2i from = widget->absolutePosition(), to = from + widget->size();
        return x >= from.x() && x < to.x() && y >= from.y() && y < to.y();
    };
    // Light pixels above this row inside the dialog belong to the title bar and are allowed.
    const int headerEnd = at.y() + dialog->theme()->windowHeaderHeight;
    int stray = 0, lastRow = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!light(x, y)) continue;
            // Frame pixels are shifted by 2 to reach widget coordinates, undoing the screen's
            // up-left offset.
            const int wx = x + 2, wy = y + 2;
            const bool title = within(dialog, wx, wy) && wy < headerEnd;
            // Any light pixel outside the title, the dialog's first child and its second child
            // counts as stray.
            stray += !title && !within(dialog->childAt(0), wx, wy) &&
                     !within(dialog->childAt(1), wx, wy);
            // Counts light pixels in the bottom quarter of the message box, so a last row cut off
            // or pushed out would leave this at 0.
            lastRow += within(message, wx, wy) && wy >= top.y() + size.y() * 3 / 4;
        }
    }
    EXPECT_EQ(stray, 0) << "light pixels only in the title, the message panel and the button";
    EXPECT_GT(lastRow, 0) << "the last row shows inside the message's box";
}

// With no drawing context, createScreen() fails and the module keeps working without panels. A
// raised message is used up without a dialog.
TEST_F(BaseModuleTest, NullDrawingContextLeavesTheModuleWithoutPanels) {
    delete module.screen;
    module.screen = nullptr;
    // The screen was deleted first because it was built on this context.
    nvgDeleteGL3(module.nvgContext);
    module.nvgContext = nullptr;
    testing::internal::CaptureStderr();
    // The fonts need the drawing context, so their loading fails and the failure is reported on
    // stderr.
    EXPECT_FALSE(module.createScreen());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not load fonts!"),
              std::string::npos);
    EXPECT_EQ(module.screen, nullptr);

    // The delayed message has nowhere to open; the frame still draws.
    module.raiseMessage("Export", "Failed.");
    module.clearColour = {1.0f, 0.0f, 1.0f, 1.0f};
    module.render(kWidth, kHeight, false);
    // The countdown still runs down to 0 even though no dialog could open.
    EXPECT_EQ(module.messageCountdown, 0);
    // The magenta clear shows the frame drew normally.
    EXPECT_EQ(centrePixel(), (std::array<int, 4>{255, 0, 255, 255}));
}

}  // namespace
