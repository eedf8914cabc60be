#pragma once

#include <opencv2/core/mat.hpp>

namespace NMapTools {

// Circular brushes applied at one stroke point (cx along the rows, cy along the columns): full
// effect up to the inner radius r, fading linearly to nothing over the falloff width f. Only
// the elements of the window around the centre are read or written.

// Blends a float map towards a blurred copy of the window around the centre.
void smoothBrush(cv::Mat& target, int blurCount, int r, int f, float strength, float cx, float cy);

// Pulls a float map towards base + value.
void raiseBrush(cv::Mat& target, const cv::Mat& base, float value, int r, int f, float strength,
                float cx, float cy);

// Stamps base + pattern brightness x intensity into a float map, the pattern tiled over the whole
// image from its top-left corner, each pattern pixel covering scale x scale elements.
void patternBrush(cv::Mat& target, const cv::Mat& base, const cv::Mat& pattern, float scale,
                  float intensity, int r, int f, float cx, float cy);

// Paints value into a byte mask where the sprite is not fully transparent.
void paintMaskBrush(cv::Mat& target, const cv::Mat& sprite, unsigned char value, int r, int f,
                    float cx, float cy);

}  // namespace NMapTools
