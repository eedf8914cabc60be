/*
 * Tests CPU-side geometry of renderBasicTextureEntity and renderGeneralTrianglesEntity built with
 * null arguments. It covers quad corners from size, position, angle or explicit corners, and hit
 * areas. It also covers how setMeshGeometry copies points, UVs and whole triangles, sizes its
 * buffers and drops bad triangles, and which positions mesh hit tests use after displacement.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "render/render_texture_entity.h"
#include "render/render_triangles_entity.h"

namespace {

struct HitCase {
    float x, y;
    bool hit;
};

}  // namespace

TEST(QuadCorners, DefaultQuadIsTwentyByTwentyInStripOrder) {
    renderBasicTextureEntity quad(nullptr, nullptr, nullptr);
    quad.position = {3, 4};
    const auto c = quad.quadCorners();
    // A default 20 x 20 quad at (3, 4) spans x -7..13 and y -6..14. The corners run bottom-left,
    // bottom-right, top-left, top-right, all with z 0.
    const float expected[4][2] = {{-7, -6}, {13, -6}, {-7, 14}, {13, 14}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c[i][0], expected[i][0]);
        EXPECT_FLOAT_EQ(c[i][1], expected[i][1]);
        EXPECT_FLOAT_EQ(c[i][2], 0);
    }
}

TEST(QuadCorners, RotatesCounterClockwiseAboutTheCentre) {
    renderBasicTextureEntity quad(nullptr, nullptr, nullptr);
    quad.quadWidth = 20;
    quad.quadHeight = 10;
    quad.angle = static_cast<float>(M_PI / 2);
    const auto c = quad.quadCorners();
    // Half-extents (10, 5) rotated a quarter turn map (x, y) to (-y, x), so corner (-10, -5)
    // becomes (5, -10).
    const float expected[4][2] = {{5, -10}, {5, 10}, {-5, -10}, {-5, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[i][0], expected[i][0], 1e-5);
        EXPECT_NEAR(c[i][1], expected[i][1], 1e-5);
    }
}

TEST(QuadCorners, ExplicitCornersWinOnlyWhenThereAreFour) {
    renderBasicTextureEntity quad(nullptr, nullptr, nullptr);
    quad.explicitCorners = {{1, 2}, {3, 4}, {5, 6}};
    // Three explicit corners are ignored, so the first corner is still the default -10.
    EXPECT_FLOAT_EQ(quad.quadCorners()[0][0], -10);
    quad.explicitCorners.push_back({7, 8});
    const auto c = quad.quadCorners();
    EXPECT_FLOAT_EQ(c[3][0], 7);
    EXPECT_FLOAT_EQ(c[3][1], 8);
}

TEST(QuadHitTest, AreaIsOnePointFourTimesTheQuad) {
    renderBasicTextureEntity quad(nullptr, nullptr, nullptr);
    const HitCase cases[] = {
        {14, 0, true}, {14.1f, 0, false}, {-14, -14, true}, {0, 14.1f, false}, {0, 0, true}};
    for (const HitCase& c : cases) EXPECT_EQ(quad.hitTest({c.x, c.y}), c.hit) << c.x << "," << c.y;
}

TEST(QuadHitTest, FollowsPositionAndAngle) {
    renderBasicTextureEntity quad(nullptr, nullptr, nullptr);
    quad.quadWidth = 20;
    quad.quadHeight = 4;
    quad.position = {100, 50};
    quad.angle = static_cast<float>(M_PI / 2);
    // A 20 x 4 quad turned upright has half-extents 2.8 across and 14 along y. A point 13 above
    // the centre hits; one 13 to the side misses.
    EXPECT_TRUE(quad.hitTest({100, 63}));
    EXPECT_FALSE(quad.hitTest({113, 50}));
}

TEST(SetMeshGeometry, CopiesWholeTrianglesAndIgnoresZ) {
    renderGeneralTrianglesEntity mesh(nullptr, nullptr);
    const float points[] = {0, 0, 1, 10, 0, 1, 0, 10, 1, 10, 10, 1};
    const float uvs[] = {0, 1, 1, 1, 0, 0, 1, 0};
    const std::uint32_t indices[] = {0, 1, 2, 1, 2, 3, 3};
    // Seven indices make two whole triangles, and the seventh is dropped.
    mesh.setMeshGeometry(points, indices, uvs, 4, 7);
    EXPECT_EQ(mesh.triangleCount, 2);
    EXPECT_EQ(mesh.indices.size(), 6u);
    EXPECT_EQ(mesh.pointCount, 4);
    ASSERT_EQ(mesh.positions.size(), 12u);
    EXPECT_FLOAT_EQ(mesh.positions[3], 10);
    // Point 1's z was 1 but is stored as 0.
    EXPECT_FLOAT_EQ(mesh.positions[5], 0);
    EXPECT_FLOAT_EQ(mesh.uvs[7], 0);
    // Four points at four channels each give 16 colour values, all 1.
    EXPECT_EQ(mesh.colors, std::vector<float>(16, 1.0f));
}

TEST(SetMeshGeometry, SizesToTheCountsAndDropsTrianglesPastThePoints) {
    renderGeneralTrianglesEntity mesh(nullptr, nullptr);
    mesh.resizeBuffers(100, 100);
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float uvs[] = {0, 0, 1, 0, 0, 1};
    const std::uint32_t indices[] = {0, 1, 3, 0, 1, 2, 2, 1, 0xFFFFFFFFu};
    // The buffers shrink from 100 to three points. Triangles {0, 1, 3} and {2, 1, 0xFFFFFFFF}
    // reach past point 2 and are dropped.
    mesh.setMeshGeometry(points, indices, uvs, 3, 9);
    EXPECT_EQ(mesh.positions.size(), 9u);
    EXPECT_EQ(mesh.uvs.size(), 6u);
    EXPECT_EQ(mesh.colors.size(), 12u);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(mesh.triangleCount, 1);
}

TEST(MeshHitTest, AnyRestTriangleContainsThePoint) {
    renderGeneralTrianglesEntity mesh(nullptr, nullptr);
    const float points[] = {0, 0, 0, 10, 0, 0, 0, 10, 0, 20, 20, 0, 30, 20, 0, 20, 30, 0};
    const float uvs[12] = {};
    const std::uint32_t indices[] = {0, 1, 2, 3, 4, 5};
    mesh.setMeshGeometry(points, indices, uvs, 6, 6);
    EXPECT_TRUE(mesh.hitTest({2, 2}));
    EXPECT_TRUE(mesh.hitTest({22, 22}));
    // (9, 9) lies outside the first triangle, since 9 + 9 > 10, and outside the second.
    EXPECT_FALSE(mesh.hitTest({9, 9}));
    mesh.displace = true;
    mesh.displacedPositions = mesh.positions;
    mesh.offsets = {{100, 100}};
    mesh.update();
    // After update, the first point's x is 100 and the second's stays 10.
    EXPECT_FLOAT_EQ(mesh.displacedPositions[0], 100);
    EXPECT_FLOAT_EQ(mesh.displacedPositions[3], 10);
    // The hit test still uses the rest positions after displacement.
    EXPECT_TRUE(mesh.hitTest({2, 2}));
}
