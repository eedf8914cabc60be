#pragma once

#include <cstdint>

#include "platform/vg/nanovg_layer.h"

// A context that draws with Cairo and FreeType like the GL one but keeps its frame in memory
// instead of compositing it, for pixel tests and benchmarks without OpenGL.
NVGcontext* nvgCreateRaster(int flags);

// The frame surface as drawn so far (valid until the next nvgBeginFrame): premultiplied ARGB32
// pixels in native byte order, rows of `stride` bytes, top row first. Null without a frame.
struct NVGrasterView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    // The rectangle drawn into since the frame began (x0, y0 inclusive, x1, y1 exclusive).
    int dirtyX0 = 0, dirtyY0 = 0, dirtyX1 = 0, dirtyY1 = 0;
};
NVGrasterView nvgRasterView(NVGcontext* ctx);
