/*
 * Runs the GL3 nanovg backend in a real GL context and reads the framebuffer back. It checks that
 * frames blend premultiplied over what is already there, that overlapping drawings still blend
 * each pixel once, and that a frame composites only where it drew. It also checks which GL state a
 * frame leaves behind. readPixel and expectNear give a per-channel comparison with a tolerance of
 * 2. One test drives vg::DirtyRegion on its own, checking how it merges rectangles.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "platform/vg/dirty_region.h"
#include "platform/vg/nanovg_layer.h"
#include "support/gl_test_context.h"

namespace {

// Reads one RGBA pixel at GL window coordinates, whose rows count up from the bottom, so callers
// pass 63 - y for a frame row y; pack alignment 1 keeps the read from depending on alignment left
// by earlier code.
std::array<int, 4> readPixel(int x, int y) {
    unsigned char p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

void expectNear(const std::array<int, 4>& got, const std::array<int, 4>& want) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 2) << "channel " << i;
}

TEST(GlComposite, BlendsPremultipliedAndRestoresTheState) {
    GlTestContext gl(64, 64);
    ASSERT_TRUE(gl.ok()) << gl.error();
    NVGcontext* vg = nvgCreateGL3(NVG_ANTIALIAS);
    ASSERT_NE(vg, nullptr);

    // State a renderer might leave behind, which the layer must not trip over.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    // The scissor box stays 1×1 after the disable, so a layer that turned scissoring on without
    // setting its own box would clip almost everything.
    glScissor(0, 0, 1, 1);
    glActiveTexture(GL_TEXTURE3);
    // A nonzero unpack row length makes texture uploads read their rows at the wrong offsets; the
    // checks below expect it back at 0.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    glDisable(GL_SCISSOR_TEST);

    glViewport(0, 0, 64, 64);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    // Opaque blue is the background that the frames below blend over.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Two frames in one GL frame: a half-transparent red rectangle, then a green one beside it.
    nvgBeginFrame(vg, 64, 64, 1.0f);
    nvgBeginPath(vg);
    nvgRect(vg, 0, 0, 32, 64);
    nvgFillColor(vg, nvgRGBA(255, 0, 0, 128));
    nvgFill(vg);
    nvgEndFrame(vg);
    // A second frame with no clear in between must blend over the first frame's result, not
    // replace it.
    nvgBeginFrame(vg, 64, 64, 1.0f);
    nvgBeginPath(vg);
    nvgRect(vg, 48, 0, 16, 32);  // top-right quarter of the width, upper half of the frame
    nvgFillColor(vg, nvgRGBA(0, 255, 0, 255));
    nvgFill(vg);
    nvgEndFrame(vg);
    glFinish();

    // (255, 0, 0) × 128/255 + (0, 0, 255) × (1 − 128/255).
    expectNear(readPixel(10, 10), {128, 0, 127, 255});
    expectNear(readPixel(40, 40), {0, 0, 255, 255});  // untouched
    // GL row 48 is frame row 63 − 48 = 15, inside the green rectangle's rows 0–32, while GL row 10
    // is frame row 53 and stays blue.
    expectNear(readPixel(56, 48), {0, 255, 0, 255});  // frame y runs downwards
    expectNear(readPixel(56, 10), {0, 0, 255, 255});

    // The state afterwards is a fixed one, not the one found before the frames: depth testing was
    // on before and must be off, and blending must be on with source GL_ONE and destination
    // GL_ONE_MINUS_SRC_ALPHA, the blend for colours already multiplied by their alpha.
    GLint value = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &value);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_ONE);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A frame that draws nothing still leaves the renderer's state.
    glEnable(GL_DEPTH_TEST);
    // With blending off and depth testing on beforehand, a frame with no drawing must still switch
    // both back and leave the earlier pixels as they were.
    glUseProgram(0);
    glDisable(GL_BLEND);
    nvgBeginFrame(vg, 64, 64, 1.0f);
    nvgEndFrame(vg);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    expectNear(readPixel(10, 10), {128, 0, 127, 255});

    // Two contexts at once, each with its own images.
    NVGcontext* other = nvgCreateGL3(NVG_ANTIALIAS);
    ASSERT_NE(other, nullptr);
    const unsigned char white[4] = {255, 255, 255, 255};
    // Image handles are numbered per context, so the first image in each context is 1.
    EXPECT_EQ(nvgCreateImageRGBA(other, 1, 1, 0, white), 1);
    EXPECT_EQ(nvgCreateImageRGBA(vg, 1, 1, 0, white), 1);
    nvgDeleteGL3(other);
    nvgDeleteGL3(vg);
}

TEST(GlComposite, EachPixelIsBlendedOnceHoweverTheDrawingsOverlap) {
    GlTestContext gl(64, 64);
    ASSERT_TRUE(gl.ok()) << gl.error();
    NVGcontext* vg = nvgCreateGL3(NVG_ANTIALIAS);
    ASSERT_NE(vg, nullptr);
    glViewport(0, 0, 64, 64);
    struct Probe {
        int x, y;  // frame pixels, y downwards
        std::array<int, 4> colour;
    };
    // Half-transparent red over the blue clear: once (128, 0, 127); two layers of it make
    // (192, 0, 192, 192) in the frame, and that over blue once is (192, 0, 63).
    const struct {
        const char* what;
        std::vector<std::array<float, 4>> panels;  // x, y, width, height
        std::vector<Probe> probes;
    } cases[] = {
        {"one panel", {{8, 8, 32, 32}}, {{20, 20, {128, 0, 127, 255}}, {50, 50, {0, 0, 255, 255}}}},
        {"two panels overlapping at a corner",
         {{0, 0, 40, 40}, {24, 24, 40, 40}},
         {{10, 10, {128, 0, 127, 255}},
          {32, 32, {192, 0, 63, 255}},
          {54, 54, {128, 0, 127, 255}},
          {54, 10, {0, 0, 255, 255}}}},
        {"a small one over a large one's edge",
         {{0, 0, 40, 64}, {32, 20, 28, 8}},
         {{36, 24, {192, 0, 63, 255}}, {50, 24, {128, 0, 127, 255}}, {20, 40, {128, 0, 127, 255}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case clears first, so its probes see only its own panels.
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        nvgBeginFrame(vg, 64, 64, 1.0f);
        for (const auto& [x, y, w, h] : c.panels) {
            nvgBeginPath(vg);
            nvgRect(vg, x, y, w, h);
            nvgFillColor(vg, nvgRGBA(255, 0, 0, 128));
            nvgFill(vg);
        }
        nvgEndFrame(vg);
        glFinish();
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
            // Frame row p.y becomes GL row 63 − p.y; in the second case frame (32, 32) lies in
            // both panels, 0–40 and 24–64, so it shows the twice-layered colour.
            expectNear(readPixel(p.x, 63 - p.y), p.colour);
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    nvgDeleteGL3(vg);
}

TEST(DirtyRegion, MergesWhatOverlapsOrCoversNoMoreAndKeepsAtMostItsLimit) {
    using R = vg::PixelRect;
    // PixelRect values are {x0, y0, x1, y1} with x1 and y1 one past the last pixel: {0, 0, 10, 10}
    // and {10, 0, 20, 10} share the edge x = 10 and merge into {0, 0, 20, 10}, and area() of a
    // 10×10 square is 100.
    const struct {
        const char* what;
        std::vector<R> added;
        std::vector<R> rects;
    } cases[] = {
        {"empty rectangles are ignored", {{5, 5, 5, 9}, {0, 0, 0, 0}}, {}},
        {"a rectangle inside another", {{0, 0, 100, 100}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}},
        {"side by side along an edge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {"apart", {{0, 0, 10, 10}, {50, 50, 60, 60}}, {{0, 0, 10, 10}, {50, 50, 60, 60}}},
        // The third rectangle joins both, and the grown one then takes in the other.
        {"a bridge", {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 0, 30, 10}}, {{0, 0, 30, 10}}},
        // Blended one by one, two that share pixels would blend those twice.
        {"overlapping at a corner", {{0, 0, 40, 40}, {24, 24, 64, 64}}, {{0, 0, 64, 64}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vg::DirtyRegion region;
        for (const R& r : c.added) region.add(r);
        // The sizes must match before the loop indexes both vectors; expected rectangles are
        // compared in order.
        ASSERT_EQ(region.rects().size(), c.rects.size());
        for (size_t i = 0; i < c.rects.size(); ++i) {
            EXPECT_EQ(region.rects()[i].x0, c.rects[i].x0);
            EXPECT_EQ(region.rects()[i].y0, c.rects[i].y0);
            EXPECT_EQ(region.rects()[i].x1, c.rects[i].x1);
            EXPECT_EQ(region.rects()[i].y1, c.rects[i].y1);
        }
    }

    // Ten squares in a row, 10 apart: past the limit neighbours merge, the bounds stay.
    vg::DirtyRegion row;
    // Squares start at x = 0, 20, …, 180, so the last one ends at 190.
    for (int i = 0; i < 10; ++i) row.add({i * 20, 0, i * 20 + 10, 10});
    EXPECT_EQ(row.rects().size(), vg::DirtyRegion::kMaxRects);
    long long covered = 0;
    for (const R& r : row.rects()) covered += r.area();
    // Each merge of two neighbours also covers the 10-pixel gap between them, adding 100 to the
    // area.
    EXPECT_EQ(covered, 10 * 100 + 2 * 100);  // two gaps filled
    const R bounds = row.bounds();
    EXPECT_EQ(bounds.x0, 0);
    EXPECT_EQ(bounds.x1, 190);
}

TEST(GlComposite, FarApartDrawingsCompositeOnlyWhereTheFrameDrew) {
    GlTestContext gl(64, 64);
    ASSERT_TRUE(gl.ok()) << gl.error();
    NVGcontext* vg = nvgCreateGL3(NVG_ANTIALIAS);
    ASSERT_NE(vg, nullptr);
    glViewport(0, 0, 64, 64);
    const auto clearBlue = [] {
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    const auto rect = [vg](float x, float y, float w, float h, NVGcolor colour) {
        nvgBeginPath(vg);
        nvgRect(vg, x, y, w, h);
        nvgFillColor(vg, colour);
        nvgFill(vg);
    };

    // A red band across the middle, then a frame with only two green corners.
    clearBlue();
    nvgBeginFrame(vg, 64, 64, 1.0f);
    rect(0, 16, 64, 32, nvgRGBA(255, 0, 0, 255));
    nvgEndFrame(vg);
    // Clearing between the two frames means any red in the middle rows could only come from the
    // layer compositing stale pixels of the first frame, even though the two corners' bounds span
    // the whole frame.
    clearBlue();
    nvgBeginFrame(vg, 64, 64, 1.0f);
    rect(0, 0, 8, 8, nvgRGBA(0, 255, 0, 255));
    rect(56, 56, 8, 8, nvgRGBA(0, 255, 0, 255));
    nvgEndFrame(vg);
    glFinish();

    // Frame y runs downwards.
    expectNear(readPixel(4, 60), {0, 255, 0, 255});
    expectNear(readPixel(60, 4), {0, 255, 0, 255});
    // GL row 32 is frame row 31, inside the former red band's rows 16–48; GL (60, 60) and (4, 4)
    // are frame (60, 3) and (4, 59), the two corners not drawn.
    for (const auto& [x, y] : {std::pair{32, 32}, {4, 32}, {60, 32}, {60, 60}, {4, 4}})
        expectNear(readPixel(x, y), {0, 0, 255, 255});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    nvgDeleteGL3(vg);
}

}  // namespace
