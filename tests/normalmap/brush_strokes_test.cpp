/*
 * Tests the smoothing, raising, pattern and mask-painting brushes on OpenCV float and byte
 * matrices. Each brush acts around a centre given as (row, column): it has full weight within
 * radius r, the weight falls linearly to 0 over the next f pixels, and it mixes the current value
 * towards its goal by weight times strength. The tests pin the footprint weights, strength 0 and
 * 1, centres outside the matrix, writes into views of larger matrices, rejection of bad sizes,
 * scales and patterns, and pattern tiling anchored to the image.
 */
#include "normalmap/brush_strokes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine_fixtures.h"

using namespace NMapTools;
using enginefixtures::sameBytes;

namespace {

// NaN and infinities are passed as centres and as pattern scales to check that the brushes leave
// the matrices alone.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Builds a single-channel float matrix with every element set to value.
cv::Mat filled(int rows, int cols, float value) {
    return cv::Mat(rows, cols, CV_32FC1, value);
}

// A 3 x 2 pattern whose pixels have distinct brightness sums.
cv::Mat smallPattern() {
    // Pixel (i, j) gets the grey level 30(2i + j) + 15, that is 15, 45, …, 165.
    cv::Mat pattern(3, 2, CV_8UC4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            const unsigned char v = static_cast<unsigned char>(30 * (2 * i + j) + 15);
            pattern.at<cv::Vec4b>(i, j) = cv::Vec4b(v, v, v, 255);
        }
    return pattern;
}

// Computes the expected value at full weight: the pattern pixel ((i / scale) mod rows, (j / scale)
// mod cols) has its four channels summed, divided by 1020 (4 × 255), scaled by k and added to
// base. For example, grey 45 with alpha 255 gives 390 / 1020 ≈ 0.382 × k.
float patternGoal(const cv::Mat& pattern, int i, int j, int scale, float base, float k) {
    const cv::Vec4b p =
        pattern.at<cv::Vec4b>((i / scale) % pattern.rows, (j / scale) % pattern.cols);
    return base + static_cast<float>(p[0] + p[1] + p[2] + p[3]) / 1020.0f * k;
}

}  // namespace

// Distance from the centre (40, 40) along the rows, with r = 10 and f = 20: the raise brush at
// strength 1 from 2 towards 10 shows the weight as 2 + 8 w.
TEST(BrushFootprint, WeightsAndZones) {
    struct Case {
        int offset;
        float expected;
    };
    // Offsets 0 and 10 lie within r and reach 10. At offset 15, w = 1 − 5 / 20 = 0.75, giving 2 +
    // 6 = 8. At offset 20, w = 0.5, giving 6. Offset 30 is r + f exactly, so w = 0 and the value
    // stays 2.
    const Case cases[] = {{0, 10.0f}, {10, 10.0f}, {15, 8.0f}, {20, 6.0f}, {30, 2.0f}, {31, 2.0f}};
    cv::Mat target = filled(81, 81, 2.0f);
    raiseBrush(target, filled(81, 81, 0.0f), 10.0f, 10, 20, 1.0f, 40.0f, 40.0f);
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(target.at<float>(40 + c.offset, 40), c.expected) << c.offset;
        EXPECT_FLOAT_EQ(target.at<float>(40, 40 - c.offset), c.expected) << c.offset;
    }
    // The window's corners lie beyond r + f.
    EXPECT_EQ(target.at<float>(40 + 25, 40 + 25), 2.0f);
    EXPECT_EQ(target.at<float>(10, 10), 2.0f);
}

TEST(BrushFootprint, ZeroFalloffChangesOnlyTheInnerDisc) {
    cv::Mat target = filled(11, 11, 1.0f);
    // With f = 0 there is no falloff ring: elements within 3 of (5, 5) become 0 + 4, and every
    // other element keeps 1.
    raiseBrush(target, filled(11, 11, 0.0f), 4.0f, 3, 0, 1.0f, 5.0f, 5.0f);
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) {
            const float d = std::sqrt(float((i - 5) * (i - 5) + (j - 5) * (j - 5)));
            EXPECT_EQ(target.at<float>(i, j), d <= 3.0f ? 4.0f : 1.0f) << i << "," << j;
        }
}

TEST(BrushStrength, ZeroLeavesTheTargetAndOneReachesTheGoal) {
    const cv::Mat field = enginefixtures::randomField(20, 20, 7);
    cv::Mat smoothed = field.clone(), raised = field.clone();
    // At strength 0, both brushes must leave every element bit for bit as it was.
    smoothBrush(smoothed, 3, 4, 3, 0.0f, 10.0f, 10.0f);
    raiseBrush(raised, field, 5.0f, 4, 3, 0.0f, 10.0f, 10.0f);
    EXPECT_TRUE(sameBytes(smoothed, field));
    EXPECT_TRUE(sameBytes(raised, field));

    // Strength 1: the inner disc holds the blurred window, computed here on its own.
    smoothed = field.clone();
    raised = field.clone();
    // The second argument of smoothBrush acts as a pass count here: two passes of a 5×5 Gaussian
    // blur.
    smoothBrush(smoothed, 2, 4, 3, 1.0f, 10.0f, 10.0f);
    raiseBrush(raised, field, 5.0f, 4, 3, 1.0f, 10.0f, 10.0f);
    // Rows and columns 3 to 17 are the brush window, centre 10 plus or minus r + f = 7. Blurring
    // this copy on its own reproduces how the brush treats the window's edges.
    cv::Mat window = field(cv::Range(3, 18), cv::Range(3, 18)).clone();
    for (int n = 0; n < 2; ++n) cv::GaussianBlur(window, window, cv::Size(5, 5), 0.0, 0.0);
    for (int i = 6; i <= 14; ++i)
        for (int j = 6; j <= 14; ++j) {
            // Only elements within r = 4 (squared distance at most 16) have weight 1, so only they
            // hold exactly the goal.
            if ((i - 10) * (i - 10) + (j - 10) * (j - 10) > 16) continue;
            EXPECT_EQ(smoothed.at<float>(i, j), window.at<float>(i - 3, j - 3));
            EXPECT_EQ(raised.at<float>(i, j), field.at<float>(i, j) + 5.0f);
        }
}

TEST(SmoothBrush, BlursOnlyTheWindowReflectingItsBorder) {
    const cv::Mat field = enginefixtures::randomField(30, 30, 3);
    cv::Mat target = field.clone();
    // The centre lies on the top edge, at row 0 and column 15, with r + f = 4; the brush runs one
    // pass at strength 0.5.
    smoothBrush(target, 1, 2, 2, 0.5f, 0.0f, 15.0f);
    // Window rows 0..4, columns 11..19, blurred with the window's own reflection.
    cv::Mat window = field(cv::Range(0, 5), cv::Range(11, 20)).clone();
    cv::GaussianBlur(window, window, cv::Size(5, 5), 0.0, 0.0, cv::BORDER_REFLECT_101);
    const float cur = field.at<float>(0, 15);
    // The weight at the centre is 1, so the result is half the blurred value and half the current
    // one.
    EXPECT_EQ(target.at<float>(0, 15), 0.5f * window.at<float>(0, 4) + 0.5f * cur);
    // Rows from 5 onwards lie beyond the window and must not change.
    for (int i = 5; i < 30; ++i)
        for (int j = 0; j < 30; ++j) ASSERT_EQ(target.at<float>(i, j), field.at<float>(i, j));
}

TEST(Brushes, CentreJustOutsideTouchesOnlyWithTheSmoothingBrush) {
    const cv::Mat field = enginefixtures::randomField(12, 12, 5);
    cv::Mat smoothed = field.clone(), raised = field.clone(), patterned = field.clone();
    cv::Mat mask(12, 12, CV_8UC1, cv::Scalar(9));
    const cv::Mat maskBefore = mask.clone();
    const cv::Mat sprite(12, 12, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    // The centre at row −1 lies one row outside the matrix, within r + f = 3 of rows 0 and 1. The
    // other three brushes are expected to change nothing from there.
    smoothBrush(smoothed, 2, 2, 1, 1.0f, -1.0f, 5.0f);
    raiseBrush(raised, field, 3.0f, 2, 1, 1.0f, -1.0f, 5.0f);
    patternBrush(patterned, field, smallPattern(), 1.0f, 2.0f, 2, 1, -1.0f, 5.0f);
    paintMaskBrush(mask, sprite, 255, 2, 1, -1.0f, 5.0f);
    EXPECT_TRUE(sameBytes(raised, field));
    EXPECT_TRUE(sameBytes(patterned, field));
    EXPECT_TRUE(sameBytes(mask, maskBefore));
    // (0, 5) is at distance 1 from the centre, inside r, so smoothing alters it.
    EXPECT_NE(smoothed.at<float>(0, 5), field.at<float>(0, 5));
    // (2, 5) lies at r + f exactly: weight 0. Rows beyond the window stay.
    EXPECT_EQ(smoothed.at<float>(2, 5), field.at<float>(2, 5));
    for (int i = 3; i < 12; ++i)
        for (int j = 0; j < 12; ++j) ASSERT_EQ(smoothed.at<float>(i, j), field.at<float>(i, j));

    // Farther than r + f outside: nothing changes, whichever brush.
    smoothed = field.clone();
    // (−3.5, 5) is 3.5 from row 0, and (5, 15.5) is 4.5 from column 11; both exceed r + f = 3.
    smoothBrush(smoothed, 2, 2, 1, 1.0f, -3.5f, 5.0f);
    smoothBrush(smoothed, 2, 2, 1, 1.0f, 5.0f, 15.5f);
    EXPECT_TRUE(sameBytes(smoothed, field));
}

// Every brush on a view into a larger matrix, with centres and radii of every kind: the
// surrounding elements never change.
TEST(Brushes, NeverWriteOutsideTheirMatrix) {
    struct Dab {
        float cx, cy;
        int r, f;
    };
    // The dabs include corners, centres just outside the matrix, half-pixel centres, INT_MAX,
    // INT_MIN and negative radii or falloffs, NaN, infinite and huge centres, and zero radii.
    const Dab dabs[] = {
        {0.0f, 0.0f, 3, 2},       {9.0f, 6.0f, 3, 2},  {-1.0f, 3.0f, 2, 2},
        {4.5f, -0.5f, 1, 4},      {10.0f, 7.0f, 2, 3}, {4.0f, 3.0f, INT_MAX, INT_MAX},
        {4.0f, 3.0f, -5, 2},      {4.0f, 3.0f, 2, -9}, {kNaN, 3.0f, 2, 2},
        {4.0f, kInf, 2, 2},       {-kInf, 3.0f, 2, 2}, {1e30f, -1e30f, 2, 2},
        {4.0f, 3.0f, INT_MIN, 0}, {9.9f, 6.9f, 0, 0}};
    cv::Mat floatFrame = filled(16, 13, -7.0f), maskFrame(16, 13, CV_8UC1, cv::Scalar(3));
    const cv::Mat floatBefore = floatFrame.clone(), maskBefore = maskFrame.clone();
    // cv::Rect takes the column 3 and row 3 of its corner, then the width and height.
    const cv::Rect inside(3, 3, 7, 10);  // 10 rows, 7 columns
    cv::Mat target = floatFrame(inside), mask = maskFrame(inside);
    // The view is given values that differ from the surrounding frame, so any write outside the
    // view shows up against floatBefore.
    target.setTo(1.0f);
    mask.setTo(0);
    const cv::Mat base = filled(10, 7, 2.0f);
    const cv::Mat sprite(10, 7, CV_8UC4, cv::Scalar(1, 1, 1, 1));
    for (const Dab& d : dabs) {
        smoothBrush(target, 1, d.r, d.f, 0.7f, d.cx, d.cy);
        raiseBrush(target, base, 2.0f, d.r, d.f, 0.7f, d.cx, d.cy);
        patternBrush(target, base, smallPattern(), 0.5f, 1.0f, d.r, d.f, d.cx, d.cy);
        paintMaskBrush(mask, sprite, 200, d.r, d.f, d.cx, d.cy);
    }
    // Restoring the view's area from the copy leaves only writes outside the view to show in the
    // comparison.
    floatBefore(inside).copyTo(floatFrame(inside));
    maskBefore(inside).copyTo(maskFrame(inside));
    EXPECT_TRUE(sameBytes(floatFrame, floatBefore));
    EXPECT_TRUE(sameBytes(maskFrame, maskBefore));
}

TEST(Brushes, MismatchedOrEmptyMatricesAreLeftAlone) {
    cv::Mat empty;
    smoothBrush(empty, 1, 2, 2, 1.0f, 0.0f, 0.0f);
    raiseBrush(empty, empty, 1.0f, 2, 2, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(empty.empty());
    const cv::Mat field = filled(6, 6, 1.0f);
    cv::Mat target = field.clone();
    // Here the base is one row short, the pattern's base one column short, and the sprite one
    // column too wide; each brush must leave its matrix untouched.
    raiseBrush(target, filled(5, 6, 0.0f), 1.0f, 2, 2, 1.0f, 3.0f, 3.0f);
    patternBrush(target, filled(6, 5, 0.0f), smallPattern(), 1.0f, 1.0f, 2, 2, 3.0f, 3.0f);
    cv::Mat mask(6, 6, CV_8UC1, cv::Scalar(0));
    paintMaskBrush(mask, cv::Mat(6, 7, CV_8UC4, cv::Scalar::all(255)), 255, 2, 2, 3.0f, 3.0f);
    EXPECT_TRUE(sameBytes(target, field));
    EXPECT_EQ(cv::countNonZero(mask), 0);
}

TEST(RaiseBrush, StrokeApproachesBasePlusValueAndNeverPassesIt) {
    const cv::Mat base = enginefixtures::randomField(40, 40, 11);
    cv::Mat target = base.clone();
    // Runs 60 overlapping dabs at strength 0.4 along a path that repeats every 12 steps; each dab
    // pulls its elements towards base + 4.
    for (int n = 0; n < 60; ++n) {
        const float t = static_cast<float>(n % 12);
        raiseBrush(target, base, 4.0f, 5, 5, 0.4f, 14.0f + t, 20.0f - 0.5f * t);
    }
    const cv::Mat ceiling = base + 4.0f;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            ASSERT_LE(target.at<float>(i, j), ceiling.at<float>(i, j) + 1e-5f);
    // (20, 17) is the centre at t = 6, and 9 of the 12 centres (t = 2 to 10) lie within r of it.
    // It is therefore hit at full weight often enough to close the gap to within 1e-4.
    EXPECT_NEAR(target.at<float>(20, 17), ceiling.at<float>(20, 17), 1e-4f);
}

// With a 2 x 4 pattern and scale 2 the tiling arithmetic is exact: element (i, j) reads pattern
// pixel ((i / 2) mod 2, (j / 2) mod 4) wherever the dab is.
TEST(PatternBrush, TilingIsAnchoredToTheImage) {
    // Pattern pixel (i, j) gets 20(4i + j) + 5 in its first two channels, 0 in the third and 255
    // in alpha.
    cv::Mat pattern(2, 4, CV_8UC4);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j) {
            const unsigned char v = static_cast<unsigned char>(20 * (4 * i + j) + 5);
            pattern.at<cv::Vec4b>(i, j) = cv::Vec4b(v, v, 0, 255);
        }
    const cv::Mat base = filled(24, 24, 0.5f);
    // One centre is at even coordinates and the other at odd ones, which shows that the tile grid
    // stays fixed to the image and does not move with the dab.
    for (const cv::Point2f centre : {cv::Point2f(8.0f, 8.0f), cv::Point2f(13.0f, 15.0f)}) {
        cv::Mat target = base.clone();
        patternBrush(target, base, pattern, 2.0f, 3.0f, 5, 2, centre.x, centre.y);
        for (int i = 0; i < 24; ++i)
            for (int j = 0; j < 24; ++j) {
                const float d = std::hypot(i - centre.x, j - centre.y);
                const float goal = patternGoal(pattern, i, j, 2, 0.5f, 3.0f);
                if (d <= 5.0f) {
                    EXPECT_FLOAT_EQ(target.at<float>(i, j), goal) << i << "," << j;
                } else if (d <= 7.0f) {
                    // The ring weight falls linearly with distance; at d = 6, w = 1 − 1 / 2 = 0.5.
                    const float w = 1.0f - (d - 5.0f) / 2.0f;
                    EXPECT_NEAR(target.at<float>(i, j), (1 - w) * 0.5f + w * goal, 1e-5f);
                } else {
                    EXPECT_EQ(target.at<float>(i, j), 0.5f);
                }
            }
    }
}

// Any pattern: two dabs whose inner discs overlap write the same value there.
TEST(PatternBrush, OverlappingDabsAgree) {
    const cv::Mat base = enginefixtures::randomField(30, 30, 4);
    cv::Mat first = base.clone(), second = base.clone();
    // The centres are about 5.8 apart with r = 8, so the inner discs share many elements; more
    // than 50 are compared below.
    patternBrush(first, base, smallPattern(), 1.5f, 2.0f, 8, 3, 12.0f, 12.0f);
    patternBrush(second, base, smallPattern(), 1.5f, 2.0f, 8, 3, 17.0f, 15.0f);
    int compared = 0;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            if (std::hypot(i - 12.0f, j - 12.0f) <= 8.0f &&
                std::hypot(i - 17.0f, j - 15.0f) <= 8.0f) {
                ASSERT_EQ(first.at<float>(i, j), second.at<float>(i, j)) << i << "," << j;
                ++compared;
            }
    EXPECT_GT(compared, 50);
}

TEST(PatternBrush, DoesNothingForABadScaleOrAnEmptyPattern) {
    const cv::Mat base = filled(10, 10, 0.25f);
    // A scale of zero, a negative scale, NaN and both infinities must each leave the target as it
    // was.
    for (const float scale : {0.0f, -1.0f, kNaN, kInf, -kInf}) {
        cv::Mat target = base.clone();
        patternBrush(target, base, smallPattern(), scale, 1.0f, 3, 2, 5.0f, 5.0f);
        EXPECT_TRUE(sameBytes(target, base)) << scale;
    }
    cv::Mat target = base.clone();
    patternBrush(target, base, cv::Mat(), 1.0f, 1.0f, 3, 2, 5.0f, 5.0f);
    // A single-channel pattern is refused, just like an empty one.
    patternBrush(target, base, cv::Mat(3, 3, CV_8UC1, cv::Scalar(9)), 1.0f, 1.0f, 3, 2, 5.0f, 5.0f);
    EXPECT_TRUE(sameBytes(target, base));
    // A tiny scale tiles densely and still reads inside the pattern.
    patternBrush(target, base, smallPattern(), 1e-30f, 1.0f, 3, 2, 5.0f, 5.0f);
    EXPECT_TRUE(std::isfinite(target.at<float>(5, 5)));
}

TEST(PaintMaskBrush, PaintsOnlyWhereTheSpriteIsOpaque) {
    cv::Mat sprite(9, 9, CV_8UC4, cv::Scalar(200, 100, 50, 255));
    sprite.at<cv::Vec4b>(2, 2) = cv::Vec4b(0, 0, 0, 0);
    cv::Mat mask(9, 9, CV_8UC1, cv::Scalar(10));
    // With r = 0 and f = 0, only the centre element (4, 4) is painted.
    paintMaskBrush(mask, sprite, 255, 0, 0, 4.0f, 4.0f);
    EXPECT_EQ(mask.at<unsigned char>(4, 4), 255);
    EXPECT_EQ(cv::countNonZero(mask != 10), 1);
    // The sprite is transparent at (2, 2), so the dab there changes nothing and exactly one
    // element still differs from 10.
    paintMaskBrush(mask, sprite, 255, 0, 0, 2.0f, 2.0f);
    EXPECT_EQ(mask.at<unsigned char>(2, 2), 10);
    EXPECT_EQ(cv::countNonZero(mask != 10), 1);

    // Ring: integer part of (1 - w) cur + value w; at distance 2 with r = 1, f = 4, w = 0.75.
    cv::Mat ring(9, 9, CV_8UC1, cv::Scalar(10));
    paintMaskBrush(ring, sprite, 101, 1, 4, 4.0f, 4.0f);
    EXPECT_EQ(ring.at<unsigned char>(4, 4), 101);
    EXPECT_EQ(ring.at<unsigned char>(6, 4), static_cast<int>(0.25f * 10 + 101 * 0.75f));
    // (2, 2) lies in the ring at distance 2.83, but the sprite is transparent there, so it keeps
    // 10.
    EXPECT_EQ(ring.at<unsigned char>(2, 2), 10);
}
