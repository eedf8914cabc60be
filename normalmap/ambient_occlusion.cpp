/*
 * Computes an ambient-occlusion image from a height field and saves it as a PNG. For each element,
 * occlusionTerm takes a tenth of the rise of the first higher neighbour within two rows and
 * columns. occlusionByte adds that term once per ray, averages it, clamps it to maxOcc and maps it
 * to a grey byte, where no occlusion gives 255. Rows run in parallel, and interior elements take a
 * SIMD path that does the same steps four lanes at a time. The shared generator state still moves
 * by one step per ray and element, jumped directly by advanceRandomState.
 */
#include "normalmap/ambient_occlusion.h"

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

#include "normalmap/byte_conversion.h"
#include "normalmap/height_generation.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/png_writer.h"
#include "normalmap/project_paths.h"
#include "normalmap/shared_random.h"

namespace NMapTools {

namespace {

// Multiplier and increment of the generator step x to a times x plus c, wrapping modulo 2 to the
// 32.
constexpr std::uint32_t kMultiplier = 214013u;
constexpr std::uint32_t kIncrement = 2531011u;

// Every listed neighbour's square holds the centre, so each ray hits the first higher
// neighbour in list order (rows, then columns, both ascending; the centre's row and column
// are never neighbours), and every ray adds the same term.
inline float occlusionTerm(const cv::Mat& height, int i, int j) {
    const float centre = height.at<float>(i, j);
    // E.g. centre 1.0, with (i-2, j-2) at 0.5 and (i-2, j-1) at 3.0, gives 0.1 times 2.0 = 0.2;
    // later and higher neighbours are never examined.
    for (int x = i - 2; x <= i + 2; ++x) {
        // Rows and columns off the field are skipped, so edge elements simply have fewer
        // candidates.
        if (x == i || x < 0 || x >= height.rows) continue;
        const float* row = height.ptr<float>(x);
        for (int y = j - 2; y <= j + 2; ++y) {
            if (y == j || y < 0 || y >= height.cols) continue;
            const float rise = row[y] - centre;
            if (rise > 0.0f) return 0.1f * rise;
        }
    }
    return 0.0f;
}

// g of one element: the term added once per ray in single precision, as the rays add it.
inline unsigned char occlusionByte(float term, int rays, float maxOcc) {
    float sum = 0.0f;
    for (int k = 0; k < rays; ++k) {
        // E.g. a term of 0.25 over 5 rays sums to 1.25 and averages 0.25; with maxOcc 1.0 the byte
        // is 0.75 times 255 = 191.25, truncated to 191.
        const float next = sum + term;
        // Once the term no longer changes the sum, no later ray does either.
        if (next == sum) break;
        sum = next;
    }
    const float average = sum / static_cast<float>(rays);
    // Clamping at maxOcc makes the strongest occlusion 0 and keeps the scaled value from going
    // negative.
    const float kept = average < maxOcc ? average : maxOcc;
    return truncateToByte((maxOcc - kept) / maxOcc * 255.0f);
}

void occlusionRow(const cv::Mat& height, int i, int rays, float maxOcc, cv::Vec4b* out) {
    const int cols = height.cols;
    // Only rows with two rows on each side may take the vector path, which reads rows i-2 to i+2
    // without bounds checks.
    const bool interiorRowIndex = i >= 2 && i + 2 < height.rows;
    int j = 0;
    if (interiorRowIndex) {
        // The first two columns lack two left neighbours, so they go through the scalar path.
        for (; j < 2 && j < cols; ++j) {
            const unsigned char g = occlusionByte(occlusionTerm(height, i, j), rays, maxOcc);
            out[j] = cv::Vec4b(g, g, g, 255);
        }
#if CV_SIMD128
        using namespace cv;
        const float* rowsAround[4] = {height.ptr<float>(i - 2), height.ptr<float>(i - 1),
                                      height.ptr<float>(i + 1), height.ptr<float>(i + 2)};
        const float* centreRow = height.ptr<float>(i);
        const v_float32x4 zero = v_setzero_f32(), tenth = v_setall_f32(0.1f);
        const v_float32x4 rayCount = v_setall_f32(static_cast<float>(rays));
        const v_float32x4 maximum = v_setall_f32(maxOcc), full = v_setall_f32(255.0f);
        const v_uint8x16 opaque = v_setall_u8(255);
        // Blocks of 16 stop two columns short of the end so reads up to j+17 stay in the row. E.g.
        // with 40 columns, blocks start at 2 and 18, and columns 34 to 39 finish in the scalar
        // loop.
        for (; j + 16 <= cols - 2; j += 16) {
            v_float32x4 term[4];
            for (int k = 0; k < 4; ++k) {
                const int c = j + 4 * k;
                const v_float32x4 centre = v_load(centreRow + c);
                // The first of two candidates that rises above the centre; associative, so the
                // sixteen neighbours reduce as a tree in list order.
                const auto first = [&centre](const v_float32x4& a, const v_float32x4& b) {
                    // Lane by lane, keeps a where it rises above the centre and otherwise b.
                    return v_select(a > centre, a, b);
                };
                v_float32x4 rowFirst[4];
                for (int r = 0; r < 4; ++r) {
                    const float* row = rowsAround[r] + c;
                    // Within each row the candidates go y-2, y-1, y+1, y+2, and rows go up,
                    // matching the scalar list order.
                    rowFirst[r] = first(first(v_load(row - 2), v_load(row - 1)),
                                        first(v_load(row + 1), v_load(row + 2)));
                }
                const v_float32x4 winner =
                    first(first(rowFirst[0], rowFirst[1]), first(rowFirst[2], rowFirst[3]));
                const v_float32x4 rise = winner - centre;
                // Where no candidate rises, the winner is not above the centre and the term is
                // zero.
                term[k] = tenth * v_select(winner > centre, rise, zero);
            }
            v_float32x4 sum[4] = {zero, zero, zero, zero};
            for (int r = 0; r < rays; ++r) {
                v_float32x4 next[4];
                for (int k = 0; k < 4; ++k) next[k] = sum[k] + term[k];
                // Stagnation is tested every 16 rays across all 16 lanes. Once adding the term
                // stops changing a sum, it never changes it again, so stopping later yields the
                // same sums as the scalar exit.
                if ((r & 15) == 15 && v_check_all(next[0] == sum[0]) &&
                    v_check_all(next[1] == sum[1]) && v_check_all(next[2] == sum[2]) &&
                    v_check_all(next[3] == sum[3]))
                    break;
                for (int k = 0; k < 4; ++k) sum[k] = next[k];
            }
            v_int32x4 bytes[4];
            for (int k = 0; k < 4; ++k) {
                const v_float32x4 average = sum[k] / rayCount;
                const v_float32x4 kept = v_select(average < maximum, average, maximum);
                bytes[k] = v_trunc((maximum - kept) / maximum * full);
            }
            // Saturating packs narrow the 16 values, already between 0 and 255, to bytes.
            const v_uint8x16 g = v_pack_u(v_pack(bytes[0], bytes[1]), v_pack(bytes[2], bytes[3]));
            // Interleaves g, g, g and 255 into 16 four-channel pixels.
            v_store_interleave(reinterpret_cast<uchar*>(out + j), g, g, g, opaque);
        }
#endif
    }
    for (; j < cols; ++j) {
        const unsigned char g = occlusionByte(occlusionTerm(height, i, j), rays, maxOcc);
        out[j] = cv::Vec4b(g, g, g, 255);
    }
}

}  // namespace

// At each bit, (a, c) is the map applied 2 to the k times; composing it with itself gives a times
// a and c times (a+1). E.g. 3 steps apply the single map, then the doubled one.
std::uint32_t advanceRandomState(std::uint32_t state, std::uint64_t steps) {
    // Composes x -> a x + c with itself by squaring: O(log steps).
    std::uint32_t a = kMultiplier, c = kIncrement;
    while (steps > 0) {
        if (steps & 1u) state = state * a + c;
        c = c * (a + 1u);
        a = a * a;
        steps >>= 1;
    }
    return state;
}

cv::Mat computeAmbientOcclusion(const cv::Mat& height, int rays, float maxOcc) {
    const int rows = height.rows;
    const int cols = height.cols;
    cv::Mat out(rows, cols, CV_8UC4);
    // The state advances before the early return, so rays > 0 with maxOcc <= 0 still moves it.
    if (rays > 0)
        sharedRandomState =
            advanceRandomState(sharedRandomState, static_cast<std::uint64_t>(rows) * cols * rays);
    // Without rays or without a positive maximum there is nothing to divide by.
    if (maxOcc <= 0.0f || rays <= 0) {
        // A non-positive maxOcc gives black; otherwise no rays means no occlusion, and the image
        // is white.
        const unsigned char g = maxOcc <= 0.0f ? 0 : 255;
        out.setTo(cv::Scalar(g, g, g, 255));
        return out;
    }
    // Each row reads only the height field and writes its own output row, so rows can run in any
    // order.
    cv::parallel_for_(cv::Range(0, rows), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i)
            occlusionRow(height, i, rays, maxOcc, out.ptr<cv::Vec4b>(i));
    });
    return out;
}

// Combines depth into the reused scratch matrix, builds the image, blurs it blurs times (none when
// blurs <= 0), keeps it as ambientMap and saves it. The write is recorded whether or not it
// succeeded.
bool nmapManager::generateAmbientPng(const std::string& folder, int rays, float maxOcc, int blurs) {
    cv::Mat& height = combinedScratch_.mat;
    combineDepthInto(height);
    cv::Mat image = computeAmbientOcclusion(height, rays, maxOcc);
    for (int i = 0; i < blurs; ++i) gaussianBlurInPlace(image);
    ambientMap = image;
    const std::string path = ambientPngPath(folder);
    const bool written = saveMatAsPng(path, ambientMap);
    kept_.recordWrite(keptAmbient, ambientMap, written, path);
    return written;
}

}  // namespace NMapTools
