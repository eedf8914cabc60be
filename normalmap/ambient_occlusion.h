#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <string>

namespace NMapTools {

// The ambient-occlusion image (g, g, g, 255) of a height field; advances sharedRandomState by
// one step per ray and element, as the ray casting does.
cv::Mat computeAmbientOcclusion(const cv::Mat& height, int rays, float maxOcc);

// The generator state after the given number of steps from state.
std::uint32_t advanceRandomState(std::uint32_t state, std::uint64_t steps);

}  // namespace NMapTools
