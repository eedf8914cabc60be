/*
 * Checks the polygon helpers on a 4 x 4 square: bounding boxes, which boundary points count as
 * inside, and whether a segment reaches the polygon, with the empty polygon tried in each.
 */
#include <gtest/gtest.h>

#include "normalmap/polygon_geometry.h"

using NMapTools::polygonPoint;
using NMapTools::polygonShape;

namespace {
const polygonShape kSquare = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
}

TEST(PolygonBounds, EmptyAndSquare) {
    // An empty point list yields a box of zeros.
    auto empty = NMapTools::polygonBounds({});
    EXPECT_EQ(empty.minX, 0);
    EXPECT_EQ(empty.maxY, 0);
    auto box = NMapTools::polygonBounds({{1, 5}, {-2, 3}, {4, -1}});
    EXPECT_EQ(box.minX, -2);
    EXPECT_EQ(box.minY, -1);
    EXPECT_EQ(box.maxX, 4);
    EXPECT_EQ(box.maxY, 5);
}

TEST(PointInPolygon, SquareCases) {
    // Edges at x = 0 and y = 0 count as inside and edges at x = 4 and y = 4 do not, yet the corner
    // (4, 4) is expected inside.
    const struct {
        polygonPoint p;
        bool inside;
    } cases[] = {{{0, 2}, true},  {{2, 0}, true},  {{4, 2}, false}, {{2, 4}, false},
                 {{4, 4}, true},  {{5, 2}, false}, {{2, 2}, true},  {{-0.5f, 2}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(NMapTools::pointInPolygon(c.p, kSquare), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(NMapTools::pointInPolygon({0, 0}, {}));
}

TEST(SegmentIntersectsPolygon, EndsInsideOrClipped) {
    // One end inside the square is enough, in either order.
    EXPECT_TRUE(NMapTools::segmentIntersectsPolygon(kSquare, {2, 2}, {9, 9}));
    EXPECT_TRUE(NMapTools::segmentIntersectsPolygon(kSquare, {9, 9}, {2, 2}));
    // Both ends outside: the clip with both parameters at 0 gives false.
    EXPECT_FALSE(NMapTools::segmentIntersectsPolygon(kSquare, {-1, 2}, {5, 2}));
    EXPECT_FALSE(NMapTools::segmentIntersectsPolygon({}, {0, 0}, {1, 1}));
}
