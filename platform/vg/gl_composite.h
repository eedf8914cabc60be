#pragma once

#include <cstdint>

namespace vg {

// Uploads a rectangle of a premultiplied ARGB32 frame into a texture and blends it over the GL
// framebuffer (ONE, ONE_MINUS_SRC_ALPHA), mapping the frame onto the current viewport. Needs a
// current GL context with GLEW initialised, for its whole life.
class GlComposite {
public:
    GlComposite();
    ~GlComposite();
    GlComposite(const GlComposite&) = delete;
    GlComposite& operator=(const GlComposite&) = delete;

    bool ok() const { return program_ != 0; }
    // Rectangle x0, y0 inclusive, x1, y1 exclusive, in pixels of the frame surface.
    void upload(const std::uint32_t* pixels, int strideBytes, int surfaceWidth, int surfaceHeight,
                int x0, int y0, int x1, int y1);
    // Also leaves the GL state the renderer relies on (see restoreState).
    void draw(float frameWidth, float frameHeight, int x0, int y0, int x1, int y1);
    // Program 0, array buffer 0, texture unit 0 active with no 2D texture, blending with ONE,
    // ONE_MINUS_SRC_ALPHA, scissor, depth and stencil tests off, unpack row length 0.
    void restoreState();

private:
    unsigned program_ = 0;
    unsigned vertexArray_ = 0;
    unsigned buffer_ = 0;
    unsigned texture_ = 0;
    int viewSizeLocation_ = -1;
    int textureWidth_ = 0, textureHeight_ = 0;
};

}  // namespace vg
