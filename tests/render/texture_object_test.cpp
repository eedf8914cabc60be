/*
 * Checks textureObject and renderOffScreenObject against a live GL context: exact RGBA uploads,
 * the log lines on creation and deletion, and loading from file and resource. For the off-screen
 * target it covers the framebuffers, scaled drawing, readback and block averaging. Texture
 * contents are compared by reading them back with glGetTexImage, and target contents by clearing
 * to known colours and reading pixels. The fixture supplies target, texture(), program() and the
 * textures list that keeps objects alive past a test.
 */
#include <GL/glew.h>

#include <cstdlib>
#include <cstring>

#include "platform/debug_output.h"
#include "render_test_support.h"

namespace {

using TextureTest = RenderFixture;

// Reads level 0 as RGBA bytes. Pack alignment 1 keeps the rows unpadded, so the buffer holds
// exactly width*height*4 bytes.
std::vector<unsigned char> textureBytes(GLuint id, int width, int height) {
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

}  // namespace

TEST_F(TextureTest, UploadsExactlyAndResetsTheRowLength) {
    struct Case {
        int width, height;
    };
    // Each byte gets 17*i+3, wrapping past 255, so a shifted, padded or dropped row shows up as a
    // mismatch.
    for (const Case c : {Case{1, 1}, Case{3, 1}, Case{3, 2}}) {
        std::vector<unsigned char> rgba(static_cast<size_t>(c.width) * c.height * 4);
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(17 * i + 3);
        textureObject* t = texture(c.width, c.height, rgba);
        ASSERT_TRUE(t->ownsTexture);
        EXPECT_EQ(t->width, c.width);
        EXPECT_EQ(t->vBottom, 1.0f);
        EXPECT_EQ(textureBytes(t->textureId, c.width, c.height), rgba) << c.width;
        // After each upload GL_UNPACK_ROW_LENGTH must be back at 0. Otherwise any later upload
        // would read its rows with this texture's stride.
        GLint rowLength = -1;
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
        EXPECT_EQ(rowLength, 0);
    }
    // A plain upload after a 3-wide one reads its own stride.
    const std::vector<unsigned char> square = {1, 2,  3,  4,  5,  6,  7,  8,
                                               9, 10, 11, 12, 13, 14, 15, 16};
    // A raw 2x2 upload made directly with GL must read its own 8-byte rows, showing that no unpack
    // state was left behind.
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, square.data());
    EXPECT_EQ(textureBytes(id, 2, 2), square);
    glDeleteTextures(1, &id);
}

TEST_F(TextureTest, EmptyTextureOwnsNothing) {
    textureObject* t = nullptr;
    // A null buffer of size zero makes an object that generates no texture and prints nothing.
    // Deleting it prints nothing either.
    EXPECT_EQ(capturedStdout([&] { t = createTextureFromRgba(nullptr, 0, 0, 0, 1, 1, 0); }), "");
    EXPECT_FALSE(t->ownsTexture);
    EXPECT_EQ(t->textureId, 0u);
    EXPECT_EQ(capturedStdout([&] { delete t; }), "");
}

TEST_F(TextureTest, LogsCreationAndDeletion) {
    // One zeroed RGBA pixel.
    auto* buffer = static_cast<unsigned char*>(std::calloc(4, 1));
    textureObject* t = nullptr;
    const std::string created =
        capturedStdout([&] { t = createTextureFromRgba(buffer, 1, 1, 0, 1, 1, 0); });
    // The log line embeds the generated id, so the expected text is built from textureId.
    EXPECT_EQ(created, "Generating texture index:" + std::to_string(t->textureId) + "\n");
    // The id is copied before the delete, since t may not be read afterwards.
    const unsigned id = t->textureId;
    const std::string deleted = capturedStdout([&] { delete t; });
    EXPECT_EQ(deleted, "Deleting texture object with index: " + std::to_string(id) + "\n");
}

TEST_F(TextureTest, FileAndResourceLoaders) {
    std::vector<std::string> lines;
    // Loading messages go to the debug sink, one per attempt, while stdout stays empty even when
    // the file is missing.
    platform::setDebugSink([&](const std::string& text) { lines.push_back(text); });
    textureObject* missing = nullptr;
    const std::string out = capturedStdout(
        [&] { missing = createTextureFromFile("/nonexistent/sprite.png", 0, 1, 1, 0); });
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(out, "");
    textureObject* fromResource = nullptr;
    // Resource 9001 is expected to decode to a 2x2 image.
    capturedStdout([&] { fromResource = createTextureFromResource(9001, 0, 1, 1, 0); });
    platform::setDebugSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Loading texture: /nonexistent/sprite.png\n");
    EXPECT_EQ(lines[1], "Loading texture: 9001\n");
    ASSERT_NE(fromResource, nullptr);
    EXPECT_TRUE(fromResource->ownsTexture);
    EXPECT_EQ(fromResource->width, 2);
    EXPECT_EQ(fromResource->height, 2);
    // Kept in the fixture's textures list rather than deleted here.
    textures.emplace_back(fromResource);
}

TEST_F(TextureTest, OffscreenTargetIsCompleteAndDrawsScaledIntoTheView) {
    EXPECT_TRUE(target->isComplete());
    EXPECT_NE(target->secondFramebuffer, 0u);
    EXPECT_EQ(target->currentFramebuffer, target->framebuffer);
    // The readback buffer fits the 32x32 RGBA target.
    EXPECT_EQ(target->readbackPixels.size(), 32u * 32 * 4);

    // A 100x100 target drawn into a 50x100 view is scaled to cover the height and centred across.
    // That gives a 100x100 rect whose left edge is (50-100)/2 = -25.
    renderOffScreenObject wide(100, 100);
    const screenRect tall = wide.drawToScreen(50, 100, nullptr);
    EXPECT_FLOAT_EQ(tall.left, -25);
    EXPECT_FLOAT_EQ(tall.bottom, 0);
    EXPECT_FLOAT_EQ(tall.width, 100);
    EXPECT_FLOAT_EQ(tall.height, 100);

    // Fill the target red, then show it shrunk into the left half of the window's frame.
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderOffScreenObject screen(32, 32);
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // With blending on, the drawn alpha counts, so the red is expected to arrive fully opaque.
    glEnable(GL_BLEND);
    shaderProgram* base = program(139, 135);
    // A 32x32 target drawn into 16x8 scales by 0.5 to 16x16 with its bottom at (8-16)/2 = -4. The
    // pixel at (8,4) falls inside that rect and the one at (20,4) falls outside it.
    const screenRect r = target->drawToScreen(16, 8, base);
    EXPECT_FLOAT_EQ(r.width, 16);
    EXPECT_FLOAT_EQ(r.bottom, -4);
    unsigned char inside[4] = {}, outside[4] = {};
    glReadPixels(8, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
    glReadPixels(20, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[3], 255);
    EXPECT_EQ(outside[0], 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(TextureTest, ReadbackAndBlockAverage) {
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor limits the white clear to a strip 2 wide and 4 tall at the origin.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 2, 4);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // After readback, pixel 0 of the first row is white and pixel 2 is black.
    target->readback();
    EXPECT_EQ(target->readbackPixels[0], 255);
    EXPECT_EQ(target->readbackPixels[2 * 4], 0);
    // Averages 4x4 blocks into an 8x8 output. The first block holds 8 white pixels of 16, so red
    // and alpha are 255*8/16 = 127 after truncation. The next block is all black.
    target->copyReadback();
    ASSERT_EQ(target->outputPixels.size(), 8u * 8 * 4);
    EXPECT_EQ(target->outputPixels[0], 127);
    EXPECT_EQ(target->outputPixels[3], 127);
    EXPECT_EQ(target->outputPixels[4], 0);
}

TEST_F(TextureTest, IncompleteTargetSaysSoAndIsNotUsable) {
    std::unique_ptr<renderOffScreenObject> empty;
    const std::string out = capturedStdout([&] {
        // A 0x0 target cannot make a complete framebuffer. The message appears twice: once during
        // construction and once from the explicit createTargets call.
        empty = std::make_unique<renderOffScreenObject>(0, 0);
        empty->createTargets();
    });
    EXPECT_EQ(out,
              "renderOffScreenObject::renderOffScreenObject() - ERROR! Frame buffer creation "
              "failed!\n"
              "renderOffScreenObject::renderOffScreenObject() - ERROR! Frame buffer creation "
              "failed!\n");
    EXPECT_FALSE(empty->isComplete());
    EXPECT_TRUE(empty->readbackPixels.empty());
    // Called on the incomplete target, whose readback buffer stays empty.
    empty->readback();
}
