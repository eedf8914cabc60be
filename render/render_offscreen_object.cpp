/*
 * Offscreen render targets, each with its own colour texture, depth renderbuffer and framebuffer,
 * plus a textured-quad path shared by pass objects and by on-screen display of the target. The
 * constructor builds the primary target and sizes the CPU pixel buffers; createTargets adds a
 * second target once. drawToScreen fits the current texture into a viewport. readback copies the
 * current framebuffer's pixels into readbackPixels, and copyReadback box-filters them by
 * reductionFactor into outputPixels, so readback must run first for fresh data.
 */
#include "render/render_offscreen_object.h"

#include <GL/glew.h>

#include <cstdio>

#include "render/matrix_utils.h"
#include "render/shader_program.h"

namespace {

// Strip order is bottom-left, bottom-right, top-left, top-right, matching the position arrays the
// callers build.
const float kStripTexCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
// Four RGBA whites, one per strip vertex, so the vertex colour does not tint the texture.
const float kWhite[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Draws a textured, white four-vertex strip with the names of the plain texture programs.
void drawStrip(shaderProgram* program, const float* positions, float viewportWidth,
               float viewportHeight, GLuint texture, renderPassObject* pass) {
    const GLint mvp = program->getUniformLocation("v_mvpMatrix");
    const GLint position = program->getAttribLocation("v_position");
    const GLint texCoord = program->getAttribLocation("v_texCoord");
    const GLint color = program->getAttribLocation("v_color");
    const GLint sampler = program->getUniformLocation("base_texture");
    glUseProgram(program->programId);
    if (position >= 0) glEnableVertexAttribArray(position);
    if (texCoord >= 0) glEnableVertexAttribArray(texCoord);
    if (color >= 0) glEnableVertexAttribArray(color);
    float matrix[16];
    identityMatrix(matrix);
    orthoMatrix(matrix, 0.0f, viewportWidth, 0.0f, viewportHeight, -1.0f, 1.0f);
    glUniformMatrix4fv(mvp, 1, GL_FALSE, matrix);
    // Runs after glUseProgram and the matrix write, so the pass's uniform writes go to this
    // program.
    if (pass) pass->applyUniforms();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(sampler, 0);
    // This blend function suits premultiplied colour. It changes global blend state and is not
    // reset afterwards.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (position >= 0) glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, 0, positions);
    if (texCoord >= 0) glVertexAttribPointer(texCoord, 2, GL_FLOAT, GL_FALSE, 0, kStripTexCoords);
    if (color >= 0) glVertexAttribPointer(color, 4, GL_FLOAT, GL_FALSE, 0, kWhite);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (position >= 0) glDisableVertexAttribArray(position);
    if (texCoord >= 0) glDisableVertexAttribArray(texCoord);
    if (color >= 0) glDisableVertexAttribArray(color);
}

}  // namespace

// A null program draws nothing. Otherwise the quad fills 0..width by 0..height and samples
// sourceTexture through this pass's program.
void renderPassObject::drawTexturedQuad(float width, float height) {
    if (!program) return;
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    const float positions[12] = {0, 0, 0, width, 0, 0, 0, height, 0, width, height, 0};
    drawStrip(program, positions, width, height, sourceTexture, this);
}

// complete tells whether the primary framebuffer is usable. The current texture and framebuffer
// start out at the primary target.
renderOffScreenObject::renderOffScreenObject(int width, int height) : width(width), height(height) {
    complete = buildTarget(colorTexture, framebuffer, depthBuffer);
    currentTexture = colorTexture;
    currentFramebuffer = framebuffer;
    // Negative sizes clamp to 0 so the byte count cannot wrap. At 4 bytes per RGBA pixel, 64 x 32
    // gives 8192 bytes.
    const size_t bytes = static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) * 4;
    readbackPixels.assign(bytes, 0);
    // With lowResolution the output is quarter size in each direction: 64 x 32 gives 16 x 8 x 4 =
    // 512 bytes.
    if (lowResolution)
        outputPixels.assign(static_cast<size_t>(width / 4) * (height / 4) * 4, 0);
    else
        outputPixels.assign(bytes, 0);
}

// Deletes both targets in one call each. GL ignores the zero names of a second target that was
// never built.
renderOffScreenObject::~renderOffScreenObject() {
    GLuint renderbuffers[2] = {depthBuffer, secondDepthBuffer};
    GLuint framebuffers[2] = {framebuffer, secondFramebuffer};
    GLuint textures[2] = {colorTexture, secondColorTexture};
    glDeleteRenderbuffers(2, renderbuffers);
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(2, textures);
}

// Hands the three new names back even when the framebuffer is incomplete, so the destructor still
// deletes them.
bool renderOffScreenObject::buildTarget(std::uint32_t& texture, std::uint32_t& fbo,
                                        std::uint32_t& depth) {
    GLuint ids[3] = {};
    glGenTextures(1, &ids[0]);
    glBindTexture(GL_TEXTURE_2D, ids[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &ids[1]);
    glBindFramebuffer(GL_FRAMEBUFFER, ids[1]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ids[0], 0);
    glGenRenderbuffers(1, &ids[2]);
    glBindRenderbuffer(GL_RENDERBUFFER, ids[2]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ids[2]);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok)
        std::printf(
            "renderOffScreenObject::renderOffScreenObject() - ERROR! Frame buffer creation "
            "failed!\n");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    texture = ids[0];
    fbo = ids[1];
    depth = ids[2];
    return ok;
}

// A nonzero secondFramebuffer means the second target is already built, so repeat calls do
// nothing. A failure clears complete but keeps the names.
void renderOffScreenObject::createTargets() {
    if (secondFramebuffer != 0) return;
    if (!buildTarget(secondColorTexture, secondFramebuffer, secondDepthBuffer)) complete = false;
}

// Scales the target to fill the viewport along its longer side, keeping the aspect ratio, and
// centres it. Example: a 200 x 100 target in an 800 x 600 viewport gets scale 4 and a rect of 800
// x 400 at left 0, bottom 100. The rect is returned even with a null program, so callers can map
// coordinates without drawing.
screenRect renderOffScreenObject::drawToScreen(float viewportWidth, float viewportHeight,
                                               shaderProgram* program) {
    const float scale =
        viewportHeight > viewportWidth ? viewportHeight / height : viewportWidth / width;
    screenRect rect;
    rect.width = width * scale;
    rect.height = height * scale;
    rect.left = viewportWidth / 2 - rect.width / 2;
    rect.bottom = viewportHeight / 2 - rect.height / 2;
    if (!program) return rect;
    glViewport(0, 0, static_cast<GLsizei>(viewportWidth), static_cast<GLsizei>(viewportHeight));
    const float right = rect.left + rect.width;
    const float top = rect.bottom + rect.height;
    const float positions[12] = {rect.left, rect.bottom, 0, right, rect.bottom, 0,
                                 rect.left, top,         0, right, top,         0};
    drawStrip(program, positions, viewportWidth, viewportHeight, currentTexture, nullptr);
    return rect;
}

// Reads the whole current framebuffer as RGBA bytes. It does nothing when the target size was
// zero.
void renderOffScreenObject::readback() {
    if (readbackPixels.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, currentFramebuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, readbackPixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Averages each factor x factor block per channel. With factor 2, output pixel (1,0) sums source
// columns 2..3 of rows 0..1 and multiplies by 0.25. Columns or rows left over when a size is not a
// multiple of factor are dropped, and the cast to unsigned char truncates.
void renderOffScreenObject::copyReadback() {
    const int factor = static_cast<int>(reductionFactor);
    // A zero or negative factor leaves outputPixels unchanged.
    if (factor <= 0) return;
    const int outWidth = width / factor;
    const int outHeight = height / factor;
    outputPixels.assign(static_cast<size_t>(outWidth) * outHeight * 4, 0);
    const float weight = 1.0f / static_cast<float>(factor * factor);
    for (int y = 0; y < outHeight; ++y) {
        for (int x = 0; x < outWidth; ++x) {
            for (int c = 0; c < 4; ++c) {
                float sum = 0.0f;
                for (int j = 0; j < factor; ++j)
                    for (int i = 0; i < factor; ++i)
                        sum += readbackPixels[((static_cast<size_t>(factor) * y + j) * width +
                                               factor * x + i) *
                                                  4 +
                                              c];
                outputPixels[(static_cast<size_t>(y) * outWidth + x) * 4 + c] =
                    static_cast<unsigned char>(sum * weight);
            }
        }
    }
}
