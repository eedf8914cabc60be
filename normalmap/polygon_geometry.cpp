/*
 * Point and segment tests on polygons given as point lists closed from the last point back to the
 * first. pointInPolygon rejects by the box from polygonBounds, accepts points near a vertex, then
 * counts crossings; segmentIntersectsPolygon first tries both ends with it.
 */
#include "normalmap/polygon_geometry.h"

#include <algorithm>
#include <cmath>

namespace NMapTools {

polygonBox polygonBounds(const polygonShape& polygon) {
    polygonBox box;
    if (polygon.empty()) return box;
    box.minX = box.maxX = polygon[0].x;
    box.minY = box.maxY = polygon[0].y;
    for (size_t i = 1; i < polygon.size(); ++i) {
        box.minX = std::min(box.minX, polygon[i].x);
        box.maxX = std::max(box.maxX, polygon[i].x);
        box.minY = std::min(box.minY, polygon[i].y);
        box.maxY = std::max(box.maxY, polygon[i].y);
    }
    return box;
}

bool pointInPolygon(const polygonPoint& point, const polygonShape& polygon) {
    const polygonBox box = polygonBounds(polygon);
    const float x = point.x;
    const float y = point.y;
    if (x < box.minX || x > box.maxX || y < box.minY || y > box.maxY) return false;

    // Squared, so points within 0.001 of a vertex count as inside whatever the crossing count
    // would give.
    const float nearVertex = 0.001f * 0.001f;
    for (const polygonPoint& v : polygon) {
        const float dx = v.x - x;
        const float dy = v.y - y;
        if (dx * dx + dy * dy <= nearVertex) return true;
    }

    bool inside = false;
    const size_t n = polygon.size();
    for (size_t i = 0, prev = n - 1; i < n; prev = i++) {
        const float x1 = polygon[prev].x, y1 = polygon[prev].y;
        const float x2 = polygon[i].x, y2 = polygon[i].y;
        // The straddle test holds only when y1 and y2 differ, so the division never divides by
        // zero and horizontal edges never toggle.
        if ((y < y2) != (y < y1) && x < (y - y2) * (x1 - x2) / (y1 - y2) + x2) inside = !inside;
    }
    return inside;
}

bool segmentIntersectsPolygon(const polygonShape& polygon, const polygonPoint& a,
                              const polygonPoint& b) {
    if (pointInPolygon(a, polygon) || pointInPolygon(b, polygon)) return true;
    if (polygon.empty()) return false;

    // Both bounds stay 0: tE only takes a t no greater than tL and tL only a t no less than tE, so
    // true needs num of at least 0 at every edge, a inside each edge's half-plane.
    float tE = 0.0f;
    float tL = 0.0f;
    const size_t n = polygon.size();
    for (size_t i = 0, prev = n - 1; i < n; prev = i++) {
        const polygonPoint& v = polygon[prev];
        const polygonPoint& w = polygon[i];
        // The edge turned clockwise, which points outward for a counter-clockwise polygon.
        const float nx = w.y - v.y;
        const float ny = -(w.x - v.x);
        const float num = nx * (v.x - a.x) + ny * (v.y - a.y);
        const float den = nx * (b.x - a.x) + ny * (b.y - a.y);
        if (std::fabs(den) < 1e-8f) {
            if (num < 0.0f) return false;
        } else if (den < 0.0f) {
            const float t = num / den;
            if (t > tL) return false;
            tE = std::max(tE, t);
        } else {
            const float t = num / den;
            if (t < tE) return false;
            tL = std::min(tL, t);
        }
    }
    return true;
}

}  // namespace NMapTools
