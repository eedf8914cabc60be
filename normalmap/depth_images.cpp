/*
 * Exports the combined height as two PNG images in a folder. depth.png holds the height,
 * normalised to [0, 1], packed into four bytes. depth_bw.png holds one byte of it repeated in
 * every channel.
 */
#include <opencv2/core.hpp>

#include "normalmap/byte_conversion.h"
#include "normalmap/height_generation.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/png_writer.h"
#include "platform/paths.h"

namespace NMapTools {

namespace {

// The normalised height d packed into four quarter bytes, lowest quarter in alpha.
inline cv::Vec4b packDepth(float d) {
    unsigned char quarter[4] = {0, 0, 0, 0};
    float e = d;
    int k = 0;
    // Each whole quarter of d fills one byte with 255, and the remainder is scaled into the next
    // byte. Example: d 0.625 gives quarters 255, 255, 127, 0, returned as channels (0, 127, 255,
    // 255).
    while (k < 4 && e >= 0.25f) {
        quarter[k] = 255;
        e = e - 0.25f;
        ++k;
    }
    if (k < 4) quarter[k] = truncateToByte(e * 4.0f * 255.0f);
    return cv::Vec4b(quarter[3], quarter[2], quarter[1], quarter[0]);
}

}  // namespace

bool nmapManager::exportDepthImages(const std::string& folder) const {
    cv::Mat& height = combinedScratch_.mat;
    combineDepthInto(height);
    if (height.rows != textureMap.rows || height.cols != textureMap.cols)
        height = makeFloatGrid(textureMap.rows, textureMap.cols);
    const int rows = height.rows;
    const int cols = height.cols;
    float lowest = 0.0f, highest = 0.0f;
    if (rows > 0 && cols > 0) lowest = highest = height.at<float>(0, 0);
    for (int i = 0; i < rows; ++i) {
        const float* row = height.ptr<float>(i);
        for (int j = 0; j < cols; ++j) {
            if (row[j] < lowest) lowest = row[j];
            if (row[j] > highest) highest = row[j];
        }
    }
    const float range = highest - lowest;
    // A flat field has no range to normalise over: everything is at the lowest level.
    const bool flat = !(range > 0.0f);

    cv::Mat packed(rows, cols, CV_8UC4);
    cv::Mat grey(rows, cols, CV_8UC4);
    cv::parallel_for_(cv::Range(0, rows), [&](const cv::Range& r) {
        for (int i = r.start; i < r.end; ++i) {
            const float* h = height.ptr<float>(i);
            cv::Vec4b* p = packed.ptr<cv::Vec4b>(i);
            cv::Vec4b* g = grey.ptr<cv::Vec4b>(i);
            for (int j = 0; j < cols; ++j) {
                // Example: lowest 2, highest 6 and height 5 give d 0.75 and grey byte 191.
                const float d = flat ? 0.0f : (h[j] - lowest) / range;
                p[j] = packDepth(d);
                const unsigned char v = truncateToByte(d * 255.0f);
                g[j] = cv::Vec4b(v, v, v, v);
            }
        }
    });
    // Both images are written even when the first write fails; the result is true only when both
    // succeed.
    const bool packedWritten = saveMatAsPng(platform::joinPath(folder, "depth.png"), packed);
    const bool greyWritten = saveMatAsPng(platform::joinPath(folder, "depth_bw.png"), grey);
    return packedWritten && greyWritten;
}

}  // namespace NMapTools
