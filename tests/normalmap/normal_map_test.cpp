/*
 * Checks the normal image the engine computes from its height. A flat field gives (127, 127, 255,
 * 255) at every size, and a raised neighbour moves R or G in a fixed direction. The row-based
 * computeNormals must equal pixelNormal at every pixel, and the reference blend and alpha mask
 * must change the result. It also checks byte-to-vector decoding of a normal image and the two
 * depth PNGs written by exportDepthImages, read back raw.
 */
#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/normal_map.h"
#include "platform/paths.h"
#include "support/temp_folder.h"

using namespace NMapTools;
using namespace enginefixtures;

namespace {

// An opaque texture keeps the alpha mask out of play, and a single all-zero layer adds nothing.
// The combined depth is therefore the height as given.
nmapManager engineWithHeight(const cv::Mat& height) {
    nmapManager engine;
    engine.depthMap = height;
    engine.textureMap = cv::Mat(height.rows, height.cols, CV_8UC4, cv::Scalar(1, 2, 3, 255));
    engine.depthLayers = {cv::Mat::zeros(height.rows, height.cols, CV_32FC1)};
    return engine;
}

cv::Vec4b normalAt(const nmapManager& engine, int i, int j) {
    cv::Mat image;
    // The whole image is computed in order to read a single pixel.
    engine.computeNormalImage(image);
    return image.at<cv::Vec4b>(i, j);
}

}  // namespace

TEST(NormalImage, FlatEverywhereForAllSizes) {
    // The sizes include 1 and values on each side of 16 and 32. Columns are always two more than
    // rows, so the grid is never square.
    for (int size : {1, 2, 3, 4, 7, 16, 17, 18, 33}) {
        cv::Mat image;
        engineWithHeight(cv::Mat(size, size + 2, CV_32FC1, cv::Scalar(2.5f)))
            .computeNormalImage(image);
        ASSERT_EQ(image.rows, size);
        ASSERT_EQ(image.cols, size + 2);
        for (int i = 0; i < image.rows; ++i)
            for (int j = 0; j < image.cols; ++j)
                ASSERT_EQ(image.at<cv::Vec4b>(i, j), cv::Vec4b(127, 127, 255, 255))
                    << size << " " << i << "," << j;
    }
}

TEST(NormalImage, HigherNeighbourOnEachSide) {
    // (row offset, column offset) of the raised neighbour; R leans along +x, G down the image.
    const struct {
        int a, b;
        // These flags say which of R and G must end above or below the neutral 127.
        bool rMore, rLess, gMore, gLess;
    } cases[] = {{-1, 0, true, false, false, false},
                 {1, 0, false, true, false, false},
                 {0, -1, false, false, true, false},
                 {0, 1, false, false, false, true}};
    for (const auto& c : cases) {
        cv::Mat height = cv::Mat::zeros(5, 5, CV_32FC1);
        // Rows are the image x here, so a raised element at row 1 lies on the −x side of (2, 2)
        // and pushes R above 127. A raised neighbour in the same row moves G instead.
        height.at<float>(2 + c.a, 2 + c.b) = 1.0f;
        const cv::Vec4b n = normalAt(engineWithHeight(height), 2, 2);
        EXPECT_EQ(n[0] > 127, c.rMore) << c.a << "," << c.b;
        EXPECT_EQ(n[0] < 127, c.rLess) << c.a << "," << c.b;
        EXPECT_EQ(n[1] > 127, c.gMore) << c.a << "," << c.b;
        EXPECT_EQ(n[1] < 127, c.gLess) << c.a << "," << c.b;
        EXPECT_EQ(n[3], 255);
    }
    // A corner element leans away from its higher diagonal neighbour.
    cv::Mat corner = cv::Mat::zeros(3, 3, CV_32FC1);
    corner.at<float>(1, 1) = 2.0f;
    // Of all its neighbours, (0, 0) has only (1, 1) raised, so both R and G fall below 127.
    const cv::Vec4b n = normalAt(engineWithHeight(corner), 0, 0);
    EXPECT_LT(n[0], 127);
    EXPECT_LT(n[1], 127);
}

TEST(NormalImage, RowLoopsMatchThePixelNormalBitForBit) {
    const struct {
        int rows, cols;
    } sizes[] = {{1, 1}, {2, 5}, {3, 3}, {3, 18}, {18, 3}, {5, 17}, {29, 45}, {140, 37}};
    unsigned seed = 1;
    for (const auto& size : sizes) {
        cv::Mat image(size.rows, size.cols, CV_8UC4);
        // Random bytes give reference vectors of every direction and length for the blended case.
        cv::randu(image, 0, 256);
        cv::Mat reference;
        normalImageToVectors(image, reference);
        const cv::Mat height = randomField(size.rows, size.cols, seed++);
        for (bool blend : {false, true}) {
            cv::Mat fast;
            // An empty matrix turns the blend off. With the blend on, the strength 3.0 scales each
            // reference vector into the offset that pixelNormal receives.
            computeNormals(height, blend ? reference : cv::Mat(), 3.0f, fast);
            for (int i = 0; i < height.rows; ++i)
                for (int j = 0; j < height.cols; ++j) {
                    const cv::Vec3f r = reference.at<cv::Vec3f>(i, j);
                    const cv::Vec3f offset =
                        blend ? cv::Vec3f(3.0f * r[0], 3.0f * r[1], 3.0f * r[2]) : cv::Vec3f();
                    // ASSERT stops at the first differing pixel, so one bad size does not flood
                    // the log.
                    ASSERT_EQ(fast.at<cv::Vec4b>(i, j), pixelNormal(height, offset, i, j))
                        << size.rows << "x" << size.cols << " " << blend << " " << i << "," << j;
                }
        }
    }
}

TEST(NormalImage, ReferenceBlendAndAlphaMask) {
    nmapManager engine = engineWithHeight(cv::Mat::zeros(4, 4, CV_32FC1));
    // If the height were used, this spike would tilt (1, 1). The expected value instead matches a
    // flat field under the reference alone.
    engine.depthMap.at<float>(1, 1) = 50.0f;  // ignored once the reference is in use
    engine.refNormalMap = cv::Mat(4, 4, CV_32FC3, cv::Scalar(1.0f, 0.0f, 0.0f));
    engine.useRefNormal = true;
    engine.refNormalStrength = 8.0f;
    // Interior: (8, 0, 8) normalised; corner: (8, 0, 3).
    EXPECT_EQ(normalAt(engine, 1, 1), cv::Vec4b(217, 127, 217, 255));
    EXPECT_EQ(normalAt(engine, 0, 0), cv::Vec4b(246, 127, 172, 255));

    nmapManager masked = engineWithHeight(cv::Mat(5, 5, CV_32FC1, cv::Scalar(1.0f)));
    // Row 0 becomes transparent. Under the mask its height counts as 0, while the rest stays 1.
    masked.textureMap.row(0).setTo(cv::Scalar(0, 0, 0, 0));
    masked.alphaMaskDepth = true;
    cv::Mat image;
    masked.computeNormalImage(image);
    EXPECT_LT(image.at<cv::Vec4b>(1, 2)[0], 127);  // leans out towards the transparent row 0
    // The two neighbours of (1, 2) within its row are equally high, so G stays exactly neutral.
    EXPECT_EQ(image.at<cv::Vec4b>(1, 2)[1], 127);
    EXPECT_EQ(image.at<cv::Vec4b>(1, 2)[3], 255);
}

TEST(NormalImageToVectors, ByteEnds) {
    cv::Mat image(1, 2, CV_8UC4);
    image.at<cv::Vec4b>(0, 0) = {255, 0, 255, 0};
    image.at<cv::Vec4b>(0, 1) = {127, 128, 0, 255};
    cv::Mat v;
    normalImageToVectors(image, v);
    ASSERT_EQ(v.type(), CV_32FC3);
    // Each byte b maps to b·2/255 − 1. So 255 gives 1, 0 gives −1, and 127 gives −1/255, about
    // −0.0039, just below zero. Alpha is dropped.
    EXPECT_EQ(v.at<cv::Vec3f>(0, 0), cv::Vec3f(1.0f, -1.0f, 1.0f));
    EXPECT_EQ(v.at<cv::Vec3f>(0, 1)[2], -1.0f);
    EXPECT_NEAR(v.at<cv::Vec3f>(0, 1)[0], -0.0039f, 1e-4);
}

TEST(DepthImages, QuarterBytesAndGrey) {
    TempFolder folder;
    cv::Mat height(5, 1, CV_32FC1);
    const float levels[5] = {0.0f, 0.5f, 0.125f, 1.0f, 0.3f};
    // The heights run from 10 to 18, so each row's normalised level is levels[i].
    for (int i = 0; i < 5; ++i) height.at<float>(i, 0) = 10.0f + 8.0f * levels[i];
    const nmapManager engine = engineWithHeight(height);
    ASSERT_TRUE(engine.exportDepthImages(folder.path()));
    const cv::Mat packed = readPngRaw(platform::joinPath(folder.path(), "depth.png"));
    const cv::Mat grey = readPngRaw(platform::joinPath(folder.path(), "depth_bw.png"));
    ASSERT_EQ(packed.rows, 5);
    ASSERT_EQ(grey.cols, 1);
    // The expected values fill one channel per quarter of the range, starting with alpha. Level
    // 0.125 is half a quarter, so alpha alone holds 127. Level 0.5 fills alpha and blue, and level
    // 1 fills all four. Row 4 is not checked.
    EXPECT_EQ(packed.at<cv::Vec4b>(0, 0), cv::Vec4b(0, 0, 0, 0));
    EXPECT_EQ(grey.at<cv::Vec4b>(0, 0), cv::Vec4b(0, 0, 0, 0));
    EXPECT_EQ(packed.at<cv::Vec4b>(1, 0), cv::Vec4b(0, 0, 255, 255));
    // The grey image holds level·255, truncated, in every channel including alpha: 0.5 gives 127
    // and 0.125 gives 31.
    EXPECT_EQ(grey.at<cv::Vec4b>(1, 0), cv::Vec4b(127, 127, 127, 127));
    EXPECT_EQ(packed.at<cv::Vec4b>(2, 0), cv::Vec4b(0, 0, 0, 127));
    EXPECT_EQ(grey.at<cv::Vec4b>(2, 0), cv::Vec4b(31, 31, 31, 31));
    EXPECT_EQ(packed.at<cv::Vec4b>(3, 0), cv::Vec4b(255, 255, 255, 255));
    EXPECT_EQ(grey.at<cv::Vec4b>(3, 0), cv::Vec4b(255, 255, 255, 255));
}

TEST(DepthImages, FlatFieldWritesZeros) {
    TempFolder folder;
    const nmapManager engine = engineWithHeight(cv::Mat(3, 4, CV_32FC1, cv::Scalar(7.0f)));
    ASSERT_TRUE(engine.exportDepthImages(folder.path()));
    for (const char* name : {"depth.png", "depth_bw.png"}) {
        const cv::Mat image = readPngRaw(platform::joinPath(folder.path(), name));
        ASSERT_EQ(image.rows, 3) << name;
        ASSERT_EQ(image.cols, 4) << name;
        // A flat field has no range to normalise, so both files must hold only zeros. reshape(1)
        // views the four-channel image as one channel for countNonZero.
        EXPECT_EQ(cv::countNonZero(image.reshape(1)), 0) << name;
    }
}
