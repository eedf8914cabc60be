#pragma once

#include <opencv2/core/mat.hpp>
#include <vector>

#include "normalmap/nmap_snapshot.h"

namespace NMapTools {

// A snapshot holding deep copies of everything given.
nmapSnapshot makeSnapshot(const cv::Mat& height, const cv::Mat& sprite, const cv::Mat& specular,
                          const std::vector<char>& ambientBytes,
                          const std::vector<cv::Mat>& layers);

// Deep copies of the snapshot's contents into the outputs; the layer vector is cleared first.
void restoreSnapshot(const nmapSnapshot& snapshot, cv::Mat& height, cv::Mat& sprite,
                     cv::Mat& specular, std::vector<char>& ambientBytes,
                     std::vector<cv::Mat>& layers);

}  // namespace NMapTools
