/*
 * Checks the height generators: the alpha bevel, luminance height, shape from shading, repeated
 * blur and the engine's combined depth. Shape from shading is held to a plain per-pixel version of
 * the same iteration, written below. It must match the library result byte for byte across several
 * light directions, blur counts and a tall sprite. Degenerate light angles must give an all-zero
 * field of the sprite's size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine_fixtures.h"
#include "normalmap/height_generation.h"
#include "normalmap/nmap_manager.h"

using namespace NMapTools;
using namespace enginefixtures;

namespace {

// Shape from shading step by step as written, with the double-precision sums and quotient.
cv::Mat literalShapeFromShading(const cv::Mat& sprite, float tilt, float slant, float scale,
                                int blurs) {
    // The sprite is blurred `blurs` times before its brightness is read; zero leaves it unchanged.
    const cv::Mat blurred = blurRepeated(sprite, blurs);
    const int rows = sprite.rows, cols = sprite.cols;
    cv::Mat e = makeFloatGrid(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const cv::Vec4b p = blurred.at<cv::Vec4b>(i, j);
            // Brightness is the largest of the three colour channels, scaled to 0..1. Alpha plays
            // no part.
            e.at<float>(i, j) = std::max(std::max(p[0], p[1]), p[2]) / 255.0f;
        }
    // ps and qs are the light's gradient, cos(tilt)·tan(slant) and sin(tilt)·tan(slant). A slant
    // of 0 makes both zero.
    const float ps = std::cos(tilt) * std::sin(slant) / std::cos(slant);
    const float qs = std::sin(tilt) * std::sin(slant) / std::cos(slant);
    cv::Mat zPrev = makeFloatGrid(rows, cols), z = makeFloatGrid(rows, cols);
    // The per-pixel gain state starts at 0.01, not zero, so the first update already has a nonzero
    // k.
    cv::Mat sPrev = makeFloatGrid(rows, cols) + 0.01f, s = makeFloatGrid(rows, cols);
    for (int pass = 0; pass < 10; ++pass) {
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                float p = 0.0f, q = 0.0f;
                // The first row and first column have no upper or left neighbour, so they keep a
                // zero gradient.
                if (i > 0 && j > 0) {
                    p = zPrev.at<float>(i, j) - zPrev.at<float>(i, j - 1);
                    q = zPrev.at<float>(i, j) - zPrev.at<float>(i - 1, j);
                }
                // The squares are summed in double and only the result is rounded to float; the
                // bit-for-bit comparison depends on this.
                const float pq = 1.0 + (double)p * p + (double)q * q;
                const float pqs = 1.0 + (double)ps * ps + (double)qs * qs;
                const float c = (1 + p * ps + q * qs) / (std::sqrt(pq) * std::sqrt(pqs));
                const float f = -((double)e.at<float>(i, j) - std::max(0.0, (double)c));
                const float quotient =
                    ((double)p + q) * (1.0 + (double)p * ps + (double)q * qs) /
                    (std::sqrt((double)pq * pq * pq) * std::sqrt((double)pqs));
                const float d = -((ps + qs) / (std::sqrt(pq) * std::sqrt(pqs)) - quotient);
                const float sp = sPrev.at<float>(i, j), zp = zPrev.at<float>(i, j);
                // The 1e-8 keeps the division finite when sp·d² is zero.
                const float k = sp * d / (1e-8f + sp * d * d);
                s.at<float>(i, j) = (1 - k * d) * sp;
                // The "+ d·zp − d·zp" is evaluated in float in this order rather than simplified,
                // so its rounding is part of what is compared.
                z.at<float>(i, j) = zp + k * ((f + d * zp) - d * zp);
            }
        // Copying only after the whole grid is done means each pass reads only the previous pass.
        // The pixel order within a pass therefore cannot change the result.
        z.copyTo(zPrev);
        s.copyTo(sPrev);
    }
    cv::Mat out = makeFloatGrid(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) out.at<float>(i, j) = scale * z.at<float>(i, j);
    return out;
}

cv::Mat onePixelSprite(int rows, int cols, int i, int j, cv::Vec4b colour) {
    cv::Mat sprite(rows, cols, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    sprite.at<cv::Vec4b>(i, j) = colour;
    return sprite;
}

}  // namespace

TEST(BevelFromAlpha, OnePixelAndLargestDistance) {
    // A single opaque pixel is its own centre. It gets the full scale 3.5, and every other element
    // stays zero.
    const cv::Mat one = bevelFromAlpha(onePixelSprite(5, 4, 2, 1, {9, 9, 9, 255}), 3.5f);
    EXPECT_EQ(one.at<float>(2, 1), 3.5f);
    EXPECT_EQ(cv::countNonZero(one), 1);

    cv::Mat sprite(9, 9, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    // A 7×7 block sits inside a one-pixel empty frame, and an alpha of 7 already counts as inside.
    // The centre (4, 4) is farthest from the frame and gets the full 2.0. The frame stays 0, and
    // the height grows towards the centre.
    sprite(cv::Rect(1, 1, 7, 7)).setTo(cv::Scalar(1, 1, 1, 7));
    const cv::Mat bevel = bevelFromAlpha(sprite, 2.0f);
    EXPECT_EQ(bevel.at<float>(4, 4), 2.0f);
    EXPECT_EQ(bevel.at<float>(0, 4), 0.0f);
    EXPECT_GT(bevel.at<float>(3, 4), bevel.at<float>(2, 4));
}

TEST(HeightFromLuminance, WhiteAndTransparent) {
    cv::Mat sprite(2, 1, CV_8UC4);
    sprite.at<cv::Vec4b>(0, 0) = {255, 255, 255, 255};
    sprite.at<cv::Vec4b>(1, 0) = {0, 0, 0, 0};
    const cv::Mat height = heightFromLuminance(sprite, 1.0f, 0);
    // An opaque white pixel gives three quarters of the scale, so the value follows the scale:
    // 0.75 at 1 and 3.0 at 4.
    EXPECT_EQ(height.at<float>(0, 0), 0.75f);
    EXPECT_EQ(height.at<float>(1, 0), 0.0f);
    EXPECT_EQ(heightFromLuminance(sprite, 4.0f, 0).at<float>(0, 0), 3.0f);
}

TEST(ShapeFromShading, MatchesTheLiteralPassesBitForBit) {
    const cv::Mat sprite = randomSprite(23, 37, 5);
    const struct {
        float tilt, slant, scale;
        int blurs;
    } cases[] = {{0.7f, 0.5f, 2.0f, 1}, {-2.0f, 1.2f, 1.0f, 0}, {3.0f, -0.4f, 0.5f, 2}};
    for (const auto& c : cases) {
        const cv::Mat fast = shapeFromShading(sprite, c.tilt, c.slant, c.scale, c.blurs);
        const cv::Mat literal = literalShapeFromShading(sprite, c.tilt, c.slant, c.scale, c.blurs);
        EXPECT_TRUE(sameBytes(fast, literal)) << c.tilt << " " << c.slant;
        // Requiring a nonzero result rules out both versions agreeing on an all-zero field.
        EXPECT_NE(cv::countNonZero(fast), 0);
    }
    // Tall enough to be split between threads, with wide transparent (flat) areas.
    cv::Mat tall = randomSprite(300, 21, 7);
    // cv::Rect takes x, y, width, height, so columns 0 to 11 of rows 40 to 239 become transparent.
    tall(cv::Rect(0, 40, 12, 200)).setTo(cv::Scalar(0, 0, 0, 0));
    EXPECT_TRUE(sameBytes(shapeFromShading(tall, 0.3f, 0.9f, 1.5f, 1),
                          literalShapeFromShading(tall, 0.3f, 0.9f, 1.5f, 1)));
}

TEST(ShapeFromShading, FlatLightOrHorizonGivesZero) {
    const cv::Mat sprite = randomSprite(9, 8, 6);
    const float nan = std::nanf("");
    const struct {
        float tilt, slant;
    } cases[] = {{0.3f, 0.0f}, {nan, 0.5f}, {0.5f, nan}, {0.5f, INFINITY}, {INFINITY, 0.5f}};
    for (const auto& c : cases) {
        const cv::Mat height = shapeFromShading(sprite, c.tilt, c.slant, 1.0f, 0);
        ASSERT_EQ(height.size(), sprite.size());
        // countNonZero also counts NaN elements, so this rules out NaN in the output as well.
        EXPECT_EQ(cv::countNonZero(height), 0) << c.tilt << " " << c.slant;
    }
}

TEST(BlurRepeated, ZeroCountCopies) {
    const cv::Mat field = randomField(6, 5, 1);
    const cv::Mat copy = blurRepeated(field, 0);
    EXPECT_TRUE(sameBytes(copy, field));
    // Different data pointers show that a zero count returns a deep copy, not a shared header.
    EXPECT_NE(copy.data, field.data);
    EXPECT_FALSE(sameBytes(blurRepeated(field, 1), field));
}

TEST(CombinedDepth, LayersReferenceAndMask) {
    nmapManager engine;
    engine.depthMap = cv::Mat(2, 2, CV_32FC1, cv::Scalar(1.0f));
    engine.textureMap = cv::Mat(2, 2, CV_8UC4, cv::Scalar(5, 5, 5, 255));
    engine.textureMap.at<cv::Vec4b>(1, 1) = {0, 0, 0, 0};
    // The empty layer and the 3×2 layer, whose size differs from the 2×2 height, are both expected
    // to be left out.
    engine.depthLayers = {cv::Mat(2, 2, CV_32FC1, cv::Scalar(0.5f)), cv::Mat(),
                          cv::Mat(3, 2, CV_32FC1, cv::Scalar(9.0f))};
    cv::Mat out;
    engine.useRefNormal = true;  // without a reference map of the height's size: ignored
    engine.getCombinedDepth(out);
    // 1.5 is the height 1 plus the one usable layer's 0.5.
    EXPECT_EQ(out.at<float>(1, 1), 1.5f);
    engine.refNormalMap = cv::Mat::zeros(2, 2, CV_32FC3);
    engine.getCombinedDepth(out);
    // Once a reference of the height's size is in use, only the layer's 0.5 remains at (0, 0).
    EXPECT_EQ(out.at<float>(0, 0), 0.5f);
    engine.alphaMaskDepth = true;
    engine.getCombinedDepth(out);
    // The alpha mask zeroes the transparent (1, 1) and leaves the opaque pixels alone. The
    // engine's own depthMap still holds 1 there.
    EXPECT_EQ(out.at<float>(1, 1), 0.0f);
    EXPECT_EQ(out.at<float>(1, 0), 0.5f);
    EXPECT_EQ(engine.depthMap.at<float>(1, 1), 1.0f);
}
