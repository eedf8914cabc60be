#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>

#include "platform/vg/nanovg_layer.h"
#include "support/gl_test_context.h"

namespace {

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
    glScissor(0, 0, 1, 1);
    glActiveTexture(GL_TEXTURE3);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    glDisable(GL_SCISSOR_TEST);

    glViewport(0, 0, 64, 64);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Two frames in one GL frame: a half-transparent red rectangle, then a green one beside it.
    nvgBeginFrame(vg, 64, 64, 1.0f);
    nvgBeginPath(vg);
    nvgRect(vg, 0, 0, 32, 64);
    nvgFillColor(vg, nvgRGBA(255, 0, 0, 128));
    nvgFill(vg);
    nvgEndFrame(vg);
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
    expectNear(readPixel(56, 48), {0, 255, 0, 255});  // frame y runs downwards
    expectNear(readPixel(56, 10), {0, 0, 255, 255});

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
    EXPECT_EQ(nvgCreateImageRGBA(other, 1, 1, 0, white), 1);
    EXPECT_EQ(nvgCreateImageRGBA(vg, 1, 1, 0, white), 1);
    nvgDeleteGL3(other);
    nvgDeleteGL3(vg);
}

}  // namespace
