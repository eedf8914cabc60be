/*
 * Tests exportPngSequence and pngSequenceFileName. Frames are read from a source folder and
 * written to a target folder under numbered names, and the test checks the stdout warnings, the
 * ExportResult fields and the callback reports. Each output name keeps its frame's input index, so
 * a lost frame leaves a gap in the numbering instead of shifting later frames.
 */
#include "recording/png_sequence_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "recording/frame_loader.h"
#include "recording_test_support.h"
#include "support/temp_folder.h"

TEST(PngSequenceTest, FileNames) {
    struct Case {
        const char* prefix;
        int index;
        const char* name;
    };
    // A blank or whitespace-only prefix becomes "Image", and surrounding whitespace is trimmed.
    // The index is padded to five digits, and a six-digit index is kept whole.
    const Case cases[] = {
        {"export", 0, "export_00000.png"}, {"export", 42, "export_00042.png"},
        {"", 0, "Image_00000.png"},        {" \t ", 3, "Image_00003.png"},
        {"  clip  ", 0, "clip_00000.png"}, {"export", 123456, "export_123456.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pngSequenceFileName("/out", c.prefix, c.index), std::string("/out/") + c.name);
}

TEST(PngSequenceTest, CopiesEveryReadableFrameAndReportsTheLostOnes) {
    TempFolder source;
    TempFolder target;
    std::vector<unsigned char> first = redOverBlueRgba(3, 2);
    // The first pixel gets alpha 128, so an exact read-back proves the copy keeps partial alpha
    // and leaves colour unscaled.
    first[3] = 128;
    // Noise barely compresses: its stream is longer than the filtered rows.
    std::vector<unsigned char> noise(600 * 600 * 4);
    // A fixed seed keeps the noise the same on every run.
    std::mt19937 random(2);
    for (unsigned char& byte : noise) byte = static_cast<unsigned char>(random());
    const std::vector<unsigned char> last(3 * 2 * 4, 77);
    ASSERT_TRUE(writeTestPng(source.file("a.png"), 3, 2, first));
    ASSERT_TRUE(writeTestPng(source.file("b.png"), 600, 600, noise));
    ASSERT_TRUE(writeTestPng(source.file("d.png"), 3, 2, last));
    const std::vector<std::string> frames = {source.file("a.png"), source.file("b.png"),
                                             source.file("missing.png"), source.file("d.png"),
                                             source.file("gone.png")};
    RecordingCallback callback;
    testing::internal::CaptureStdout();
    const ExportResult result = exportPngSequence(frames, target.path(), &callback, "export");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "exportPngSequence() - WARNING! Skipping frame: " + frames[2] + "\n" +
                  "exportPngSequence() - WARNING! Skipping frame: " + frames[4] + "\n");
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.outputWritten);
    EXPECT_EQ(result.lostFrames, 2);
    // Index 2 is the first loss, reported one-based as "frame 3".
    EXPECT_EQ(result.firstLostFrame, "frame 3");
    // Five frames give 20 percent steps. The fifth report is marked done even though that frame
    // was lost.
    EXPECT_EQ(callback.reports,
              (std::vector<std::pair<int, bool>>{
                  {0, false}, {20, false}, {40, false}, {60, false}, {80, true}}));

    const std::pair<const char*, const std::vector<unsigned char>*> written[] = {
        {"export_00000.png", &first}, {"export_00001.png", &noise}, {"export_00003.png", &last}};
    for (const auto& image : written) {
        int width = 0, height = 0;
        // loadRecordFrame's RGBA must equal the source pixels byte for byte.
        EXPECT_EQ(loadRecordFrame(target.file(image.first), width, height), *image.second)
            << image.first;
    }
    // The lost indices 2 and 4 leave no files.
    EXPECT_FALSE(std::filesystem::exists(target.file("export_00002.png")));
    EXPECT_FALSE(std::filesystem::exists(target.file("export_00004.png")));

    // Every frame readable: success.
    const ExportResult complete =
        exportPngSequence({frames[0], frames[1], frames[3]}, target.path(), nullptr, "export");
    EXPECT_TRUE(complete.ok());
    EXPECT_EQ(complete.lostFrames, 0);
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
    // The callback cancels after the first report.
    RecordingCallback callback(1);
    EXPECT_TRUE(exportPngSequence(frames, target.path(), &callback, "").ok());
    // One progress report is followed by a done report at 0. Two files exist, so the frame after
    // the cancel check is still completed, and cancelling counts as success.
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
    EXPECT_FALSE(
        exportPngSequence({source.file("missing.png")}, target.path(), nullptr, "").outputWritten);
    // "gone" is never created, so the target folder does not exist.
    const std::string gone = target.file("gone");
    const ExportResult unwritable = exportPngSequence({source.file("0.png")}, gone, nullptr, "");
    EXPECT_FALSE(unwritable.outputWritten);
    // When a write fails, the lost frame is named by its output file, and the reason is the system
    // error text.
    EXPECT_EQ(unwritable.firstLostFrame, "Image_00000.png");
    EXPECT_EQ(unwritable.firstLoss, ExportResult::Loss::Unwritten);
    EXPECT_EQ(unwritable.firstLostReason, "No such file or directory");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "exportPngSequence() - WARNING! Skipping frame: " + source.file("missing.png") +
                  "\n" + "exportPngSequence() - ERROR! Could not write: " +
                  pngSequenceFileName(gone, "", 0) + "\n");
    // An empty frame list is a failure.
    EXPECT_FALSE(exportPngSequence({}, target.path(), nullptr, "").ok());
}
