/*
 * Checks that vg::renderBoxGradient, which fills a block of pixels from a box-gradient paint,
 * gives within one unit per channel what vg::boxGradientPixel gives at each pixel's centre. The
 * cases include a zero radius and feather and a scaled transform.
 */
#include "platform/vg/box_gradient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The row renderer skips constant blocks; it must give what each pixel alone gives.
TEST(BoxGradient, RowsMatchThePixelFormula) {
    struct Case {
        float x, y, w, h, r, f;
        float scale;
    };
    // Fields are box x, y, width, height, corner radius and feather, then a uniform scale composed
    // into the paint's transform; 1.5 makes that transform more than the box gradient's own
    // translation.
    const Case cases[] = {
        {20, 20, 40, 40, 5, 10, 1}, {3.5f, 7, 90, 20, 12, 3, 1},  {-10, 30, 200, 8, 2, 40, 1},
        {10, 10, 50, 30, 0, 0, 1},  {15, 12, 33, 17, 4, 6, 1.5f},
    };
    for (const Case& c : cases) {
        NVGpaint paint = nvgBoxGradient(nullptr, c.x, c.y, c.w, c.h, c.r, c.f,
                                        nvgRGBA(200, 100, 50, 255), nvgRGBA(0, 0, 0, 0));
        float scale[6];
        nvgTransformScale(scale, c.scale, c.scale);
        nvgTransformMultiply(paint.xform, scale);
        // Odd sizes and a nonzero origin are used; the stride given is w pixels, so row y starts
        // at pixels[y * w].
        const int w = 97, h = 61, x0 = 1, y0 = 2;
        std::vector<std::uint32_t> pixels(w * h);
        vg::renderBoxGradient(paint, 0.75f, x0, y0, w, h, pixels.data(), w);
        float inverse[6];
        nvgTransformInverse(inverse, paint.xform);
        int worst = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float px, py;
                // The pixel centre is mapped through the inverse paint transform into the paint's
                // own space, which is where boxGradientPixel evaluates.
                nvgTransformPoint(&px, &py, inverse, x0 + x + 0.5f, y0 + y + 0.5f);
                const std::uint32_t want = vg::boxGradientPixel(paint, px, py, 0.75f);
                const std::uint32_t got = pixels[y * w + x];
                // Compares each 8-bit channel separately, keeping the largest difference over all
                // pixels.
                for (int shift = 0; shift < 32; shift += 8) {
                    const int d = std::abs(static_cast<int>((want >> shift) & 255) -
                                           static_cast<int>((got >> shift) & 255));
                    worst = std::max(worst, d);
                }
            }
        }
        EXPECT_LE(worst, 1) << c.x << " " << c.w << " " << c.f;
    }
}

}  // namespace
