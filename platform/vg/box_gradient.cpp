/*
 * Rasterises a box gradient in software. The signed distance from a point to a rounded rectangle
 * becomes a band position from 0 (inner colour) to 1 (outer colour). At that position, pack blends
 * the two premultiplied colours into one ARGB32 word. renderBoxGradient maps each device pixel
 * centre into paint space through the inverse transform and reads a precomputed colour table
 * instead of blending per pixel.
 */
#include "platform/vg/box_gradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vg {
namespace {

// Signed distance to a rounded rectangle centred on the origin.
float roundedRectDistance(float px, float py, float halfW, float halfH, float radius) {
    const float dx = std::fabs(px) - (halfW - radius);
    const float dy = std::fabs(py) - (halfH - radius);
    const float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    return std::min(std::max(dx, dy), 0.0f) + std::sqrt(ox * ox + oy * oy) - radius;
}

struct Premultiplied {
    float a, r, g, b;
};

// Channels are clamped before being scaled by the clamped alpha, so each stays within 0..a.
Premultiplied premultiply(const NVGcolor& c, float alpha) {
    const float a = std::clamp(c.a * alpha, 0.0f, 1.0f);
    return {a, std::clamp(c.r, 0.0f, 1.0f) * a, std::clamp(c.g, 0.0f, 1.0f) * a,
            std::clamp(c.b, 0.0f, 1.0f) * a};
}

std::uint32_t pack(const Premultiplied& in, const Premultiplied& out, float t) {
    auto channel = [t](float i, float o) {
        // Rounds to nearest: halfway between alpha 1 and alpha 0 gives 0.5 * 255 + 0.5 = 128 after
        // truncation.
        return static_cast<std::uint32_t>((i + (o - i) * t) * 255.0f + 0.5f);
    };
    return (channel(in.a, out.a) << 24) | (channel(in.r, out.r) << 16) |
           (channel(in.g, out.g) << 8) | channel(in.b, out.b);
}

float bandPosition(const NVGpaint& paint, float px, float py) {
    const float halfW = std::fabs(paint.extent[0]), halfH = std::fabs(paint.extent[1]);
    // Capping the radius at the smaller half side keeps the shrunken box in roundedRectDistance
    // from having a negative size.
    const float radius = std::clamp(paint.radius, 0.0f, std::min(halfW, halfH));
    const float d = roundedRectDistance(px, py, halfW, halfH, radius);
    if (paint.feather < 1e-3f) return d < 0 ? 0.0f : 1.0f;
    // The band is centred on the edge: with feather 4, d = -2 gives 0, d = 0 gives 0.5 and d = 2
    // gives 1.
    return std::clamp((d + paint.feather * 0.5f) / paint.feather, 0.0f, 1.0f);
}

}  // namespace

std::uint32_t boxGradientPixel(const NVGpaint& paint, float px, float py, float alpha) {
    return pack(premultiply(paint.innerColor, alpha), premultiply(paint.outerColor, alpha),
                bandPosition(paint, px, py));
}

void renderBoxGradient(const NVGpaint& paint, float alpha, int x0, int y0, int width, int height,
                       std::uint32_t* pixels, int stridePixels) {
    float inverse[6];
    nvgTransformInverse(inverse, paint.xform);
    const Premultiplied in = premultiply(paint.innerColor, alpha);
    const Premultiplied out = premultiply(paint.outerColor, alpha);
    // Colours by band position, so that a pixel costs one distance and one look-up.
    constexpr int kSteps = 1024;
    // With 1025 entries both ends are exact: t = 0 reads entry 0 and t = 1 reads entry 1024.
    std::vector<std::uint32_t> table(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i) table[i] = pack(in, out, static_cast<float>(i) / kSteps);
    auto colourAt = [&](float px, float py) {
        return table[static_cast<int>(bandPosition(paint, px, py) * kSteps + 0.5f)];
    };
    // Without rotation the band position only grows with |px| along a row, so a block whose
    // ends are both fully inside (or both fully outside, away from px = 0) is one colour.
    const bool axisAligned = inverse[1] == 0.0f && inverse[2] == 0.0f;
    constexpr int kBlock = 8;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stridePixels;
        const float dy = y0 + y + 0.5f;
        const float startX = inverse[0] * (x0 + 0.5f) + inverse[2] * dy + inverse[4];
        const float startY = inverse[1] * (x0 + 0.5f) + inverse[3] * dy + inverse[5];
        auto pointX = [&](int x) { return startX + inverse[0] * x; };
        auto pointY = [&](int x) { return startY + inverse[1] * x; };
        int x = 0;
        if (axisAligned) {
            for (; x + kBlock <= width; x += kBlock) {
                const float pa = pointX(x), pb = pointX(x + kBlock - 1);
                const float ta = bandPosition(paint, pa, startY);
                const float tb = bandPosition(paint, pb, startY);
                const bool crossesCentre = (pa < 0) != (pb < 0);
                // Both ends inside means the whole block is inside, because the rounded rectangle
                // is convex and the row keeps one paint-space y.
                if (ta == tb && (ta == 0.0f || (ta == 1.0f && !crossesCentre))) {
                    std::fill(row + x, row + x + kBlock, ta == 0.0f ? table[0] : table[kSteps]);
                } else {
                    for (int i = x; i < x + kBlock; ++i) row[i] = colourAt(pointX(i), startY);
                }
            }
        }
        // Finishes the pixels after the last whole block, and every pixel of a rotated or skewed
        // paint.
        for (; x < width; ++x) row[x] = colourAt(pointX(x), pointY(x));
    }
}

}  // namespace vg
