/*
 * Turns an engine-orientation image into top-first RGBA rows, premultiplying straight colour
 * through a lookup table. Blocks of image rows run in parallel, each walking the matrix rows once
 * and filling its rows for one pixel column at a time.
 */
#include "normalmap/upright_image.h"

#include <algorithm>
#include <opencv2/core.hpp>
#include <vector>

#include "normalmap/image_io.h"

namespace NMapTools {

namespace {

// Image rows written together: each matrix row then gives a cache line to as many image rows.
const int kRowBlock = 16;

}  // namespace

void uprightRgba(const cv::Mat& image, bool alreadyPremultiplied, unsigned char* out) {
    // Returns without writing anything for an empty image, another type or a null output.
    if (image.empty() || image.type() != CV_8UC4 || !out) return;
    // Element (x, y) sits at matrix row x, so a 3-row, 5-column matrix is an image 3 wide and 5
    // high.
    const int width = image.rows, height = image.cols;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const unsigned char* product = loadWinImageProducts();
    // Rounded up: a height of 40 gives 3 blocks, the last one holding 8 rows.
    const int blocks = (height + kRowBlock - 1) / kRowBlock;
    cv::parallel_for_(cv::Range(0, blocks), [&](const cv::Range& range) {
        for (int block = range.start; block < range.end; ++block) {
            const int y0 = block * kRowBlock;
            const int count = std::min(kRowBlock, height - y0);
            unsigned char* rows = out + rowBytes * static_cast<size_t>(y0);
            for (int x = 0; x < width; ++x) {
                const unsigned char* source = image.ptr<unsigned char>(x) + 4 * y0;
                unsigned char* pixel = rows + 4 * static_cast<size_t>(x);
                // Each step moves the output one image row down and the source one element along
                // its matrix row.
                for (int k = 0; k < count; ++k, pixel += rowBytes, source += 4) {
                    const unsigned a = source[3];
                    if (alreadyPremultiplied) {
                        for (int c = 0; c < 3; ++c) pixel[c] = source[c];
                    } else {
                        // The table holds 256 entries per alpha value; row[c] is colour c
                        // premultiplied by that alpha.
                        const unsigned char* row = product + a * 256;
                        for (int c = 0; c < 3; ++c) pixel[c] = row[source[c]];
                    }
                    pixel[3] = static_cast<unsigned char>(a);
                }
            }
        }
    });
}

}  // namespace NMapTools
