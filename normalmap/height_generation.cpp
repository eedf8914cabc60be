/*
 * Turns a four-channel 8-bit sprite into float height grids in three ways: an alpha-mask distance
 * bevel, a scaled channel sum, and a ten-pass shape-from-shading estimate under a light given by
 * tilt and slant. Each shading pass updates every pixel's height and variance from the previous
 * pass's heights of its own row and the row above, with scalar and SIMD steps doing identical
 * arithmetic. Row stripes recompute their own lead-in rows, so threads share only the read-only
 * source and write disjoint result rows. Blurred copies go into a thread-local scratch matrix
 * reused between calls.
 */
#include "normalmap/height_generation.h"

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace NMapTools {

namespace {

// The blurred sprite copy of the generators, kept between calls.
struct shadingScratch {
    cv::Mat blurred;
};

shadingScratch& scratch() {
    // thread_local gives each calling thread its own scratch, so concurrent calls never share the
    // blurred matrix, and it keeps its allocation between calls.
    thread_local shadingScratch grids;
    return grids;
}

// The sprite blurred count times, in a kept work matrix when a blur is needed.
const cv::Mat& blurredSprite(const cv::Mat& sprite, int blurs, cv::Mat& work) {
    // Without blurs the sprite itself is returned and nothing is copied.
    if (blurs <= 0) return sprite;
    sprite.copyTo(work);
    for (int i = 0; i < blurs; ++i) gaussianBlurInPlace(work);
    return work;
}

// Light-independent constants of one shape-from-shading pass.
struct shadingLight {
    float ps;
    float qs;
    // 1 + ps² + qs², summed in double and rounded to float.
    float pqs;
    float rootPqs;
    // The root of the float pqs taken in double, for the quotient the step computes in double.
    double rootPqsWide;
    float psPlusQs;
    // Where p = q = 0 only the brightness, the variance and the height vary; with ps + qs not 0
    // no sign of zero can tell the shortcut apart.
    bool flatShortcut;
    // flatMaxC and flatD are c and d of a step with p = q = 0, computed once per call.
    float flatMaxC;
    float flatD;
};

// One element of a pass; the vector loop below does the same operations in the same order.
inline void shadingStep(float p, float q, float e, float z, float& s, float& zOut,
                        const shadingLight& l) {
    // 1 + p² + q² is summed in double and rounded to float, as the vector path does with its
    // widened lanes.
    const float pq = static_cast<float>(1.0 + static_cast<double>(p) * p +
                                        static_cast<double>(q) * q);
    const float rootPq = std::sqrt(pq);
    const float denominator = rootPq * l.rootPqs;
    const float linear = 1.0f + p * l.ps + q * l.qs;
    const float c = linear / denominator;
    // In double and rounded back this equals the single-precision difference.
    const float f = -(e - std::max(0.0f, c));
    const double pqWide = pq;
    const float quotient = static_cast<float>(
        (static_cast<double>(p) + q) *
        (1.0 + static_cast<double>(p) * l.ps + static_cast<double>(q) * l.qs) /
        (std::sqrt(pqWide * pqWide * pqWide) * l.rootPqsWide));
    const float d = -(l.psPlusQs / denominator - quotient);
    const float sd = s * d;
    // The 1e-8 keeps the gain finite: with d = 0, sd is 0, k is 0, and both s and z stay
    // unchanged.
    const float k = sd / (1e-8f + sd * d);
    s = (1.0f - k * d) * s;
    // The sum stays unsimplified because in float (f + d·z) - d·z need not equal f, and the vector
    // paths repeat it exactly.
    zOut = z + k * ((f + d * z) - d * z);
}

#if CV_SIMD128 && CV_SIMD128_64F
inline cv::v_float32x4 flatShadingVector(const cv::v_float32x4& e, const cv::v_float32x4& z,
                                         cv::v_float32x4& s, const shadingLight& l) {
    using namespace cv;
    // shadingStep with p = q = 0, where c and d reduce to the precomputed flatMaxC and flatD.
    const v_float32x4 f = v_setall_f32(-1.0f) * (e - v_setall_f32(l.flatMaxC));
    const v_float32x4 d = v_setall_f32(l.flatD);
    const v_float32x4 sd = s * d;
    const v_float32x4 k = sd / (v_setall_f32(1e-8f) + sd * d);
    s = (v_setall_f32(1.0f) - k * d) * s;
    return z + k * ((f + d * z) - d * z);
}

inline cv::v_float32x4 shadingVector(const cv::v_float32x4& p, const cv::v_float32x4& q,
                                     const cv::v_float32x4& e, const cv::v_float32x4& z,
                                     cv::v_float32x4& s, const shadingLight& l) {
    using namespace cv;
    const v_float64x2 one = v_setall_f64(1.0);
    const v_float64x2 pLo = v_cvt_f64(p), pHi = v_cvt_f64_high(p);
    const v_float64x2 qLo = v_cvt_f64(q), qHi = v_cvt_f64_high(q);
    // Lanes are widened into two double pairs so pq and the quotient round as in the scalar step.
    const v_float32x4 pq = v_cvt_f32(one + pLo * pLo + qLo * qLo, one + pHi * pHi + qHi * qHi);
    const v_float32x4 rootPq = v_sqrt(pq);
    const v_float32x4 denominator = rootPq * v_setall_f32(l.rootPqs);
    const v_float32x4 linear = v_setall_f32(1.0f) + p * v_setall_f32(l.ps) +
                               q * v_setall_f32(l.qs);
    const v_float32x4 c = linear / denominator;
    const v_float32x4 minusOne = v_setall_f32(-1.0f);
    const v_float32x4 f = minusOne * (e - v_max(c, v_setzero_f32()));
    const v_float64x2 psWide = v_setall_f64(l.ps), qsWide = v_setall_f64(l.qs);
    const v_float64x2 rootPqsWide = v_setall_f64(l.rootPqsWide);
    const v_float64x2 pqLo = v_cvt_f64(pq), pqHi = v_cvt_f64_high(pq);
    const v_float64x2 quotientLo = (pLo + qLo) * (one + pLo * psWide + qLo * qsWide) /
                                   (v_sqrt(pqLo * pqLo * pqLo) * rootPqsWide);
    const v_float64x2 quotientHi = (pHi + qHi) * (one + pHi * psWide + qHi * qsWide) /
                                   (v_sqrt(pqHi * pqHi * pqHi) * rootPqsWide);
    const v_float32x4 quotient = v_cvt_f32(quotientLo, quotientHi);
    const v_float32x4 d = minusOne * (v_setall_f32(l.psPlusQs) / denominator - quotient);
    const v_float32x4 sd = s * d;
    const v_float32x4 k = sd / (v_setall_f32(1e-8f) + sd * d);
    s = (v_setall_f32(1.0f) - k * d) * s;
    return z + k * ((f + d * z) - d * z);
}
#endif

// One row of a pass: reads the previous pass's heights of this row and the row above, updates
// the variance in place and writes the new heights times factor.
void shadingRow(const float* z, const float* zUp, bool firstRow, const float* e, float* s,
                float* out, int cols, const shadingLight& light, float factor) {
    // The first row and the first column have p = q = 0.
    int j = 0;
    if (firstRow) {
        for (; j < cols; ++j) {
            shadingStep(0.0f, 0.0f, e[j], z[j], s[j], out[j], light);
            out[j] *= factor;
        }
        return;
    }
    if (cols > 0) {
        shadingStep(0.0f, 0.0f, e[0], z[0], s[0], out[0], light);
        out[0] *= factor;
        j = 1;
    }
#if CV_SIMD128 && CV_SIMD128_64F
    const cv::v_float32x4 scale = cv::v_setall_f32(factor);
    for (; j + 4 <= cols; j += 4) {
        const cv::v_float32x4 zc = cv::v_load(z + j);
        // p and q are the differences from the left neighbour and from the pixel above, taken from
        // the previous pass's heights.
        const cv::v_float32x4 p = zc - cv::v_load(z + j - 1);
        const cv::v_float32x4 q = zc - cv::v_load(zUp + j);
        cv::v_float32x4 sv = cv::v_load(s + j);
        const cv::v_float32x4 zero = cv::v_setzero_f32();
        // A block takes the flat step only when all four lanes are flat; one sloped lane sends the
        // whole block through the full step.
        const bool flat = light.flatShortcut && cv::v_check_all((p == zero) & (q == zero));
        const cv::v_float32x4 zn = flat ? flatShadingVector(cv::v_load(e + j), zc, sv, light)
                                        : shadingVector(p, q, cv::v_load(e + j), zc, sv, light);
        cv::v_store(s + j, sv);
        cv::v_store(out + j, zn * scale);
    }
#endif
    // The remaining columns, or every column without 64-bit SIMD lanes, take the scalar step.
    for (; j < cols; ++j) {
        shadingStep(z[j] - z[j - 1], z[j] - zUp[j], e[j], z[j], s[j], out[j], light);
        out[j] *= factor;
    }
}

constexpr int kShadingPasses = 10;

// Rows [begin, end) of the result after all passes. Pass t of row i needs pass t - 1 of rows
// i - 1 and i only, so the passes run as a wavefront over a few rows kept in small rings; the
// rows above begin are recomputed from the initial state, so stripes share nothing.
void shadingStripe(const cv::Mat& source, const shadingLight& light, float scale, int begin,
                   int end, cv::Mat& result) {
    const int cols = source.cols;
    // Starting passes - 1 rows above begin supplies what the later passes of begin depend on;
    // begin 128 gives first 119.
    const int first = std::max(0, begin - (kShadingPasses - 1));
    // Ten ring rows suffice: row r uses its brightness and variance from step r to r + 9, and row
    // r + 10, which reuses the slot, starts at step r + 10.
    constexpr int kRing = kShadingPasses;
    std::vector<float> brightness(static_cast<size_t>(kRing) * cols);
    std::vector<float> variance(static_cast<size_t>(kRing) * cols);
    // Two rows per pass, picked by row parity, hold a pass's output for the current row and the
    // row above.
    std::vector<float> heights(static_cast<size_t>(kShadingPasses) * 2 * cols);
    const std::vector<float> zeroRow(cols, 0.0f);
    const auto heightRow = [&](int pass, int row) {
        return heights.data() + (static_cast<size_t>(pass) * 2 + (row & 1)) * cols;
    };
    for (int step = first; step < end + kShadingPasses - 1; ++step) {
        // Passes run from last to first so that pass t + 1 reads a height slot before pass t, two
        // rows further down, overwrites the same parity slot in this step.
        for (int pass = kShadingPasses - 1; pass >= 0; --pass) {
            const int row = step - pass;
            // Pass t is needed from row begin - (passes - 1 - t) on.
            if (row < std::max(first, begin - (kShadingPasses - 1 - pass)) || row >= end) continue;
            const size_t ring = static_cast<size_t>(row % kRing) * cols;
            float* e = brightness.data() + ring;
            float* s = variance.data() + ring;
            if (pass == 0) {
                const cv::Vec4b* in = source.ptr<cv::Vec4b>(row);
                for (int j = 0; j < cols; ++j) {
                    // Brightness is the largest of the first three channels scaled to 0..1, and
                    // variance starts at 0.01 at pass 0.
                    e[j] = static_cast<float>(std::max({in[j][0], in[j][1], in[j][2]})) / 255.0f;
                    s[j] = 0.01f;
                }
            }
            // Pass 0 starts from zero heights, and row 0 reads the zero row as the row above.
            const float* z = pass == 0 ? zeroRow.data() : heightRow(pass - 1, row);
            const float* zUp =
                pass == 0 || row == 0 ? zeroRow.data() : heightRow(pass - 1, row - 1);
            const bool last = pass == kShadingPasses - 1;
            // Only the last pass writes the result and applies scale, so earlier passes work on
            // unscaled heights.
            float* out = last ? result.ptr<float>(row) : heightRow(pass, row);
            shadingRow(z, zUp, row == 0, e, s, out, cols, light, last ? scale : 1.0f);
        }
    }
}

}  // namespace

void gaussianBlurInPlace(cv::Mat& matrix) {
    if (matrix.empty()) return;
    // BORDER_DEFAULT reflects at the edges without repeating the edge pixel, and sigma 0 makes
    // OpenCV derive it from the 5×5 size.
    cv::GaussianBlur(matrix, matrix, cv::Size(5, 5), 0.0, 0.0, cv::BORDER_DEFAULT);
}

cv::Mat blurRepeated(const cv::Mat& matrix, int count) {
    cv::Mat copy = matrix.clone();
    for (int i = 0; i < count; ++i) gaussianBlurInPlace(copy);
    return copy;
}

cv::Mat makeFloatGrid(int rows, int columns) {
    // Negative sizes clamp to zero, giving an empty grid.
    return cv::Mat::zeros(std::max(rows, 0), std::max(columns, 0), CV_32FC1);
}

cv::Mat bevelFromAlpha(const cv::Mat& sprite, float scale) {
    if (sprite.empty()) return cv::Mat(sprite.rows, sprite.cols, CV_32FC1);
    cv::Mat mask(sprite.rows, sprite.cols, CV_8UC1);
    for (int i = 0; i < sprite.rows; ++i) {
        const cv::Vec4b* in = sprite.ptr<cv::Vec4b>(i);
        unsigned char* out = mask.ptr<unsigned char>(i);
        // Nonzero alpha marks the inside; distanceTransform measures each inside pixel's distance
        // to the nearest transparent one, and normalize maps that to 0..1 before scale.
        for (int j = 0; j < sprite.cols; ++j) out[j] = in[j][3] != 0 ? 255 : 0;
    }
    cv::Mat distance;
    cv::distanceTransform(mask, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    cv::Mat height;
    cv::normalize(distance, height, 0.0, 1.0, cv::NORM_MINMAX, CV_32F);
    for (int i = 0; i < height.rows; ++i) {
        float* row = height.ptr<float>(i);
        for (int j = 0; j < height.cols; ++j) row[j] = row[j] * scale;
    }
    return height;
}

cv::Mat heightFromLuminance(const cv::Mat& sprite, float scale, int blurs) {
    const cv::Mat& source = blurredSprite(sprite, blurs, scratch().blurred);
    cv::Mat height(sprite.rows, sprite.cols, CV_32FC1);
    cv::parallel_for_(cv::Range(0, sprite.rows), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            const cv::Vec4b* in = source.ptr<cv::Vec4b>(i);
            float* out = height.ptr<float>(i);
            for (int j = 0; j < sprite.cols; ++j) {
                const int sum = in[j][0] + in[j][1] + in[j][2];
                // The three-channel sum times 0.25 / 255 peaks at 0.75·scale: white, summing to
                // 765, gives 0.75.
                out[j] = static_cast<float>(sum) * 0.25f / 255.0f * scale;
            }
        }
    });
    return height;
}

cv::Mat shapeFromShading(const cv::Mat& sprite, float tilt, float slant, float scale,
                         int blurs) {
    const int rows = sprite.rows;
    const int cols = sprite.cols;
    cv::Mat result = makeFloatGrid(rows, cols);
    // ps and qs split tan(slant) by the tilt angle; slant 0 gives 0 for both.
    const float ps = std::cos(tilt) * std::sin(slant) / std::cos(slant);
    const float qs = std::sin(tilt) * std::sin(slant) / std::cos(slant);
    // A light at (or beyond) the horizon gives no shading to follow.
    if (!std::isfinite(ps) || !std::isfinite(qs) || rows == 0 || cols == 0) return result;

    shadingLight light;
    light.ps = ps;
    light.qs = qs;
    light.pqs = static_cast<float>(1.0 + static_cast<double>(ps) * ps +
                                   static_cast<double>(qs) * qs);
    light.rootPqs = std::sqrt(light.pqs);
    light.rootPqsWide = std::sqrt(static_cast<double>(light.pqs));
    light.psPlusQs = ps + qs;
    const float flatDenominator = 1.0f * light.rootPqs;
    light.flatShortcut = light.psPlusQs != 0.0f;
    // The flat constants repeat the full step's expressions with p = q = 0, so they round exactly
    // as it would.
    light.flatMaxC = std::max(0.0f, (1.0f + 0.0f * ps + 0.0f * qs) / flatDenominator);
    light.flatD = -(light.psPlusQs / flatDenominator - 0.0f);

    const cv::Mat& source = blurredSprite(sprite, blurs, scratch().blurred);
    // Stripes of at least 64 rows, one per thread.
    const int stripes = std::max(1, std::min(cv::getNumThreads(), rows / 64));
    cv::parallel_for_(
        cv::Range(0, stripes),
        [&](const cv::Range& range) {
            for (int k = range.start; k < range.end; ++k)
                shadingStripe(source, light, scale, static_cast<int>(static_cast<long>(rows) * k / stripes),
                              static_cast<int>(static_cast<long>(rows) * (k + 1) / stripes), result);
        },
        stripes);
    return result;
}

}  // namespace NMapTools
