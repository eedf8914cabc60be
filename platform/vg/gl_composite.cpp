/*
 * Composites Cairo frames onto the GL framebuffer. GlComposite builds a textured-quad program, one
 * vertex array and a ring of textures. At each present it uploads the frame's dirty rectangles
 * into the next texture, then draws only those rectangles with premultiplied blending. GlBackend
 * connects this to CairoBackend's present hook, passing the surface's pixels and dirty rectangles
 * at the end of each frame. nvgCreateGL3 builds a context only when the program linked. Every path
 * out of present ends in restoreState, so the GL state after a frame is always the same.
 */
#include "platform/vg/gl_composite.h"

#include <GL/glew.h>

#include <memory>

#include "platform/vg/cairo_backend.h"

namespace vg {
namespace {

// Positions arrive in frame units and map to clip space with y flipped, so (0, 0) is the top-left
// of the view and viewSize is the bottom-right.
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

// Passes the premultiplied texel through unchanged; the blend function does the compositing.
const char* const kFragmentShader = R"(#version 330 core
uniform sampler2D frame;
in vec2 uv;
out vec4 colour;
void main() {
    colour = texture(frame, uv);
}
)";

// Returns 0 on any failure and deletes the failed shader; callers test for 0.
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

// Shaders are detached after linking so that deleting them afterwards frees them at once; returns
// 0, with the program deleted, if linking fails.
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
    // Returns with program_ still 0, so ok() is false, when GLEW has no entry points loaded or no
    // context is current.
    if (!glCreateShader || !glGenVertexArrays || !glGetString(GL_VERSION)) return;
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    GLuint program = vertex && fragment ? link(vertex, fragment) : 0;
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (!program) return;
    // The sampler always reads texture unit 0; it is set once here because a uniform keeps its
    // value in the program.
    viewSizeLocation_ = glGetUniformLocation(program, "viewSize");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "frame"), 0);
    glUseProgram(0);

    // The caller's vertex array binding is saved and put back, so building the composite does not
    // disturb it.
    GLint previousArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // Initial store of four vertices; draw replaces the store with the frame's size every time.
    glBufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // Interleaved layout: position x, y, then texture u, v, 16 bytes a vertex.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindVertexArray(previousArray);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // No storage yet: width stays 0 until upload allocates the texture for the first surface size
    // it receives.
    for (texture& t : textures_) {
        glGenTextures(1, &t.id);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    program_ = program;
}

GlComposite::~GlComposite() {
    for (texture& t : textures_)
        if (t.id) glDeleteTextures(1, &t.id);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    if (program_) glDeleteProgram(program_);
}

void GlComposite::present(const std::uint32_t* pixels, int strideBytes, int surfaceWidth,
                          int surfaceHeight, const std::vector<PixelRect>& rects, float frameWidth,
                          float frameHeight) {
    if (upload(pixels, strideBytes, surfaceWidth, surfaceHeight, rects))
        draw(frameWidth, frameHeight, rects);
    else
        restoreState();
}

bool GlComposite::upload(const std::uint32_t* pixels, int strideBytes, int surfaceWidth,
                         int surfaceHeight, const std::vector<PixelRect>& rects) {
    if (!ok() || !pixels) return false;
    // Advances the ring before writing, so current_ names the texture draw must read; with four
    // textures, a given texture is rewritten only every fourth frame.
    current_ = (current_ + 1) % kTextureCount;
    texture& t = textures_[current_];
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    // Reallocates with null data only when the size changes. The texels outside this frame's
    // rectangles are then undefined, but draw reads only the rectangles just uploaded.
    if (surfaceWidth != t.width || surfaceHeight != t.height) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // BGRA with 8_8_8_8_REV reads each 32-bit word as ARGB in native order, which is how
        // Cairo's ARGB32 stores pixels.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, surfaceWidth, surfaceHeight, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        t.width = surfaceWidth;
        t.height = surfaceHeight;
    }
    // Row length in pixels lets each sub-image start inside the full surface: a rectangle at (10,
    // 20) with a stride of 4096 bytes (1024 pixels) starts at pixel 20 × 1024 + 10 = 20490.
    const int stridePixels = strideBytes / 4;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stridePixels);
    bool uploaded = false;
    for (const PixelRect& r : rects) {
        if (r.empty()) continue;
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV,
                        pixels + static_cast<std::ptrdiff_t>(r.y0) * stridePixels + r.x0);
        uploaded = true;
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return uploaded;
}

void GlComposite::draw(float frameWidth, float frameHeight, const std::vector<PixelRect>& rects) {
    const texture& t = textures_[current_];
    // Nothing is drawn when no texture is allocated yet or the frame size is zero, negative or
    // NaN.
    if (t.width == 0 || !(frameWidth > 0) || !(frameHeight > 0)) {
        restoreState();
        return;
    }
    // Positions stay in surface pixels and are scaled to the view by the frame-size uniform;
    // texture coordinates are the same pixels divided by the texture size.
    const float tw = static_cast<float>(t.width), th = static_cast<float>(t.height);
    // Two triangles a rectangle, in the order the rectangles come.
    vertices_.clear();
    for (const PixelRect& r : rects) {
        if (r.empty()) continue;
        const float x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
        // Two triangles share the diagonal from (x1, y0) to (x0, y1); culling is switched off
        // below, so their winding does not matter.
        const float corners[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const auto& c : corners)
            vertices_.insert(vertices_.end(), {c[0], c[1], c[0] / tw, c[1] / th});
    }
    GLint previousArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    // Culling is the only state put back as it was; everything else is forced to what restoreState
    // sets.
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // The source is premultiplied, so its colour is added unchanged and the destination is kept in
    // proportion to 1 − source alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    glUseProgram(program_);
    glUniform2f(viewSizeLocation_, frameWidth, frameHeight);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // A fresh store each frame, so the write does not wait for the last draw from it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / 4));

    // The caller's vertex array is restored before the shared state is reset.
    glBindVertexArray(previousArray);
    restoreState();
    if (cull) glEnable(GL_CULL_FACE);
}

// Does nothing if the program was never built.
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
    // An empty frame skips upload and draw but still leaves the same GL state.
    void present(const DirtyRegion& dirty, float frameWidth, float frameHeight) override {
        if (dirty.empty()) {
            composite_->restoreState();
            return;
        }
        composite_->present(pixels(), stride(), width(), height(), dirty.rects(), frameWidth,
                            frameHeight);
    }

private:
    std::unique_ptr<GlComposite> composite_;
};

}  // namespace

}  // namespace vg

// Returns null when the composite has no program, so a context is made only over a working GL
// path.
NVGcontext* nvgCreateGL3(int flags) {
    auto composite = std::make_unique<vg::GlComposite>();
    if (!composite->ok()) return nullptr;
    return vg::createContext(std::make_unique<vg::GlBackend>(std::move(composite)), flags, false);
}
