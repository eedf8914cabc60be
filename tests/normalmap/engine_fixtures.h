#pragma once

#include <opencv2/core.hpp>

#include <string>

// Small fixtures shared by the engine tests.
namespace enginefixtures {

// A float field with values from a small set of levels (so ties occur) plus fractions.
cv::Mat randomField(int rows, int cols, unsigned seed);
// A 4-channel sprite with a transparent border, premultiplied colour.
cv::Mat randomSprite(int rows, int cols, unsigned seed);
// The PNG's raw pixels (no premultiplication) in the engine orientation; empty on failure.
cv::Mat readPngRaw(const std::string& path);
// Writes an upright RGBA PNG from a matrix in the engine orientation.
bool writePngRaw(const std::string& path, const cv::Mat& image);
bool sameBytes(const cv::Mat& a, const cv::Mat& b);
std::string readText(const std::string& path);

}  // namespace enginefixtures
