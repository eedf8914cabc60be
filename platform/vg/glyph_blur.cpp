/*
 * Blurs 8-bit glyph masks in place with a Gaussian, applied as two one-dimensional passes, rows
 * first and then columns. blurReach tells callers how much margin to leave around the glyphs, and
 * the same reach sets the kernel's width, three standard deviations on each side.
 */
#include "platform/vg/glyph_blur.h"

#include <cmath>
#include <vector>

namespace vg {
namespace {

// The blur radius is about √3 standard deviations, like a box blur of that radius.
float sigmaOf(float blur) {
    return blur * 0.57735f;
}

// Normalised weights over 2 × reach + 1 taps: blur 3 gives sigma ≈ 1.73, reach 6 and 13 taps.
std::vector<float> kernel(float blur) {
    const int reach = blurReach(blur);
    const float sigma = sigmaOf(blur);
    std::vector<float> k(2 * reach + 1);
    float sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        k[i + reach] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += k[i + reach];
    }
    for (float& v : k) v /= sum;
    return k;
}

// Each nonzero source pixel is first scattered into a float line, so writing back in place never
// feeds blurred values into later ones. Taps past the ends are dropped, so the edges lose weight.
// Results are rounded and clamped to 255.
void blurLine(std::uint8_t* data, int count, int step, const std::vector<float>& k,
              std::vector<float>& scratch) {
    const int reach = static_cast<int>(k.size() / 2);
    scratch.assign(count, 0.0f);
    for (int i = 0; i < count; ++i) {
        const float v = data[i * step];
        if (v == 0) continue;
        for (int j = -reach; j <= reach; ++j) {
            const int t = i + j;
            if (t >= 0 && t < count) scratch[t] += v * k[j + reach];
        }
    }
    for (int i = 0; i < count; ++i) {
        const float v = scratch[i] + 0.5f;
        data[i * step] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
}

}  // namespace

int blurReach(float blur) {
    if (blur <= 0) return 0;
    return static_cast<int>(std::ceil(sigmaOf(blur) * 3.0f));
}

void blurMask(std::uint8_t* pixels, int width, int height, int stride, float blur) {
    // A blur of zero or less, or an empty mask, leaves the pixels as they are.
    if (blur <= 0 || width <= 0 || height <= 0) return;
    const std::vector<float> k = kernel(blur);
    std::vector<float> scratch;
    for (int y = 0; y < height; ++y) blurLine(pixels + y * stride, width, 1, k, scratch);
    for (int x = 0; x < width; ++x) blurLine(pixels + x, height, stride, k, scratch);
}

}  // namespace vg
