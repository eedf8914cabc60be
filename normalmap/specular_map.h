#pragma once

#include <opencv2/core/mat.hpp>

#include <string>

namespace NMapTools {

// out = 255 where the PNG's alpha is not 0, else 0; false (out unchanged) when it cannot load.
bool specularFromAlpha(const std::string& path, cv::Mat& out);

}  // namespace NMapTools
