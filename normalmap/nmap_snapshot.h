#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

namespace NMapTools {

// One entry of the undo or redo history: deep copies of the maps and the bytes of the project's
// "ambient.png" at the time it was taken.
struct nmapSnapshot {
    cv::Mat height;
    cv::Mat sprite;
    cv::Mat specular;
    std::vector<char> ambientPngBytes;
    std::vector<cv::Mat> layers;
};

}  // namespace NMapTools
