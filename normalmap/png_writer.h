#pragma once

#include <opencv2/core/mat.hpp>

#include <string>

namespace NMapTools {

// Writes a 4-channel byte matrix in the engine orientation as an upright 8-bit RGBA PNG,
// replacing the file only once the new one is complete. False when nothing was written.
bool saveMatAsPng(const std::string& path, const cv::Mat& image);

}  // namespace NMapTools
