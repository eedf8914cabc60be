#pragma once

#include <opencv2/core/mat.hpp>

namespace NMapTools {

// Height that rises with the distance from the sprite's transparent edge, 0 to scale.
cv::Mat bevelFromAlpha(const cv::Mat& sprite, float scale);
// (R + G + B) x 0.25 / 255 x scale of the sprite blurred blurs times.
cv::Mat heightFromLuminance(const cv::Mat& sprite, float scale, int blurs);
// Linear shape from shading (Tsai and Shah) with the light at tilt and slant (radians).
cv::Mat shapeFromShading(const cv::Mat& sprite, float tilt, float slant, float scale, int blurs);
// A copy blurred count times with the 5 x 5 Gaussian.
cv::Mat blurRepeated(const cv::Mat& matrix, int count);
// One 5 x 5 Gaussian blur in place.
void gaussianBlurInPlace(cv::Mat& matrix);
// A zero-filled single-precision grid.
cv::Mat makeFloatGrid(int rows, int columns);

}  // namespace NMapTools
