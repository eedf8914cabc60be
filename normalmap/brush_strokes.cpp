/*
 * Applies circular brush stamps to OpenCV maps at one stroke point. Each brush turns its radii and
 * centre into a brushFootprint, a clamped window of rows and columns. forEachInFootprint then
 * measures each window element's distance from the centre and passes a full-zone flag and a
 * weight, and the brush blends its goal into that element. A wrong type or size makes a brush
 * return without writing.
 */
#include "normalmap/brush_strokes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "normalmap/byte_conversion.h"
#include "normalmap/height_generation.h"

namespace NMapTools {

namespace {

// The footprint of one application: the window (inclusive bounds) and the zone radii.
struct brushFootprint {
    int rowBegin = 0;
    int rowEnd = -1;
    int colBegin = 0;
    int colEnd = -1;
    float cx = 0.0f;
    float cy = 0.0f;
    float inner = 0.0f;
    float outer = 0.0f;
    float falloff = 0.0f;

    bool empty() const { return rowBegin > rowEnd || colBegin > colEnd; }
};

// trunc(value) clamped to [low, high], computed wide so no cast overflows.
int clampedTrunc(float value, int low, int high) {
    // trunc(-1.5) is -1, which the clamp lifts to low; working in double keeps a value like 3e9
    // from overflowing the int cast.
    const double t = std::trunc(static_cast<double>(value));
    if (t < low) return low;
    if (t > high) return high;
    return static_cast<int>(t);
}

brushFootprint footprintFor(const cv::Mat& target, int r, int f, float cx, float cy) {
    brushFootprint footprint;
    // r + f is summed in 64 bits so large ints cannot overflow; a negative or NaN reach gives the
    // empty default footprint.
    const float reach = static_cast<float>(static_cast<std::int64_t>(r) + f);
    if (target.empty() || !std::isfinite(cx) || !std::isfinite(cy) || !(reach >= 0.0f))
        return footprint;
    footprint.cx = cx;
    footprint.cy = cy;
    footprint.inner = static_cast<float>(r);
    footprint.outer = reach;
    footprint.falloff = static_cast<float>(f);
    const int lastRow = target.rows - 1, lastCol = target.cols - 1;
    // Begin clamps to [0, last + 1] and end to [-1, last], so a brush wholly off the image leaves
    // begin above end. Example: cx 5.7 and reach 2 give rows 3 to 7; row 3 is 2.7 away and is
    // dropped later by the distance test.
    footprint.rowBegin = clampedTrunc(cx - reach, 0, lastRow + 1);
    footprint.rowEnd = clampedTrunc(cx + reach, -1, lastRow);
    footprint.colBegin = clampedTrunc(cy - reach, 0, lastCol + 1);
    footprint.colEnd = clampedTrunc(cy + reach, -1, lastCol);
    return footprint;
}

bool centreInside(const cv::Mat& target, float cx, float cy) {
    return cx >= 0.0f && cx <= static_cast<float>(target.rows - 1) && cy >= 0.0f &&
           cy <= static_cast<float>(target.cols - 1);
}

bool sameShape(const cv::Mat& a, const cv::Mat& b, int type) {
    return a.type() == type && b.type() == type && a.rows == b.rows && a.cols == b.cols;
}

// Calls apply(i, j, w) for every element of the window within the outer radius, with w = 1
// in the full zone and the falloff weight in the ring.
template <typename Apply>
void forEachInFootprint(const brushFootprint& footprint, Apply apply) {
    for (int i = footprint.rowBegin; i <= footprint.rowEnd; ++i) {
        const float dx = static_cast<float>(i) - footprint.cx;
        const float dx2 = dx * dx;
        for (int j = footprint.colBegin; j <= footprint.colEnd; ++j) {
            const float dy = static_cast<float>(j) - footprint.cy;
            const float d = std::sqrt(dy * dy + dx2);
            // With f = 0 the outer radius equals the inner one, so the ring branch, the only
            // division by falloff, is never reached. Example: r 3, f 2 and d 4 give w = 1 - 1/2 =
            // 0.5.
            if (d <= footprint.inner)
                apply(i, j, true, 1.0f);
            else if (d <= footprint.outer)
                apply(i, j, false, 1.0f - (d - footprint.inner) / footprint.falloff);
        }
    }
}

// The pattern index of an image coordinate for a tiling of length pattern size x scale.
int patternIndex(int position, int size, float scale) {
    // Example: size 4, scale 2 and position 5 give u 0.625 and index trunc(2.5) = 2, so pattern
    // pixel 2 covers positions 4 and 5.
    const float u = static_cast<float>(position) / (static_cast<float>(size) * scale);
    float fraction = u - std::floor(u);
    if (!std::isfinite(fraction)) fraction = 0.0f;
    return clampedTrunc(static_cast<float>(size) * fraction, 0, size - 1);
}

}  // namespace

void smoothBrush(cv::Mat& target, int blurCount, int r, int f, float strength, float cx, float cy) {
    if (target.type() != CV_32FC1) return;
    const brushFootprint footprint = footprintFor(target, r, f, cx, cy);
    if (footprint.empty()) return;
    const cv::Rect window(footprint.colBegin, footprint.rowBegin,
                          footprint.colEnd - footprint.colBegin + 1,
                          footprint.rowEnd - footprint.rowBegin + 1);
    // The blur works on a copy of the window alone, so its border reflects the window.
    cv::Mat blurred = target(window).clone();
    // A blurCount of 0 or less leaves the copy unblurred, so the blend returns each element to
    // itself up to rounding.
    for (int n = 0; n < blurCount; ++n) gaussianBlurInPlace(blurred);
    const float keep = 1.0f - strength;
    forEachInFootprint(footprint, [&](int i, int j, bool full, float w) {
        float& cur = target.at<float>(i, j);
        const float b = blurred.at<float>(i - footprint.rowBegin, j - footprint.colBegin);
        const float inner = strength * b + keep * cur;
        // The ring lerps from the current value towards the full-zone result. Example: strength
        // 0.5, cur 10 and blurred 2 give 6 in the full zone and 8 in the ring at w 0.5.
        cur = full ? inner : (1.0f - w) * cur + w * inner;
    });
}

void raiseBrush(cv::Mat& target, const cv::Mat& base, float value, int r, int f, float strength,
                float cx, float cy) {
    if (!sameShape(target, base, CV_32FC1) || !centreInside(target, cx, cy)) return;
    const brushFootprint footprint = footprintFor(target, r, f, cx, cy);
    const float keep = 1.0f - strength;
    forEachInFootprint(footprint, [&](int i, int j, bool full, float w) {
        float& cur = target.at<float>(i, j);
        const float goal = value + base.at<float>(i, j);
        // The ring form equals cur + strength x w x (goal - cur), so repeated strokes approach
        // goal. Example: strength 0.5, cur 0 and goal 4 give 2 in the full zone and 1 in the ring
        // at w 0.5.
        cur = full ? keep * cur + strength * goal
                   : ((1.0f - w) * cur + w * goal) * strength + keep * cur;
    });
}

void patternBrush(cv::Mat& target, const cv::Mat& base, const cv::Mat& pattern, float scale,
                  float intensity, int r, int f, float cx, float cy) {
    if (!(scale > 0.0f) || !std::isfinite(scale)) return;
    if (pattern.empty() || pattern.type() != CV_8UC4) return;
    if (!sameShape(target, base, CV_32FC1) || !centreInside(target, cx, cy)) return;
    const brushFootprint footprint = footprintFor(target, r, f, cx, cy);
    if (footprint.empty()) return;
    // The pattern row depends on i alone and the column on j alone.
    std::vector<int> patternRows, patternCols;
    for (int i = footprint.rowBegin; i <= footprint.rowEnd; ++i)
        patternRows.push_back(patternIndex(i, pattern.rows, scale));
    for (int j = footprint.colBegin; j <= footprint.colEnd; ++j)
        patternCols.push_back(patternIndex(j, pattern.cols, scale));
    forEachInFootprint(footprint, [&](int i, int j, bool full, float w) {
        const cv::Vec4b p = pattern.at<cv::Vec4b>(patternRows[i - footprint.rowBegin],
                                                  patternCols[j - footprint.colBegin]);
        // 1020 is 4 x 255, so the four channels, alpha included, average into [0, 1]. Example:
        // (255, 255, 0, 0) gives 0.5, so intensity 2 makes the goal base + 1.
        const float brightness = static_cast<float>(p[0] + p[1] + p[2] + p[3]) / 1020.0f;
        const float under = base.at<float>(i, j);
        const float goal = under + brightness * intensity;
        // The goal starts from base, not from the current value, so stamping one place twice does
        // not add up; the ring lerps base towards goal.
        target.at<float>(i, j) = full ? goal : (1.0f - w) * under + w * goal;
    });
}

void paintMaskBrush(cv::Mat& target, const cv::Mat& sprite, unsigned char value, int r, int f,
                    float cx, float cy) {
    if (target.type() != CV_8UC1 || sprite.type() != CV_8UC4 || target.rows != sprite.rows ||
        target.cols != sprite.cols || !centreInside(target, cx, cy))
        return;
    const brushFootprint footprint = footprintFor(target, r, f, cx, cy);
    const float paint = static_cast<float>(value);
    forEachInFootprint(footprint, [&](int i, int j, bool full, float w) {
        if (sprite.at<cv::Vec4b>(i, j)[3] == 0) return;
        unsigned char& cur = target.at<unsigned char>(i, j);
        // The ring lerps the byte towards value and truncates. Example: cur 0, value 200 and w
        // 0.25 give 50.
        cur = full ? value : truncateToByte((1.0f - w) * static_cast<float>(cur) + paint * w);
    });
}

}  // namespace NMapTools
