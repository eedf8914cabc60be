/*
 * Checks the ambient occlusion generator byte for byte against literalAmbientOcclusion, a direct
 * transcription of its ray casting, and checks that both leave sharedRandomState in the same
 * place. Further tests cover which neighbour decides a ray, ray counts and maxima of zero or
 * below, the random generator's jump-ahead, the engine writing a blurred ambient PNG, the specular
 * mask taken from a sprite's alpha, and border cases of segmentIntersectsPolygon.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine_fixtures.h"
#include "normalmap/ambient_occlusion.h"
#include "normalmap/file_utils.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/polygon_geometry.h"
#include "normalmap/project_paths.h"
#include "normalmap/shared_random.h"
#include "normalmap/specular_map.h"
#include "support/temp_folder.h"

using namespace NMapTools;
using namespace enginefixtures;

namespace {

// The ray casting as written: pseudo-random rays tested against squares around the neighbours.
cv::Mat literalAmbientOcclusion(const cv::Mat& h, int rays, float maxOcc) {
    cv::Mat out(h.rows, h.cols, CV_8UC4);
    // Each ray ends at a rotated copy of the point (reach, 0), which lies farther away than any
    // element of the field.
    const float reach = static_cast<float>(h.rows + h.cols);
    for (int i = 0; i < h.rows; ++i)
        for (int j = 0; j < h.cols; ++j) {
            std::vector<cv::Point> neighbours;
            // The neighbours are the in-field elements of the 5×5 window that share neither the
            // centre's row nor its column, so there are at most 16.
            for (int x = i - 2; x <= i + 2; ++x)
                for (int y = j - 2; y <= j + 2; ++y)
                    if (x >= 0 && x < h.rows && y >= 0 && y < h.cols && x != i && y != j)
                        neighbours.emplace_back(x, y);
            const float hc = h.at<float>(i, j);
            float sum = 0.0f;
            const polygonPoint p(static_cast<float>(i), static_cast<float>(j));
            for (int r = 0; r < rays; ++r) {
                // Each ray advances the shared linear congruential state by one step; bits 16 to
                // 30, taken mod 360, give the angle in degrees, which is then converted to
                // radians.
                sharedRandomState = sharedRandomState * 214013u + 2531011u;
                const unsigned v = (sharedRandomState >> 16) & 0x7FFF;
                const float angle = static_cast<float>(v % 360) * 0.017453292f;
                const float c = std::cos(angle), s = std::sin(angle);
                // Rotates the point (reach, 0) about the element (i, j) by the angle, which gives
                // the far end of the ray.
                const polygonPoint e(c * (reach - i) - s * (0 - j) + i,
                                     c * (0 - j) + s * (reach - i) + j);
                for (const cv::Point& n : neighbours) {
                    const float x = static_cast<float>(n.x), y = static_cast<float>(n.y);
                    const polygonShape square = {
                        {x - 2, y - 2}, {x + 2, y - 2}, {x + 2, y + 2}, {x - 2, y + 2}};
                    // Each neighbour is represented by the 4×4 square centred on it, and the ray
                    // only considers squares that it touches.
                    if (!segmentIntersectsPolygon(square, p, e)) continue;
                    const float dh = h.at<float>(n.x, n.y) - hc;
                    // Neighbours are met in window order; the first touched neighbour that is
                    // higher than the centre adds 0.1 of the height difference and ends the ray,
                    // while lower or equal ones are passed over.
                    if (dh > 0) {
                        sum += 0.1f * dh;
                        break;
                    }
                }
            }
            const float avg = sum / rays;
            // Maps an average of 0 to 255 and an average of maxOcc or more to 0, truncating the
            // result; for example, maxOcc 5 and average 2.5 give 2.5 / 5 × 255 = 127.5, which
            // truncates to 127.
            const int g = static_cast<int>((maxOcc - std::min(maxOcc, avg)) / maxOcc * 255);
            out.at<cv::Vec4b>(i, j) = cv::Vec4b(g, g, g, 255);
        }
    return out;
}

}  // namespace

TEST(AmbientOcclusion, MatchesTheRayCastingBitForBit) {
    const struct {
        int rows, cols, rays;
        float maxOcc;
        unsigned seed;
    } cases[] = {{7, 25, 1, 5.0f, 1}, {24, 23, 5, 0.7f, 2}, {5, 40, 3, 0.05f, 3},
                 {1, 3, 2, 1.0f, 4},  {3, 3, 7, 2.0f, 5},    {5, 21, 2000, 40.0f, 6}};
    for (const auto& c : cases) {
        const cv::Mat height = randomField(c.rows, c.cols, c.seed);
        // Both runs start from the same seed, so the fast version must consume exactly as many
        // random steps as the literal one; the final states are compared below.
        sharedRandomState = 1000u + c.seed;
        const cv::Mat literal = literalAmbientOcclusion(height, c.rays, c.maxOcc);
        const std::uint32_t literalState = sharedRandomState;
        sharedRandomState = 1000u + c.seed;
        const cv::Mat fast = computeAmbientOcclusion(height, c.rays, c.maxOcc);
        EXPECT_TRUE(sameBytes(fast, literal)) << c.rows << "x" << c.cols;
        EXPECT_EQ(sharedRandomState, literalState);
    }
}

TEST(AmbientOcclusion, FirstHigherNeighbourDecides) {
    // On a flat field every height difference is 0, so no ray adds anything and the centre stays
    // white.
    cv::Mat height = cv::Mat::zeros(5, 5, CV_32FC1);
    EXPECT_EQ(computeAmbientOcclusion(height, 5, 5.0f).at<cv::Vec4b>(2, 2),
              cv::Vec4b(255, 255, 255, 255));
    // The centre (2, 2) is a corner of the squares around (0, 0) and (4, 4), so every ray touches
    // both. (0, 0) comes first in window order and is higher by 50, so each ray adds 5, which
    // reaches maxOcc and gives black.
    height.at<float>(0, 0) = 50.0f;
    height.at<float>(4, 4) = 1.0f;
    EXPECT_EQ(computeAmbientOcclusion(height, 5, 5.0f).at<cv::Vec4b>(2, 2),
              cv::Vec4b(0, 0, 0, 255));
    // (0, 0) is still met first and decides every ray with 0.1 × 25 = 2.5, even though (4, 4) is
    // higher. The result is (5 − 2.5) / 5 × 255, which truncates to 127 for any ray count.
    height.at<float>(0, 0) = 25.0f;
    height.at<float>(4, 4) = 100.0f;
    for (int rays : {1, 5})
        EXPECT_EQ(computeAmbientOcclusion(height, rays, 5.0f).at<cv::Vec4b>(2, 2)[0], 127);
    // Elements in the centre's row or column are never neighbours.
    height = cv::Mat::zeros(5, 5, CV_32FC1);
    height.row(2).setTo(90.0f);
    height.col(2).setTo(90.0f);
    height.at<float>(2, 2) = 0.0f;
    EXPECT_EQ(computeAmbientOcclusion(height, 5, 5.0f).at<cv::Vec4b>(2, 2)[0], 255);
}

TEST(AmbientOcclusion, NoRaysOrNoMaximum) {
    const cv::Mat height = randomField(6, 7, 9);
    // Any maxOcc of zero or below gives black even when there are no rays. Otherwise a ray count
    // of zero or below gives white.
    const struct {
        int rays;
        float maxOcc;
        unsigned char g;
    } cases[] = {{0, 5.0f, 255}, {-3, 5.0f, 255}, {5, 0.0f, 0},
                 {5, -2.0f, 0},  {0, 0.0f, 0},    {-1, -1.0f, 0}};
    for (const auto& c : cases) {
        sharedRandomState = 77;
        const cv::Mat image = computeAmbientOcclusion(height, c.rays, c.maxOcc);
        ASSERT_EQ(image.size(), height.size());
        for (int i = 0; i < image.rows; ++i)
            for (int j = 0; j < image.cols; ++j)
                ASSERT_EQ(image.at<cv::Vec4b>(i, j), cv::Vec4b(c.g, c.g, c.g, 255))
                    << c.rays << " " << c.maxOcc;
        // For a positive ray count, the state advances one step per ray for each of the 42
        // elements of the 6×7 field, including the cases where the image comes out black.
        EXPECT_EQ(sharedRandomState, c.rays > 0 ? advanceRandomState(77, 42u * c.rays) : 77u);
    }
}

TEST(AmbientOcclusion, RandomStateJump) {
    std::uint32_t state = 1000;
    // advanceRandomState(seed, n) must equal n single steps of the same generator, written out
    // here for n from 0 to 299.
    for (std::uint64_t n = 0; n < 300; ++n) {
        ASSERT_EQ(advanceRandomState(1000, n), state) << n;
        state = state * 214013u + 2531011u;
    }
}

TEST(AmbientOcclusion, GenerateSetsTheMapAndWritesThePng) {
    TempFolder folder;
    nmapManager engine;
    engine.depthMap = randomField(9, 6, 4);
    engine.textureMap = cv::Mat(9, 6, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    ASSERT_TRUE(engine.generateAmbientPng(folder.path(), 5, 5.0f, 2));
    ASSERT_EQ(engine.ambientMap.size(), engine.depthMap.size());
    cv::Mat expected = computeAmbientOcclusion(engine.depthMap, 5, 5.0f);
    // The test expects generateAmbientPng's last argument, 2, to mean two passes of a 5×5 Gaussian
    // blur over the occlusion. The PNG on disk must hold the same bytes as the map.
    for (int k = 0; k < 2; ++k) cv::GaussianBlur(expected, expected, cv::Size(5, 5), 0, 0);
    EXPECT_TRUE(sameBytes(engine.ambientMap, expected));
    EXPECT_TRUE(sameBytes(readPngRaw(ambientPngPath(folder.path())), expected));
}

TEST(SpecularMap, FromAlphaAndPng) {
    TempFolder folder;
    cv::Mat mask(2, 2, CV_8UC1, cv::Scalar(9));
    // A missing file returns false and leaves the mask as it was.
    EXPECT_FALSE(specularFromAlpha(folder.file("missing.png"), mask));
    EXPECT_EQ(mask.at<unsigned char>(0, 0), 9);

    cv::Mat sprite(3, 2, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    sprite.at<cv::Vec4b>(2, 0) = {0, 0, 0, 0};
    sprite.at<cv::Vec4b>(0, 1) = {1, 1, 1, 1};
    ASSERT_TRUE(writePngRaw(folder.file("sprite.png"), sprite));
    // The mask takes the sprite's size, with 0 where alpha is 0 and 255 where alpha is any other
    // value, even 1.
    ASSERT_TRUE(specularFromAlpha(folder.file("sprite.png"), mask));
    ASSERT_EQ(mask.rows, 3);
    EXPECT_EQ(mask.at<unsigned char>(2, 0), 0);
    EXPECT_EQ(mask.at<unsigned char>(0, 1), 255);
    EXPECT_EQ(mask.at<unsigned char>(1, 1), 255);

    nmapManager engine;
    engine.textureMap = sprite;
    engine.specularMap = cv::Mat(3, 2, CV_8UC1, cv::Scalar(40));
    // The specular PNG puts the mask value into all three colour channels. Its alpha follows the
    // texture: 0 where the sprite's alpha is 0 and 255 elsewhere, including where the sprite's
    // alpha is 1.
    ASSERT_TRUE(engine.saveSpecularPng(folder.path()));
    const cv::Mat image = readPngRaw(specularPngPath(folder.path()));
    EXPECT_EQ(image.at<cv::Vec4b>(0, 0), cv::Vec4b(40, 40, 40, 255));
    EXPECT_EQ(image.at<cv::Vec4b>(2, 0), cv::Vec4b(40, 40, 40, 0));
    EXPECT_EQ(image.at<cv::Vec4b>(0, 1), cv::Vec4b(40, 40, 40, 255));
}

TEST(SegmentIntersectsPolygon, StartOnTheBorder) {
    const polygonShape square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // A segment that starts on the border counts as intersecting, and so does a zero-length
    // segment inside the square. The segment from (−1, 2) to (5, 2) is expected to report false.
    EXPECT_TRUE(segmentIntersectsPolygon(square, {4, 2}, {100, 2}));
    EXPECT_TRUE(segmentIntersectsPolygon(square, {2, 2}, {2, 2}));
    EXPECT_FALSE(segmentIntersectsPolygon(square, {-1, 2}, {5, 2}));
}
