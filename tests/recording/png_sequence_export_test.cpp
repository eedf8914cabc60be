#include "recording/png_sequence_export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "recording_test_support.h"
#include "support/temp_folder.h"

TEST(PngSequenceTest, FileNames) {
    struct Case {
        const char* prefix;
        int index;
        const char* name;
    };
    const Case cases[] = {
        {"export", 0, "export_00000.png"}, {"export", 42, "export_00042.png"},
        {"", 0, "Image_00000.png"},        {" \t ", 3, "Image_00003.png"},
        {"  clip  ", 0, "clip_00000.png"}, {"export", 123456, "export_123456.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pngSequenceFileName("/out", c.prefix, c.index), std::string("/out/") + c.name);
}

TEST(PngSequenceTest, CopiesFramesAndSkipsMissingOnes) {
    TempFolder source;
    TempFolder target;
    std::vector<unsigned char> first = redOverBlueRgba(3, 2);
    first[3] = 128;
    std::vector<unsigned char> second(3 * 2 * 4, 77);
    ASSERT_TRUE(writeTestPng(source.file("a.png"), 3, 2, first));
    ASSERT_TRUE(writeTestPng(source.file("c.png"), 3, 2, second));
    const std::vector<std::string> frames = {source.file("a.png"), source.file("b.png"),
                                             source.file("c.png")};
    RecordingCallback callback;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(exportPngSequence(frames, target.path(), &callback, "export"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "exportPngSequence() - WARNING! Skipping frame: " + frames[1] + "\n");
    EXPECT_EQ(callback.reports,
              (std::vector<std::pair<int, bool>>{{0, false}, {33, false}, {66, true}}));

    int width = 0, height = 0;
    EXPECT_EQ(readTestPng(target.file("export_00000.png"), width, height), first);
    EXPECT_FALSE(std::filesystem::exists(target.file("export_00001.png")));
    EXPECT_EQ(readTestPng(target.file("export_00002.png"), width, height), second);
}

TEST(PngSequenceTest, CancelStopsAfterTheFrame) {
    TempFolder source;
    TempFolder target;
    const std::vector<unsigned char> frame = redOverBlueRgba(2, 2);
    std::vector<std::string> frames;
    for (const char* name : {"0.png", "1.png", "2.png"}) {
        ASSERT_TRUE(writeTestPng(source.file(name), 2, 2, frame));
        frames.push_back(source.file(name));
    }
    RecordingCallback callback(1);
    EXPECT_TRUE(exportPngSequence(frames, target.path(), &callback, ""));
    EXPECT_EQ(callback.reports, (std::vector<std::pair<int, bool>>{{0, false}, {0, true}}));
    EXPECT_TRUE(std::filesystem::exists(target.file("Image_00000.png")));
    EXPECT_TRUE(std::filesystem::exists(target.file("Image_00001.png")));
    EXPECT_FALSE(std::filesystem::exists(target.file("Image_00002.png")));
}

TEST(PngSequenceTest, NothingWrittenIsAFailure) {
    TempFolder source;
    TempFolder target;
    ASSERT_TRUE(writeTestPng(source.file("0.png"), 2, 2, redOverBlueRgba(2, 2)));
    testing::internal::CaptureStdout();
    // Only missing frames; a folder that does not exist.
    EXPECT_FALSE(exportPngSequence({source.file("missing.png")}, target.path(), nullptr, ""));
    const std::string gone = target.file("gone");
    EXPECT_FALSE(exportPngSequence({source.file("0.png")}, gone, nullptr, ""));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "exportPngSequence() - WARNING! Skipping frame: " + source.file("missing.png") +
                  "\n" + "exportPngSequence() - ERROR! Could not write: " +
                  pngSequenceFileName(gone, "", 0) + "\n");
    EXPECT_FALSE(exportPngSequence({}, target.path(), nullptr, ""));
}
