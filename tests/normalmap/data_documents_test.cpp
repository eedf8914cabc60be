/*
 * Tests the engine's YAML documents for heights, height layers, reference normals and the specular
 * mask. It covers exact round trips, the text layout written by OpenCV's FileStorage, failure and
 * clearing when a document is damaged or missing, and reference normals that are written only at
 * the heights' size and never kept across folders. It also covers failure for a missing folder and
 * saveMatAsPng's orientation, alpha and channel checks.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "engine_fixtures.h"
#include "normalmap/file_utils.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/png_writer.h"
#include "normalmap/project_paths.h"
#include "support/temp_folder.h"

using namespace NMapTools;
using namespace enginefixtures;

namespace {

// Every channel gets a value in (−1000, 1000) / 7. The first two values are forced to 1/3 and
// 1e-38, which is below the smallest normal float, so an exact comparison catches any loss in the
// text form.
cv::Mat randomFloats(int rows, int cols, int type, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    cv::Mat m(rows, cols, type);
    float* data = m.ptr<float>();
    for (size_t k = 0; k < m.total() * m.channels(); ++k) data[k] = value(random) / 7.0f;
    data[0] = 1.0f / 3.0f;
    data[1] = 1e-38f;
    return m;
}

// The depth, both layers and the reference normals are all 5×3, so the reference normals match the
// heights' size. The specular bytes are random values from 0 to 255.
nmapManager filledEngine() {
    nmapManager engine;
    engine.depthMap = randomFloats(5, 3, CV_32FC1, 1);
    engine.depthLayers = {randomFloats(5, 3, CV_32FC1, 2), randomFloats(5, 3, CV_32FC1, 3)};
    engine.refNormalMap = randomFloats(5, 3, CV_32FC3, 4);
    engine.useRefNormal = true;
    engine.specularMap = cv::Mat(5, 3, CV_8UC1);
    cv::randu(engine.specularMap, 0, 256);
    return engine;
}

void writeFile(const std::string& path, const std::string& text) {
    // Writes the text byte for byte, replacing any existing file.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(DataDocuments, RoundTripIsExact) {
    TempFolder folder;
    const nmapManager saved = filledEngine();
    EXPECT_TRUE(saved.saveDepthData(folder.path()));
    EXPECT_TRUE(saved.saveLayersData(folder.path()));
    EXPECT_TRUE(saved.saveRefNormalData(folder.path()));
    EXPECT_TRUE(saved.saveSpecularData(folder.path()));

    nmapManager loaded;
    EXPECT_TRUE(loaded.loadDepthData(folder.path()));
    EXPECT_TRUE(loaded.loadLayersData(folder.path()));
    EXPECT_TRUE(loaded.loadRefNormalData(folder.path()));
    EXPECT_TRUE(sameBytes(loaded.depthMap, saved.depthMap));
    ASSERT_EQ(loaded.depthLayers.size(), 2u);
    EXPECT_TRUE(sameBytes(loaded.depthLayers[0], saved.depthLayers[0]));
    EXPECT_TRUE(sameBytes(loaded.depthLayers[1], saved.depthLayers[1]));
    EXPECT_TRUE(sameBytes(loaded.refNormalMap, saved.refNormalMap));
    EXPECT_TRUE(loaded.useRefNormal);

    // The specular document is read directly with FileStorage under the key "specular".
    cv::FileStorage specular(specularDataPath(folder.path()), cv::FileStorage::READ);
    cv::Mat mask;
    specular["specular"] >> mask;
    EXPECT_TRUE(sameBytes(mask, saved.specularMap));
}

TEST(DataDocuments, YamlForm) {
    TempFolder folder;
    const nmapManager saved = filledEngine();
    saved.saveDepthData(folder.path());
    saved.saveLayersData(folder.path());
    saved.saveRefNormalData(folder.path());
    saved.saveSpecularData(folder.path());
    const std::string depth = readText(depthDataPath(folder.path()));
    // Checks that the document starts with the YAML 1.0 header; rfind at position 0 tests for a
    // prefix.
    EXPECT_EQ(depth.rfind("%YAML:1.0\n", 0), 0u);
    EXPECT_NE(depth.find("depth: !!opencv-matrix"), std::string::npos);
    EXPECT_NE(depth.find("rows: 5"), std::string::npos);
    EXPECT_NE(depth.find("cols: 3"), std::string::npos);
    EXPECT_NE(depth.find("dt: f"), std::string::npos);
    const std::string layers = readText(layersDataPath(folder.path()));
    const size_t layer0 = layers.find("Layer_0:"), layer1 = layers.find("Layer_1:");
    const size_t count = layers.find("num_layers: 2");
    // The layers appear as the keys Layer_0 and Layer_1, and num_layers follows them.
    EXPECT_TRUE(layer0 < layer1 && layer1 < count && count != std::string::npos) << layers;
    const std::string reference = readText(refNormalDataPath(folder.path()));
    EXPECT_NE(reference.find("dt: \"3f\""), std::string::npos) << reference;
    EXPECT_NE(reference.find("use_ref_normal: 1"), std::string::npos);
    EXPECT_NE(readText(specularDataPath(folder.path())).find("dt: u"), std::string::npos);
    EXPECT_FALSE(fileExists(depthDataPath(folder.path()) + ".tmp"));
}

TEST(DataDocuments, DamagedDepthReportsFailure) {
    TempFolder folder;
    nmapManager engine;
    // An empty folder with no depth document fails.
    EXPECT_FALSE(engine.loadDepthData(folder.path()));
    // The contents are, in order: unparsable text, a scalar under depth, no depth key, a byte
    // matrix, and a float matrix with too few data. Each must fail and leave depthMap empty, even
    // though it held a 2×2 matrix before the load.
    for (const char* text : {"garbage: [", "%YAML:1.0\ndepth: 3\n", "%YAML:1.0\nnodepth: 3\n",
                             "%YAML:1.0\ndepth: !!opencv-matrix\n  rows: 2\n  cols: 2\n  dt: u\n"
                             "  data: [1, 2, 3, 4]\n",
                             "%YAML:1.0\ndepth: !!opencv-matrix\n  rows: 2\n  cols: 2\n  dt: f\n"
                             "  data: [1, 2]\n"}) {
        writeFile(depthDataPath(folder.path()), text);
        engine.depthMap = cv::Mat::ones(2, 2, CV_32FC1);
        EXPECT_FALSE(engine.loadDepthData(folder.path())) << text;
        EXPECT_TRUE(engine.depthMap.empty());
    }
}

TEST(DataDocuments, ReferenceNormalsNeverCarryOver) {
    TempFolder first, second;
    nmapManager engine = filledEngine();
    engine.saveRefNormalData(first.path());
    ASSERT_TRUE(engine.loadRefNormalData(first.path()));
    EXPECT_FALSE(engine.refNormalMap.empty());
    // Loading from a folder that has no reference document succeeds, but it clears both the map
    // and the flag.
    EXPECT_TRUE(engine.loadRefNormalData(second.path()));
    EXPECT_TRUE(engine.refNormalMap.empty());
    EXPECT_FALSE(engine.useRefNormal);

    engine = filledEngine();
    // A document whose ref_normal is a plain list fails, and it still clears the map and the flag.
    writeFile(refNormalDataPath(second.path()), "%YAML:1.0\nref_normal: [1, 2]\n");
    EXPECT_FALSE(engine.loadRefNormalData(second.path()));
    EXPECT_TRUE(engine.refNormalMap.empty());
    EXPECT_FALSE(engine.useRefNormal);
}

TEST(DataDocuments, ReferenceWrittenOnlyAtTheHeightsSize) {
    TempFolder folder;
    nmapManager engine = filledEngine();
    // Without a reference map, saving succeeds and writes no file.
    engine.refNormalMap.release();
    EXPECT_TRUE(engine.saveRefNormalData(folder.path()));
    EXPECT_FALSE(fileExists(refNormalDataPath(folder.path())));
    writeFile(refNormalDataPath(folder.path()), "old");
    // A 2×2 map differs from the 5×3 heights, so saving succeeds and leaves the existing file
    // unchanged.
    engine.refNormalMap = cv::Mat::zeros(2, 2, CV_32FC3);
    EXPECT_TRUE(engine.saveRefNormalData(folder.path()));
    EXPECT_EQ(readText(refNormalDataPath(folder.path())), "old");
}

TEST(Writers, MissingFolderFails) {
    const nmapManager engine = filledEngine();
    // The folder does not exist, so both writers return false.
    EXPECT_FALSE(engine.saveDepthData("/nonexistent/velluma"));
    EXPECT_FALSE(saveMatAsPng("/nonexistent/velluma/a.png", cv::Mat(2, 2, CV_8UC4)));
}

TEST(SaveMatAsPng, UprightOrientation) {
    TempFolder folder;
    cv::Mat image(3, 2, CV_8UC4);
    // Each pixel encodes its row and column in the first two channels and has alpha 100 + row +
    // column.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) image.at<cv::Vec4b>(x, y) = cv::Vec4b(x, y, 7, 100 + x + y);
    const std::string path = folder.file("a.png");
    ASSERT_TRUE(saveMatAsPng(path, image));
    wxLogNull noLog;
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG));
    // The picture's width is the matrix's row count (3) and its height is the column count (2).
    // readPngRaw must map it back to the same matrix byte for byte.
    EXPECT_EQ(picture.GetWidth(), 3);
    EXPECT_EQ(picture.GetHeight(), 2);
    EXPECT_TRUE(picture.HasAlpha());
    EXPECT_EQ(picture.GetRed(0, 0), 0);
    EXPECT_EQ(picture.GetGreen(0, 0), 0);
    EXPECT_TRUE(sameBytes(readPngRaw(path), image));
    // A three-channel matrix is refused.
    EXPECT_FALSE(saveMatAsPng(path, cv::Mat(2, 2, CV_8UC3)));
}
