/*
 * Defines the process-wide engine and project path, and turns decoded RGBA buffers into the
 * engine's transposed orientation.
 */
#include "normalmap/nmap_manager.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdlib>

namespace NMapTools {

nmapManager nmapManagerInstance;
std::string currentProjectPath;

nmapManager::nmapManager() : depthLayers(1) {}

nmapManager::~nmapManager() = default;

bool rgbaToMat(unsigned char* rgba, int width, int height, cv::Mat& out, bool takeOwnership) {
    if (!rgba || width <= 0 || height <= 0) {
        out = cv::Mat::zeros(std::max(width, 0), std::max(height, 0), CV_8UC4);
    } else {
        // The buffer's rows are image rows; the engine's rows are image columns.
        const cv::Mat upright(height, width, CV_8UC4, rgba);
        cv::Mat transposed;
        cv::transpose(upright, transposed);
        out = transposed;
    }
    if (rgba && takeOwnership) std::free(rgba);
    return true;
}

}  // namespace NMapTools
