#pragma once

#include <cstdint>

#include "platform/vg/nanovg_layer.h"

namespace vg {

// Colour of a box gradient at a point of paint space: the inner colour inside the rounded
// rectangle, the outer colour outside, blended across a band of the feather's width centred on
// its edge. Premultiplied ARGB32 with the alpha factor applied.
std::uint32_t boxGradientPixel(const NVGpaint& paint, float px, float py, float alpha);

// Fills a premultiplied ARGB32 image whose pixel (0, 0) sits at device (x0, y0); paint.xform
// maps paint space to device units.
void renderBoxGradient(const NVGpaint& paint, float alpha, int x0, int y0, int width, int height,
                       std::uint32_t* pixels, int stridePixels);

}  // namespace vg
