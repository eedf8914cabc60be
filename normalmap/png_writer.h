#pragma once

#include <cstddef>
#include <opencv2/core/mat.hpp>
#include <string>

namespace NMapTools {

// Encodes width x height RGBA pixels as an 8-bit RGBA PNG in memory. rows points at the top
// row and rowStride is the distance in bytes to the next row down (negative for a buffer
// stored bottom row first). Empty when the size is not drawable or memory runs out.
std::string encodeRgbaPng(int width, int height, const unsigned char* rows, ptrdiff_t rowStride);

// Writes a 4-channel byte matrix in the engine orientation as an upright 8-bit RGBA PNG,
// replacing the file only once the new one is complete. False when nothing was written.
bool saveMatAsPng(const std::string& path, const cv::Mat& image);

}  // namespace NMapTools
