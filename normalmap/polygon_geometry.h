#pragma once

#include <opencv2/core/types.hpp>

#include <vector>

namespace NMapTools {

using polygonPoint = cv::Point2f;
using polygonShape = std::vector<polygonPoint>;

// (min x, min y, max x, max y).
struct polygonBox {
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
};

// Bounds of the points; all 0 for an empty polygon.
polygonBox polygonBounds(const polygonShape& polygon);
// Even-odd test; a point on a vertex counts as inside.
bool pointInPolygon(const polygonPoint& point, const polygonShape& polygon);
// Cyrus-Beck clip with both parameters starting at 0 (true only where an end lies inside,
// or a lies inside or on the border of a counter-clockwise convex polygon).
bool segmentIntersectsPolygon(const polygonShape& polygon, const polygonPoint& a,
                              const polygonPoint& b);

}  // namespace NMapTools
