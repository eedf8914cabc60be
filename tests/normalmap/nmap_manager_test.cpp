/*
 * Checks a default nmapManager's fields, and rgbaToMat's conversion of a row-major RGBA buffer
 * into the engine's x-by-y matrix. It also checks the project path helpers, which join a folder
 * and a fixed file name with a slash.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"

using namespace NMapTools;

TEST(NmapManager, Defaults) {
    nmapManager engine;
    EXPECT_TRUE(engine.depthMap.empty());
    ASSERT_EQ(engine.depthLayers.size(), 1u);
    EXPECT_TRUE(engine.depthLayers[0].empty());
    EXPECT_EQ(engine.maxUndo, 10);
    EXPECT_FALSE(engine.useRefNormal);
    EXPECT_EQ(engine.refNormalStrength, 3.0f);
    EXPECT_FALSE(engine.alphaMaskDepth);
    EXPECT_TRUE(engine.undoList.empty());
}

TEST(RgbaToMat, EngineOrientationAndOwnership) {
    // 3 x 2 image: pixel (x, y) = (x, y, 10 x x + y, 255).
    auto* rgba = static_cast<unsigned char*>(std::calloc(3 * 2, 4));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            unsigned char* p = rgba + (y * 3 + x) * 4;
            p[0] = x, p[1] = y, p[2] = 10 * x + y, p[3] = 255;
        }
    cv::Mat out;
    EXPECT_TRUE(rgbaToMat(rgba, 3, 2, out, true));
    // Width 3 becomes the row count and height 2 the column count, so matrix element (x, y) holds
    // pixel (x, y).
    ASSERT_EQ(out.rows, 3);
    ASSERT_EQ(out.cols, 2);
    EXPECT_EQ(out.type(), CV_8UC4);
    EXPECT_EQ(out.at<cv::Vec4b>(2, 0), cv::Vec4b(2, 0, 20, 255));  // top-right pixel
    EXPECT_EQ(out.at<cv::Vec4b>(1, 1), cv::Vec4b(1, 1, 11, 255));
}

TEST(ProjectPaths, JoinedWithSlash) {
    EXPECT_EQ(texturePngPath("/p/a"), "/p/a/texture.png");
    EXPECT_EQ(ambientPngPath("/p/a"), "/p/a/ambient.png");
    EXPECT_EQ(normalPngPath("/p/a"), "/p/a/normal.png");
    EXPECT_EQ(specularPngPath("/p/a"), "/p/a/specular.png");
    // depthDataPath takes the folder exactly as given, here the relative "f".
    EXPECT_EQ(depthDataPath("f"), "f/depth.data");
}
