#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/vg/dirty_region.h"

namespace vg {

// Uploads rectangles of a premultiplied ARGB32 frame into a texture and blends them over the GL
// framebuffer (ONE, ONE_MINUS_SRC_ALPHA), mapping the frame onto the current viewport. Needs a
// current GL context with GLEW initialised, for its whole life. Successive frames take turns
// over a few textures and all of a frame's rectangles go up before one draw, so that an upload
// never waits for a draw still reading the texture (software GL would finish it first).
class GlComposite {
public:
    GlComposite();
    ~GlComposite();
    GlComposite(const GlComposite&) = delete;
    GlComposite& operator=(const GlComposite&) = delete;

    bool ok() const { return program_ != 0; }
    // Rectangles x0, y0 inclusive, x1, y1 exclusive, in pixels of the frame surface. Also leaves
    // the GL state the renderer relies on (see restoreState).
    void present(const std::uint32_t* pixels, int strideBytes, int surfaceWidth, int surfaceHeight,
                 const std::vector<PixelRect>& rects, float frameWidth, float frameHeight);
    // Program 0, array buffer 0, texture unit 0 active with no 2D texture, blending with ONE,
    // ONE_MINUS_SRC_ALPHA, scissor, depth and stencil tests off, unpack row length 0.
    void restoreState();

private:
    unsigned program_ = 0;
    unsigned vertexArray_ = 0;
    unsigned buffer_ = 0;
    struct texture {
        unsigned id = 0;
        int width = 0, height = 0;
    };
    static constexpr std::size_t kTextureCount = 4;

    // Into the next texture of the turn; false when nothing went up.
    bool upload(const std::uint32_t* pixels, int strideBytes, int surfaceWidth, int surfaceHeight,
                const std::vector<PixelRect>& rects);
    void draw(float frameWidth, float frameHeight, const std::vector<PixelRect>& rects);

    std::array<texture, kTextureCount> textures_;
    std::size_t current_ = 0;
    std::vector<float> vertices_;
    int viewSizeLocation_ = -1;
};

}  // namespace vg
