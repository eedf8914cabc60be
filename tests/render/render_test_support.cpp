/*
 * Implements RenderFixture's helpers: one GL context shared by every test, a 32x32 off-screen
 * target and a renderManager whose view spans -16 to 16 on both axes. Further helpers load
 * programs, create fixture-owned textures, draw a frame and read back a pixel. Renderer calls that
 * print run inside capturedStdout, so their output stays out of the test log.
 */
#include "render_test_support.h"

#include <GL/glew.h>

#include <cstdio>

// Each row holds a name, a vertex id and a fragment id. The two Base rows share the pair 139, 135.
const namedProgram kModulePrograms[16] = {
    {"Standard Program", 155, 152},
    {"Standard Ambient Program", 155, 160},
    {"Base Texture Program", 139, 135},
    {"Base Ambient Texture Program", 139, 135},
    {"Standard Add Normal Program", 155, 151},
    {"Vis Texture Program", 143, 133},
    {"Particle Texture Program", 139, 138},
    {"Particle Distort Program", 139, 130},
    {"Advanced Distort Program", 139, 129},
    {"Blend Texture Program", 139, 128},
    {"Swizzle Texture Program", 139, 136},
    {"Luminance Texture Program", 139, 134},
    {"PixelArt Texture Program", 139, 156},
    {"Brightness Texture Program", 139, 157},
    {"Heathaze Texture Program", 139, 158},
    {"Outline Texture Program", 139, 159},
};

GlTestContext& sharedGlContext() {
    // A function-local static, built on the first call and kept for the rest of the program.
    static GlTestContext context(RenderFixture::kWidth, RenderFixture::kHeight);
    return context;
}

std::string capturedStdout(const std::function<void()>& action) {
    // Flushing first keeps earlier buffered output out of the capture. Flushing after the action
    // brings in whatever the action buffered.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    action();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

void RenderFixture::SetUp() {
    GlTestContext& gl = sharedGlContext();
    // A failed ASSERT returns from SetUp, and gtest then skips the test body.
    ASSERT_TRUE(gl.ok()) << gl.error();
    gl.makeCurrent();
    const renderRect viewport{0, 0, kWidth, kHeight};
    const renderRect view{-kWidth / 2.0f, -kHeight / 2.0f, kWidth / 2.0f, kHeight / 2.0f};
    capturedStdout([&] {
        renderer =
            std::make_unique<renderManager>(viewport, view, renderRect{-512, -512, 1024, 1024});
        target = std::make_unique<renderOffScreenObject>(kWidth, kHeight);
        target->createTargets();
    });
    // With the depth test off, overlap is decided by list and layer order alone.
    renderer->depthTest = false;
}

void RenderFixture::TearDown() {
    capturedStdout([&] {
        // Textures are freed first, while the renderer and the context still exist. The
        // framebuffer binding and the scissor test are reset afterwards for the next test.
        textures.clear();
        renderer.reset();
        target.reset();
    });
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
}

std::vector<shaderProgram*> RenderFixture::loadModulePrograms() {
    std::vector<shaderProgram*> programs;
    for (const namedProgram& entry : kModulePrograms) {
        // Programs are only loaded, not built. A null result is still pushed so that indices
        // follow the table.
        shaderProgram* p = renderer->loadShaderProgramFromFiles(entry.vertexId, entry.fragmentId);
        EXPECT_NE(p, nullptr) << entry.name;
        if (p) p->tagName = entry.name;
        programs.push_back(p);
    }
    return programs;
}

shaderProgram* RenderFixture::program(int vertexId, int fragmentId) {
    shaderProgram* p = renderer->loadShaderProgramFromFiles(vertexId, fragmentId);
    // Building prints, so it runs captured; a null program is returned as is.
    if (p) capturedStdout([&] { p->buildIfNeeded(); });
    return p;
}

textureObject* RenderFixture::texture(int width, int height,
                                      const std::vector<unsigned char>& rgba) {
    textureObject* t = nullptr;
    capturedStdout([&] { t = new textureObject(rgba.data(), width, height, 0, 1, 1, 0); });
    // The fixture owns the texture and deletes it in TearDown.
    textures.emplace_back(t);
    return t;
}

void RenderFixture::drawFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The viewport is reset to the whole target on each frame, and no body manager is passed.
    renderer->viewport = {0, 0, kWidth, kHeight};
    capturedStdout([&] { renderer->drawFrame(nullptr, target->framebuffer); });
}

Pixel RenderFixture::pixel(int x, int y) {
    unsigned char p[4] = {};
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    // glReadPixels counts y from the bottom. The default framebuffer is bound again afterwards.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return {p[0], p[1], p[2], p[3]};
}
