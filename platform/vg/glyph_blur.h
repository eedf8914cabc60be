#pragma once

#include <cstdint>

namespace vg {

// Extra pixels a blur of the given radius reaches beyond the glyphs.
int blurReach(float blur);

// Blurs an 8-bit mask in place with a separable Gaussian of the given radius.
void blurMask(std::uint8_t* pixels, int width, int height, int stride, float blur);

}  // namespace vg
