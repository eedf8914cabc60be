/*
 * Turns a height field into an encoded normal image. Each element's normal is the normalised sum
 * of the unit normals of the edges to its up to eight neighbours, plus an optional reference
 * offset, mapped from -1..1 to bytes. computeNormals splits rows across threads. Interior elements
 * use edge terms computed once per edge and rolled from row gap to row gap, while border elements
 * and narrow fields go through pixelNormal. The engine members build the image from the combined
 * height, save it, and hand the written image over while its file is unchanged.
 */
#include "normalmap/normal_map.h"

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>
#include <utility>
#include <vector>

#include "normalmap/byte_conversion.h"
#include "normalmap/height_generation.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/png_writer.h"
#include "normalmap/project_paths.h"

namespace NMapTools {

namespace {

// Maps a unit component from -1..1 to 0..255: a component of 1 gives 255.
inline unsigned char encodeComponent(float v, float r) {
    return truncateToByte((v * r + 1.0f) * 0.5f * 255.0f);
}

// A sum of zero length (a lone pixel) stands for the flat normal.
inline cv::Vec4b encodeNormal(float sx, float sy, float sz) {
    float length = std::sqrt(sx * sx + sy * sy + sz * sz);
    if (length == 0.0f) {
        sz = 1.0f;
        length = 1.0f;
    }
    const float r = 1.0f / length;
    return cv::Vec4b(encodeComponent(sx, r), encodeComponent(sy, r), encodeComponent(sz, r), 255);
}

// Unit edge normals between neighbours, shared by the two elements of each edge: u = h / length
// and w = z / length, h the rise from the lower to the higher index.
struct edgeTerms {
    std::vector<float> u;
    std::vector<float> w;
    void resize(int n) {
        u.resize(n > 0 ? n : 0);
        w.resize(n > 0 ? n : 0);
    }
};

// Edge terms for rises h = far[j + shift] - near[j], j in [first, last).
void computeEdges(const float* nearRow, const float* farRow, int shift, bool diagonal, int first,
                  int last, edgeTerms& edges) {
    float* u = edges.u.data();
    float* w = edges.w.data();
    // These are the terms pixelNormal forms for a neighbour at (a, b), with z = a² + b². For h =
    // 1, a straight edge gives length sqrt(2) and u = w ≈ 0.707; a diagonal gives sqrt(6), u ≈
    // 0.408 and w ≈ 0.816.
    const float squareZ = diagonal ? 4.0f : 1.0f;
    const float z = diagonal ? 2.0f : 1.0f;
    int j = first;
#if CV_SIMD128
    const cv::v_float32x4 vSquareZ = cv::v_setall_f32(squareZ), vZ = cv::v_setall_f32(z);
    // Four edges per vector step; the scalar loop finishes the rest of [first, last), or all of it
    // when CV_SIMD128 is off.
    for (; j + 4 <= last; j += 4) {
        const cv::v_float32x4 h = cv::v_load(farRow + j + shift) - cv::v_load(nearRow + j);
        const cv::v_float32x4 hh = h * h;
        const cv::v_float32x4 length = cv::v_sqrt((diagonal ? hh + hh : hh) + vSquareZ);
        cv::v_store(u + j, h / length);
        cv::v_store(w + j, vZ / length);
    }
#endif
    for (; j < last; ++j) {
        const float h = farRow[j + shift] - nearRow[j];
        const float hh = h * h;
        const float length = std::sqrt((diagonal ? hh + hh : hh) + squareZ);
        u[j] = h / length;
        w[j] = z / length;
    }
}

// The three edge kinds between row g and row g + 1.
struct rowGap {
    edgeTerms straight;      // (g, j) - (g + 1, j)
    edgeTerms diagonal;      // (g, j) - (g + 1, j + 1)
    edgeTerms antiDiagonal;  // (g, j) - (g + 1, j - 1)

    void compute(const float* nearRow, const float* farRow, int cols) {
        straight.resize(cols);
        diagonal.resize(cols);
        antiDiagonal.resize(cols);
        // Diagonal covers [0, cols - 1) and antiDiagonal covers [1, cols), so the last diagonal
        // entry and the first antiDiagonal entry stay unfilled; interiorRow never reads them.
        computeEdges(nearRow, farRow, 0, false, 0, cols, straight);
        computeEdges(nearRow, farRow, 1, true, 0, cols - 1, diagonal);
        computeEdges(nearRow, farRow, -1, true, 1, cols, antiDiagonal);
    }
};

// Interior elements [1, cols - 1) of row i, summing the shared edge terms in neighbour order.
void interiorRow(const rowGap& above, const rowGap& below, const edgeTerms& across,
                 const cv::Vec3f* offsets, float strength, int cols, cv::Vec4b* out) {
    // above is the gap between rows i - 1 and i, below the gap between i and i + 1, and across
    // holds row i's horizontal edges. An edge's rise from one end is the negative of the rise from
    // the other, so each neighbour's term is a signed u or w. For example, the up-left neighbour
    // subtracts duA[j - 1] from both sx and sy. Terms are added in kNeighbours' order.
    const float* ruA = above.straight.u.data();
    const float* rwA = above.straight.w.data();
    const float* duA = above.diagonal.u.data();
    const float* dwA = above.diagonal.w.data();
    const float* auA = above.antiDiagonal.u.data();
    const float* awA = above.antiDiagonal.w.data();
    const float* ruB = below.straight.u.data();
    const float* rwB = below.straight.w.data();
    const float* duB = below.diagonal.u.data();
    const float* dwB = below.diagonal.w.data();
    const float* auB = below.antiDiagonal.u.data();
    const float* awB = below.antiDiagonal.w.data();
    const float* cu = across.u.data();
    const float* cw = across.w.data();

    int j = 1;
#if CV_SIMD128
    using namespace cv;
    const v_float32x4 one = v_setall_f32(1.0f), half = v_setall_f32(0.5f);
    const v_float32x4 full = v_setall_f32(255.0f), zero = v_setzero_f32();
    const v_float32x4 vStrength = v_setall_f32(strength);
    const v_uint8x16 opaque = v_setall_u8(255);
    // Sixteen elements per step; the bound keeps the furthest load, auA at c + 1, ending at index
    // cols - 1.
    for (; j + 16 <= cols - 1; j += 16) {
        v_int32x4 bytes[3][4];
        for (int k = 0; k < 4; ++k) {
            const int c = j + 4 * k;
            v_float32x4 sx = zero - v_load(ruA + c);
            sx = sx - v_load(duA + c - 1);
            sx = sx - v_load(auA + c + 1);
            sx = sx - v_load(ruB + c);
            sx = sx - v_load(auB + c);
            sx = sx - v_load(duB + c);
            v_float32x4 sy = zero - v_load(duA + c - 1);
            sy = sy + v_load(auA + c + 1);
            sy = sy + v_load(auB + c);
            sy = sy - v_load(duB + c);
            sy = sy - v_load(cu + c - 1);
            sy = sy - v_load(cu + c);
            v_float32x4 sz = v_load(rwA + c);
            sz = sz + v_load(dwA + c - 1);
            sz = sz + v_load(awA + c + 1);
            sz = sz + v_load(rwB + c);
            sz = sz + v_load(awB + c);
            sz = sz + v_load(dwB + c);
            sz = sz + v_load(cw + c - 1);
            sz = sz + v_load(cw + c);
            // offsets holds row i's raw reference vectors; strength scales them here, as offsetAt
            // does for border elements.
            if (offsets) {
                v_float32x4 ox, oy, oz;
                v_load_deinterleave(reinterpret_cast<const float*>(offsets + c), ox, oy, oz);
                sx = sx + vStrength * ox;
                sy = sy + vStrength * oy;
                sz = sz + vStrength * oz;
            }
            v_float32x4 length = v_sqrt(sx * sx + sy * sy + sz * sz);
            const v_float32x4 flat = length == zero;
            sz = v_select(flat, one, sz);
            length = v_select(flat, one, length);
            const v_float32x4 r = one / length;
            // v_trunc truncates toward zero, and v_pack and v_pack_u saturate from 32 to 16 to 8
            // bits. The three channels are then interleaved with alpha 255 into 16 RGBA pixels.
            bytes[0][k] = v_trunc((sx * r + one) * half * full);
            bytes[1][k] = v_trunc((sy * r + one) * half * full);
            bytes[2][k] = v_trunc((sz * r + one) * half * full);
        }
        v_uint8x16 channel[3];
        for (int m = 0; m < 3; ++m)
            channel[m] =
                v_pack_u(v_pack(bytes[m][0], bytes[m][1]), v_pack(bytes[m][2], bytes[m][3]));
        v_store_interleave(reinterpret_cast<uchar*>(out + j), channel[0], channel[1], channel[2],
                           opaque);
    }
#endif
    for (; j < cols - 1; ++j) {
        float sx = -ruA[j];
        sx = sx - duA[j - 1];
        sx = sx - auA[j + 1];
        sx = sx - ruB[j];
        sx = sx - auB[j];
        sx = sx - duB[j];
        float sy = -duA[j - 1];
        sy = sy + auA[j + 1];
        sy = sy + auB[j];
        sy = sy - duB[j];
        sy = sy - cu[j - 1];
        sy = sy - cu[j];
        float sz = rwA[j] + dwA[j - 1];
        sz = sz + awA[j + 1];
        sz = sz + rwB[j];
        sz = sz + awB[j];
        sz = sz + dwB[j];
        sz = sz + cw[j - 1];
        sz = sz + cw[j];
        if (offsets) {
            sx = sx + strength * offsets[j][0];
            sy = sy + strength * offsets[j][1];
            sz = sz + strength * offsets[j][2];
        }
        out[j] = encodeNormal(sx, sy, sz);
    }
}

// A non-empty reference is read as 3-float vectors at (i, j), so computeNormals passes an empty
// matrix unless the reference fits.
cv::Vec3f offsetAt(const cv::Mat& reference, float strength, int i, int j) {
    if (reference.empty()) return cv::Vec3f(0.0f, 0.0f, 0.0f);
    const cv::Vec3f& v = reference.at<cv::Vec3f>(i, j);
    return cv::Vec3f(strength * v[0], strength * v[1], strength * v[2]);
}

}  // namespace

cv::Vec4b pixelNormal(const cv::Mat& height, const cv::Vec3f& offset, int i, int j) {
    // Neighbours outside the field are skipped, so a corner sums three terms and an edge element
    // five.
    static const int kNeighbours[8][2] = {{-1, 0}, {-1, -1}, {-1, 1}, {1, 0},
                                          {1, -1}, {1, 1},   {0, -1}, {0, 1}};
    const float c = height.at<float>(i, j);
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    for (const auto& n : kNeighbours) {
        const int a = n[0], b = n[1];
        if (i + a < 0 || i + a >= height.rows || j + b < 0 || j + b >= height.cols) continue;
        const float h = height.at<float>(i + a, j + b) - c;
        // A neighbour higher by h tilts the normal away from it: a = 1, h = 1 gives (-1, 0, 1) /
        // 1.414. On a flat field every term is (0, 0, 1), and the sum (0, 0, 8) encodes z as 255.
        const float nx = -h * static_cast<float>(a);
        const float ny = -h * static_cast<float>(b);
        const float nz = static_cast<float>(a * a + b * b);
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        sx = sx + nx / length;
        sy = sy + ny / length;
        sz = sz + nz / length;
    }
    return encodeNormal(sx + offset[0], sy + offset[1], sz + offset[2]);
}

void computeNormals(const cv::Mat& height, const cv::Mat& reference, float strength, cv::Mat& out) {
    const int rows = height.rows;
    const int cols = height.cols;
    out.create(rows, cols, CV_8UC4);
    // Only 3-float vectors of the field's exact size blend; any other reference leaves offsets
    // empty.
    const bool blend = !reference.empty() && reference.type() == CV_32FC3 &&
                       reference.rows == rows && reference.cols == cols;
    const cv::Mat noReference;
    const cv::Mat& offsets = blend ? reference : noReference;

    // Each range keeps its own gap and edge buffers, so threads share only the read-only inputs
    // and write disjoint rows of out.
    cv::parallel_for_(cv::Range(0, rows), [&](const cv::Range& range) {
        rowGap above, below;
        edgeTerms across;
        across.resize(cols);
        // above must hold the gap between rows i - 1 and i before interior row i; a range [5, 9)
        // computes it from rows 4 and 5.
        if (range.start > 0 && range.start < rows - 1)
            above.compute(height.ptr<float>(range.start - 1), height.ptr<float>(range.start), cols);
        for (int i = range.start; i < range.end; ++i) {
            cv::Vec4b* outRow = out.ptr<cv::Vec4b>(i);
            const bool interiorRowIndex = i > 0 && i < rows - 1;
            if (interiorRowIndex && cols > 2) {
                const float* row = height.ptr<float>(i);
                below.compute(row, height.ptr<float>(i + 1), cols);
                computeEdges(row, row, 1, false, 0, cols - 1, across);
                interiorRow(above, below, across, blend ? offsets.ptr<cv::Vec3f>(i) : nullptr,
                            strength, cols, outRow);
                // The gap (i, i + 1) becomes the next row's above, and the old above's vectors are
                // reused as the next below without reallocating.
                std::swap(above, below);
                outRow[0] = pixelNormal(height, offsetAt(offsets, strength, i, 0), i, 0);
                outRow[cols - 1] =
                    pixelNormal(height, offsetAt(offsets, strength, i, cols - 1), i, cols - 1);
            } else {
                // Row 0, the last row, and fields of one or two columns use the per-pixel path
                // throughout.
                for (int j = 0; j < cols; ++j)
                    outRow[j] = pixelNormal(height, offsetAt(offsets, strength, i, j), i, j);
                // Row 0 primes above for row 1, but only when row 1 is in this range and is
                // interior.
                if (i == 0 && rows > 2 && cols > 2 && range.end > 1)
                    above.compute(height.ptr<float>(0), height.ptr<float>(1), cols);
            }
        }
    });
}

void normalImageToVectors(const cv::Mat& image, cv::Mat& out) {
    // A non-RGBA-byte image gives all-zero vectors. Each byte b becomes b / 255 x 2 - 1, so 255
    // gives 1 and 0 gives -1; alpha is ignored.
    out = cv::Mat::zeros(image.rows, image.cols, CV_32FC3);
    if (image.type() != CV_8UC4) return;
    for (int i = 0; i < image.rows; ++i) {
        const cv::Vec4b* in = image.ptr<cv::Vec4b>(i);
        cv::Vec3f* v = out.ptr<cv::Vec3f>(i);
        for (int j = 0; j < image.cols; ++j)
            for (int c = 0; c < 3; ++c)
                v[j][c] = static_cast<float>(in[j][c]) / 255.0f * 2.0f - 1.0f;
    }
}

void nmapManager::computeNormalImage(cv::Mat& out) const {
    // The scratch keeps its buffer between calls and is not shared by a copy of the engine.
    cv::Mat& height = combinedScratch_.mat;
    combineDepthInto(height);
    // A height field that lost its sprite's size (a damaged document) counts as flat.
    if (height.rows != textureMap.rows || height.cols != textureMap.cols)
        height = makeFloatGrid(textureMap.rows, textureMap.cols);
    const bool blend =
        useRefNormal && refNormalMap.rows == depthMap.rows && refNormalMap.cols == depthMap.cols;
    computeNormals(height, blend ? refNormalMap : cv::Mat(), refNormalStrength, out);
}

bool nmapManager::saveNormalPng(const std::string& folder) const {
    cv::Mat& image = normalImage_.mat;
    computeNormalImage(image);
    const std::string path = normalPngPath(folder);
    const bool written = saveMatAsPng(path, image);
    // The kept image shares normalImage_'s buffer. Its stamp is read after the write, so any later
    // write to the file invalidates it; a failed write drops the kind.
    kept_.recordWrite(keptNormal, image, written, path);
    return written;
}

bool nmapManager::takeKeptImage(int kind, const std::string& path, cv::Mat& image,
                                bool& premultiplied, fileStamp& stamp) {
    // Released first so every false return leaves image empty; an out-of-range kind leaves stamp
    // and premultiplied untouched.
    image.release();
    if (kind < 0 || kind >= static_cast<int>(kept_.image.size())) return false;
    stamp = readFileStamp(path);
    // Pixels go out only if the file exists and still has the stamp recorded at the write. The
    // kept entry is dropped either way, so a second call returns false.
    const bool current = stamp.exists && stamp == kept_.stamp[kind];
    if (current) {
        image = kept_.image[kind];
        premultiplied = kept_.premultiplied[kind];
    }
    kept_.drop(kind);
    return !image.empty();
}

}  // namespace NMapTools
