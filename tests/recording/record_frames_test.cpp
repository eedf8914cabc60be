#include "recording/record_frames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "recording_test_support.h"

namespace fs = std::filesystem;

namespace {

class RecordFramesTest : public testing::Test {
protected:
    void SetUp() override {
        platform::setDebugSink([this](const std::string& line) { debugLines.push_back(line); });
    }
    void TearDown() override {
        removeTempRecordFolder();
        platform::setDebugSink(nullptr);
    }

    // A frame whose rows, bottom first, are filled with 10, 20, 30, ...
    static std::vector<unsigned char> rowCodedFrame(int width, int height) {
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x) {
                unsigned char* p = &pixels[(static_cast<size_t>(row) * width + x) * 4];
                p[0] = static_cast<unsigned char>(10 * (row + 1));
                p[1] = static_cast<unsigned char>(x);
                p[2] = 7;
                p[3] = 200;
            }
        return pixels;
    }

    std::vector<std::string> debugLines;
};

}  // namespace

TEST_F(RecordFramesTest, FramesAreNumberedUprightInAPrivateFolder) {
    const std::vector<unsigned char> pixels = rowCodedFrame(5, 3);
    saveRecordBitmap(pixels.data(), 5, 3);
    saveRecordBitmap(pixels.data(), 5, 3);

    ASSERT_FALSE(tempRecordFolder.empty());
    const fs::path folder = fs::u8path(tempRecordFolder).parent_path();
    EXPECT_EQ(folder.parent_path(), fs::temp_directory_path());
    EXPECT_EQ(folder.filename().string().rfind("tarvique_anim_imgs", 0), 0u);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    ASSERT_EQ(recordFrameFiles.size(), 2u);
    EXPECT_EQ(recordFrameFiles[0], (folder / "raw_img_0.png").string());
    EXPECT_EQ(recordFrameFiles[1], (folder / "raw_img_1.png").string());
    EXPECT_EQ(recordFrameWidth, 5);
    EXPECT_EQ(recordFrameHeight, 3);
    EXPECT_EQ(debugLines,
              (std::vector<std::string>{"Recording Bitmap-" + recordFrameFiles[0] + "\n",
                                        "Recording Bitmap-" + recordFrameFiles[1] + "\n"}));

    int width = 0, height = 0;
    const std::vector<unsigned char> saved = readTestPng(recordFrameFiles[0], width, height);
    ASSERT_EQ(width, 5);
    ASSERT_EQ(height, 3);
    // The top row of the image is the last input row.
    EXPECT_EQ(saved[0], 30);
    EXPECT_EQ(saved[(2 * 5) * 4], 10);
    EXPECT_EQ(saved[(1 * 5 + 4) * 4 + 1], 4);
    EXPECT_EQ(saved[3], 200);
}

TEST_F(RecordFramesTest, RemovalDeletesListedFramesAndTheNamesAreReused) {
    const std::vector<unsigned char> pixels = rowCodedFrame(2, 2);
    saveRecordBitmap(pixels.data(), 2, 2);
    saveRecordBitmap(pixels.data(), 2, 2);
    const std::vector<std::string> first = recordFrameFiles;
    const std::string folder = tempRecordFolder;
    fs::remove(first[1]);
    debugLines.clear();

    removeTempRecordBitmaps();
    EXPECT_TRUE(recordFrameFiles.empty());
    EXPECT_FALSE(fs::exists(first[0]));
    EXPECT_EQ(debugLines,
              (std::vector<std::string>{"Remove Temp Record Bitmaps-" + first[0] + "\n",
                                        "Remove Temp Record Bitmaps-" + first[1] + "\n"}));
    EXPECT_TRUE(fs::is_directory(fs::u8path(folder)));

    debugLines.clear();
    removeTempRecordBitmaps();
    EXPECT_TRUE(debugLines.empty());

    saveRecordBitmap(pixels.data(), 2, 2);
    EXPECT_EQ(tempRecordFolder, folder);
    EXPECT_EQ(recordFrameFiles, (std::vector<std::string>{first[0]}));
}

TEST_F(RecordFramesTest, ClosePathRemovesTheFolder) {
    const std::vector<unsigned char> pixels = rowCodedFrame(2, 2);
    saveRecordBitmap(pixels.data(), 2, 2);
    const std::string folder = tempRecordFolder;
    removeTempRecordFolder();
    EXPECT_TRUE(tempRecordFolder.empty());
    EXPECT_TRUE(recordFrameFiles.empty());
    EXPECT_FALSE(fs::exists(fs::u8path(folder)));

    saveRecordBitmap(pixels.data(), 2, 2);
    EXPECT_NE(tempRecordFolder, folder);
    EXPECT_EQ(recordFrameFiles.size(), 1u);
}

TEST_F(RecordFramesTest, UnwritableFrameIsReportedAndNotListed) {
    const std::vector<unsigned char> pixels = rowCodedFrame(4, 4);
    saveRecordBitmap(pixels.data(), 4, 4);
    const std::string folder = tempRecordFolder;
    removeTempRecordBitmaps();
    fs::remove(fs::u8path(folder).parent_path());

    testing::internal::CaptureStdout();
    saveRecordBitmap(pixels.data(), 3, 3);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "saveRecordBitmap() - ERROR! Could not write: " + folder + "raw_img_0.png\n");
    EXPECT_TRUE(recordFrameFiles.empty());
    EXPECT_EQ(recordFrameWidth, 4);
}
