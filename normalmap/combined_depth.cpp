/*
 * Builds the output height from the base depth map, or from zeros while a reference normal map of
 * matching size is in use. Every paint layer of the same size and float type is added on top.
 * Where alpha masking is on and a same-sized texture is fully transparent, the result is zeroed.
 * Rows are filled in parallel, each on its own.
 */
#include <opencv2/core.hpp>

#include <vector>

#include "normalmap/nmap_manager.h"

namespace NMapTools {

void nmapManager::getCombinedDepth(cv::Mat& out) const {
    cv::Mat combined;
    combineDepthInto(combined);
    // out receives the freshly allocated result, so a matrix that shared out's old data is left
    // unchanged.
    out = combined;
}

void nmapManager::combineDepthInto(cv::Mat& target) const {
    const int rows = depthMap.rows;
    const int cols = depthMap.cols;
    target.create(rows, cols, CV_32FC1);
    if (rows == 0 || cols == 0) return;
    // With a reference normal map in use only the painted layers shape the height.
    const bool zeroBase = useRefNormal && refNormalMap.rows == rows && refNormalMap.cols == cols;
    std::vector<const cv::Mat*> layers;
    // Layers of another size or type are skipped silently rather than failing the combination.
    for (const cv::Mat& layer : depthLayers)
        if (layer.rows == rows && layer.cols == cols && layer.type() == CV_32FC1)
            layers.push_back(&layer);
    const bool mask = alphaMaskDepth && textureMap.rows == rows && textureMap.cols == cols &&
                      textureMap.type() == CV_8UC4;

    cv::parallel_for_(cv::Range(0, rows), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            float* out = target.ptr<float>(i);
            if (zeroBase) {
                for (int j = 0; j < cols; ++j) out[j] = 0.0f;
            } else {
                const float* base = depthMap.ptr<float>(i);
                for (int j = 0; j < cols; ++j) out[j] = base[j];
            }
            for (const cv::Mat* layer : layers) {
                const float* add = layer->ptr<float>(i);
                for (int j = 0; j < cols; ++j) out[j] = out[j] + add[j];
            }
            if (mask) {
                const cv::Vec4b* sprite = textureMap.ptr<cv::Vec4b>(i);
                // alpha / 255 <= 0 holds only for alpha 0.
                for (int j = 0; j < cols; ++j)
                    if (sprite[j][3] / 255.0f <= 0.0f) out[j] = 0.0f;
            }
        }
    });
}

}  // namespace NMapTools
