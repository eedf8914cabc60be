#include "platform/vg/gl_composite.h"

#include <GL/glew.h>

#include <memory>

#include "platform/vg/cairo_backend.h"

namespace vg {
namespace {

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
uniform vec2 viewSize;
out vec2 uv;
void main() {
    uv = texCoord;
    gl_Position = vec4(position.x / viewSize.x * 2.0 - 1.0, 1.0 - position.y / viewSize.y * 2.0,
                       0.0, 1.0);
}
)";

const char* const kFragmentShader = R"(#version 330 core
uniform sampler2D frame;
in vec2 uv;
out vec4 colour;
void main() {
    colour = texture(frame, uv);
}
)";

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    if (!shader) return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint link(GLuint vertex, GLuint fragment) {
    GLuint program = glCreateProgram();
    if (!program) return 0;
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

GlComposite::GlComposite() {
    if (!glCreateShader || !glGenVertexArrays || !glGetString(GL_VERSION)) return;
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    GLuint program = vertex && fragment ? link(vertex, fragment) : 0;
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (!program) return;
    viewSizeLocation_ = glGetUniformLocation(program, "viewSize");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "frame"), 0);
    glUseProgram(0);

    GLint previousArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindVertexArray(previousArray);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glGenTextures(1, &texture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    program_ = program;
}

GlComposite::~GlComposite() {
    if (texture_) glDeleteTextures(1, &texture_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    if (program_) glDeleteProgram(program_);
}

void GlComposite::upload(const std::uint32_t* pixels, int strideBytes, int surfaceWidth,
                         int surfaceHeight, int x0, int y0, int x1, int y1) {
    if (!ok() || !pixels || x1 <= x0 || y1 <= y0) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    if (surfaceWidth != textureWidth_ || surfaceHeight != textureHeight_) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, surfaceWidth, surfaceHeight, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        textureWidth_ = surfaceWidth;
        textureHeight_ = surfaceHeight;
    }
    const int stridePixels = strideBytes / 4;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stridePixels);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_BGRA,
                    GL_UNSIGNED_INT_8_8_8_8_REV,
                    pixels + static_cast<std::ptrdiff_t>(y0) * stridePixels + x0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GlComposite::draw(float frameWidth, float frameHeight, int x0, int y0, int x1, int y1) {
    if (!ok() || x1 <= x0 || y1 <= y0 || textureWidth_ == 0 || !(frameWidth > 0) ||
        !(frameHeight > 0))
        return;
    const float tw = static_cast<float>(textureWidth_), th = static_cast<float>(textureHeight_);
    const float fx0 = x0, fy0 = y0, fx1 = x1, fy1 = y1;
    const float quad[16] = {fx0, fy0, fx0 / tw, fy0 / th, fx1, fy0, fx1 / tw, fy0 / th,
                            fx0, fy1, fx0 / tw, fy1 / th, fx1, fy1, fx1 / tw, fy1 / th};
    GLint previousArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    glUseProgram(program_);
    glUniform2f(viewSizeLocation_, frameWidth, frameHeight);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    glBindVertexArray(previousArray);
    restoreState();
    if (cull) glEnable(GL_CULL_FACE);
}

void GlComposite::restoreState() {
    if (!ok()) return;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
}

namespace {

// The raster back end whose frames end composited over the GL framebuffer.
class GlBackend : public CairoBackend {
public:
    explicit GlBackend(std::unique_ptr<GlComposite> composite) : composite_(std::move(composite)) {}

protected:
    void present(const DirtyRegion& dirty, float frameWidth, float frameHeight) override {
        if (dirty.empty()) {
            composite_->restoreState();
            return;
        }
        for (const PixelRect& r : dirty.rects()) {
            composite_->upload(pixels(), stride(), width(), height(), r.x0, r.y0, r.x1, r.y1);
            composite_->draw(frameWidth, frameHeight, r.x0, r.y0, r.x1, r.y1);
        }
    }

private:
    std::unique_ptr<GlComposite> composite_;
};

}  // namespace

}  // namespace vg

NVGcontext* nvgCreateGL3(int flags) {
    auto composite = std::make_unique<vg::GlComposite>();
    if (!composite->ok()) return nullptr;
    return vg::createContext(std::make_unique<vg::GlBackend>(std::move(composite)), flags, false);
}
