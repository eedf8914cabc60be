#pragma once

#include <opencv2/core/mat.hpp>

namespace NMapTools {

// The encoded normal (R, G, B, 255) of the height field at row i, column j, with the offset
// added to the sum of the edge normals.
cv::Vec4b pixelNormal(const cv::Mat& height, const cv::Vec3f& offset, int i, int j);

// The normal image of a height field; with a reference map of the field's size each element's
// offset is strength x the reference vector.
void computeNormals(const cv::Mat& height, const cv::Mat& reference, float strength,
                    cv::Mat& out);

// Decodes a 4-channel byte normal image into 3-channel float vectors in -1 to 1.
void normalImageToVectors(const cv::Mat& image, cv::Mat& out);

}  // namespace NMapTools
