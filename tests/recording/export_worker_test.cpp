/*
 * Tests for the export worker of WinVideoRecordHelper. Each test saves frames with
 * saveRecordBitmap, sets formatCode and outputPath, and calls startEncoding. It then polls
 * doneFlag before it reads percent, lastExportOk and lastExportReason. Failure rows add a file
 * size limit, a failing write or a removed frame file, then check the reason sentence and what is
 * left in the output folder. The fixture's TearDown calls stopEncoding before it removes the
 * record folder. Progress reporting is tested on its own through
 * winVideoExport::reportFrameProgress.
 */
#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "movie_reader.h"
#include "normalmap/atomic_write.h"
#include "normalmap/file_utils.h"
#include "recording/record_frames.h"
#include "recording/video_output_helper.h"
#include "recording_test_support.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Waits until the worker reports done (bounded, so a hang fails instead of blocking).
bool waitForDone(const WinVideoRecordHelper& helper) {
    // The loop runs at most 20000 sleeps of 1 ms, which bounds the wait at about 20 seconds.
    // doneFlag is read again on return, so a worker that finishes on the last step still counts as
    // done.
    for (int i = 0; i < 20000 && !helper.doneFlag; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return helper.doneFlag;
}

class ExportWorkerTest : public testing::Test {
protected:
    // stopEncoding comes first because StopCancelsAndWaits shows it waits for the worker, so no
    // export is still reading frames when the record folder is removed.
    void TearDown() override {
        helper.stopEncoding();
        removeTempRecordFolder();
    }
    // Saves the same red-over-blue frame count times. Each save adds one entry to
    // recordFrameFiles, which later tests index to remove a chosen frame.
    void recordFrames(int count, int width, int height) {
        const std::vector<unsigned char> frame = redOverBlueRgba(width, height);
        for (int i = 0; i < count; ++i) saveRecordBitmap(frame.data(), width, height);
    }

    WinVideoRecordHelper helper;
};

}  // namespace

// The percentage is index * 100 / count, computed in single precision and truncated. So 7 of 10
// gives 69, not 70, and 1 of 25 gives 3, not 4. done is set only for the last index. A callback
// built with 0 makes the call return true, and its only report is 0 with done set. A null callback
// reports nothing and returns false.
TEST(ProgressProtocolTest, ReportsTheSinglePrecisionPercentage) {
    struct Case {
        int index;
        int count;
        int percent;
        bool done;
    };
    const Case cases[] = {
        {0, 1, 0, true},    {0, 3, 0, false},    {1, 3, 33, false}, {2, 3, 66, true},
        {7, 10, 69, false}, {99, 100, 99, true}, {1, 25, 3, false},
    };
    for (const Case& c : cases) {
        RecordingCallback callback;
        EXPECT_FALSE(winVideoExport::reportFrameProgress(&callback, c.index, c.count));
        ASSERT_EQ(callback.reports.size(), 1u);
        EXPECT_EQ(callback.reports[0], std::make_pair(c.percent, c.done))
            << c.index << " of " << c.count;
    }
    RecordingCallback cancelled(0);
    EXPECT_TRUE(winVideoExport::reportFrameProgress(&cancelled, 5, 10));
    EXPECT_EQ(cancelled.reports, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_FALSE(winVideoExport::reportFrameProgress(nullptr, 0, 1));
}

// A fresh helper already counts as done, so waitForDone returns at once. formatCode starts at -1.
TEST_F(ExportWorkerTest, NewObjectIsIdle) {
    EXPECT_TRUE(helper.doneFlag);
    EXPECT_EQ(helper.percent, 0);
    EXPECT_FALSE(helper.cancelFlag);
    EXPECT_EQ(helper.formatCode, -1);
}

// Every case ends without output, yet the worker must still set doneFlag. percent is preset to 42
// and doneFlag to false, so the test can tell the worker ran. Only the "no/such" paths reach an
// exporter that may report progress. In the other cases percent must stay 42. Code 7 is not a
// known format, so it gets the same reason as kFormatNone.
TEST_F(ExportWorkerTest, PathsWithoutOutputStillReportDone) {
    TempFolder folder;
    struct Case {
        int format;
        std::string path;
        bool withFrames;
        std::string reason;
    };
    const Case cases[] = {
        {WinVideoRecordHelper::kFormatMovie, folder.file("none.mp4"), false,
         "No frame was recorded."},
        {WinVideoRecordHelper::kFormatPngSequence, folder.file("missing"), true,
         "The folder " + folder.file("missing") + " does not exist."},
        {WinVideoRecordHelper::kFormatMovie, folder.file("no/such.mp4"), true,
         "The movie " + folder.file("no/such.mp4") +
             " could not be written: No such file or directory."},
        {WinVideoRecordHelper::kFormatGif, folder.file("no/such.gif"), true,
         "The animation " + folder.file("no/such.gif") +
             " could not be written: No such file or directory."},
        {7, folder.path(), true, "No output format was chosen."},
        {WinVideoRecordHelper::kFormatNone, folder.path(), true, "No output format was chosen."},
    };
    for (const Case& c : cases) {
        removeTempRecordBitmaps();
        if (c.withFrames) recordFrames(2, 4, 4);
        helper.formatCode = c.format;
        helper.outputPath = c.path;
        helper.percent = 42;
        helper.doneFlag = false;
        // Capturing stdout hides the worker's printed messages. GetCapturedStdout must end each
        // capture before the next one starts.
        testing::internal::CaptureStdout();
        helper.startEncoding();
        EXPECT_TRUE(waitForDone(helper)) << c.format;
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(helper.lastExportOk) << c.path;
        EXPECT_EQ(helper.lastExportReason, c.reason);
        if (c.path.find("no/such") == std::string::npos) {
            EXPECT_EQ(helper.percent, 42) << c.format;
        }
    }
    // Even a failed attempt must not create anything in the output folder.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(ExportWorkerTest, ImageSequenceReportsItsLastFrame) {
    TempFolder folder;
    recordFrames(3, 6, 4);
    helper.formatCode = WinVideoRecordHelper::kFormatPngSequence;
    helper.outputPath = folder.path();
    helper.startEncoding();
    ASSERT_TRUE(waitForDone(helper));
    EXPECT_TRUE(helper.lastExportOk);
    EXPECT_EQ(helper.lastExportReason, "");
    // The last report is index 2 of 3, so 200 / 3 truncates to 66. Image names count from 00000.
    EXPECT_EQ(helper.percent, 66);
    for (const char* name : {"export_00000.png", "export_00001.png", "export_00002.png"})
        EXPECT_TRUE(fs::is_regular_file(folder.file(name))) << name;
}

TEST_F(ExportWorkerTest, ALostFrameIsReportedAsAFailure) {
    TempFolder folder;
    recordFrames(3, 6, 4);
    // Index 1 is the second frame, which the reason calls "frame 2". Frame names are counted from
    // 1.
    fs::remove(recordFrameFiles[1]);
    helper.formatCode = WinVideoRecordHelper::kFormatPngSequence;
    helper.outputPath = folder.path();
    testing::internal::CaptureStdout();
    helper.startEncoding();
    ASSERT_TRUE(waitForDone(helper));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(helper.lastExportOk);
    EXPECT_EQ(helper.lastExportReason,
              "1 of 3 frames were lost; the first, frame 2, could not be read.");
    // The frames after the lost one are still written, and export_00002.png keeps its position
    // number.
    EXPECT_TRUE(fs::is_regular_file(folder.file("export_00002.png")));
}

TEST_F(ExportWorkerTest, AFailureSaysWhatWasNotWrittenAndWhy) {
    TempFolder folder;
    struct Row {
        const char* name;
        int format;
        std::string output;
        // A file size limit in force until the worker is done (0: none).
        size_t sizeLimit;
        // The nth write that fails as on a full disk (0: none).
        int failingWrite;
        // A recorded frame removed before the export (-1: none).
        int removedFrame;
        std::string reason;
    };
    const std::string seq = folder.path();
    // The movie and GIF rows use a 100-byte limit, and the image row uses 10 bytes. In the last
    // two PNG rows, failingWrite 2 makes export_00001.png fail. The fifth row also removes frame
    // index 2, so 2 of 3 frames are lost. The reason names the write failure because it is the
    // earlier frame.
    const Row rows[] = {
        {"images that cannot be written", WinVideoRecordHelper::kFormatPngSequence, seq, 10, 0, -1,
         "The images could not be written into " + seq + ": File too large."},
        {"a movie that cannot be written", WinVideoRecordHelper::kFormatMovie,
         folder.file("old.mp4"), 100, 0, -1,
         "The movie " + folder.file("old.mp4") + " could not be written: File too large."},
        {"an animation that cannot be written", WinVideoRecordHelper::kFormatGif,
         folder.file("old.gif"), 100, 0, -1,
         "The animation " + folder.file("old.gif") + " could not be written: File too large."},
        {"an image lost to a full disk", WinVideoRecordHelper::kFormatPngSequence, seq, 0, 2, -1,
         "1 of 3 frames were lost; the first, export_00001.png, could not be written: No space "
         "left on device."},
        {"a lost image before an unread frame", WinVideoRecordHelper::kFormatPngSequence, seq, 0, 2,
         2,
         "2 of 3 frames were lost; the first, export_00001.png, could not be written: No space "
         "left on device."},
        {"a movie with a frame that cannot be read", WinVideoRecordHelper::kFormatMovie,
         folder.file("old.mp4"), 0, 0, 1,
         "The movie " + folder.file("old.mp4") +
             " could not be written: frame 2 could not be "
             "read."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        removeTempRecordBitmaps();
        recordFrames(3, 64, 64);
        if (row.removedFrame >= 0) fs::remove(recordFrameFiles[row.removedFrame]);
        helper.formatCode = row.format;
        helper.outputPath = row.output;
        testing::internal::CaptureStdout();
        {
            // The limit lives only inside this block, so it stays in force until the worker is
            // done and is lifted before the folder is listed and cleared.
            std::optional<FileSizeLimit> limit;
            if (row.sizeLimit > 0) {
                ASSERT_TRUE(limit.emplace(row.sizeLimit).active());
            }
            NMapTools::failFileWrite(row.failingWrite);
            helper.startEncoding();
            ASSERT_TRUE(waitForDone(helper));
            // Resetting to 0 lets later rows and tests write normally.
            NMapTools::failFileWrite(0);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(helper.lastExportOk);
        EXPECT_EQ(helper.lastExportReason, row.reason);
        // No capture file is ever named.
        EXPECT_EQ(helper.lastExportReason.find("raw_img_"), std::string::npos);
        // Any file not named export_ fails the row. A failed movie or animation must leave no
        // partial or temporary file behind.
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path().filename().string().rfind("export_", 0) != 0)
                ADD_FAILURE() << "left behind: " << entry.path();
        // Clears the folder so each row starts empty.
        for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove(entry.path());
    }
}

// Frames the recording could not keep (a file size limit while they were saved) fail the
// export: the sentence names the first lost frame, the temporary folder and the reason and no
// capture file, a movie or animation leaves the earlier file as it was, and the images that could
// be written stay.
TEST_F(ExportWorkerTest, AFrameTheRecordingCouldNotKeepFailsTheExport) {
    TempFolder folder;
    const std::string seq = folder.path();
    const std::string movie = folder.file("keep.mp4");
    const std::string gif = folder.file("keep.gif");
    // The reason names the system temporary directory, so the expected text is built from its
    // path.
    const std::string temporary = fs::temp_directory_path().string();
    const std::string where = "in the temporary folder " + temporary + ": File too large";
    const std::string unkept = "could not be kept " + where;
    struct Row {
        const char* name;
        int format;
        std::string output;
        // Per recorded frame: 'k' kept, 'u' not kept, 'r' kept and removed before the export.
        std::string frames;
        std::string reason;
        // The images the sequence holds afterwards.
        std::vector<std::string> images;
    };
    // With "kukrk", frames 2 and 4 (1-based) are lost. Frame 2 was not kept, so it is named first.
    // The images keep their position numbers 00000, 00002 and 00004. With "rku", the removed frame
    // 1 comes before the unkept frame 3, so it is named first and only export_00001.png is
    // written.
    const Row rows[] = {
        {"images",
         WinVideoRecordHelper::kFormatPngSequence,
         seq,
         "kukrk",
         "2 of 5 frames were lost; the first, frame 2, " + unkept + ".",
         {"export_00000.png", "export_00002.png", "export_00004.png"}},
        {"images with an unread frame first",
         WinVideoRecordHelper::kFormatPngSequence,
         seq,
         "rku",
         "2 of 3 frames were lost; the first, frame 1, could not be read.",
         {"export_00001.png"}},
        {"a movie over an earlier one",
         WinVideoRecordHelper::kFormatMovie,
         movie,
         "kkuk",
         "The movie " + movie + " could not be written: frame 3 " + unkept + ".",
         {}},
        {"an animation over an earlier one",
         WinVideoRecordHelper::kFormatGif,
         gif,
         "ukk",
         "The animation " + gif + " could not be written: frame 1 " + unkept + ".",
         {}},
        {"no frame kept",
         WinVideoRecordHelper::kFormatMovie,
         movie,
         "uu",
         "No frame could be kept " + where + ".",
         {}},
    };
    const std::string earlier = "an earlier file, not to be touched";
    const std::vector<unsigned char> frame = redOverBlueRgba(64, 64);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        removeTempRecordBitmaps();
        const bool toFile = row.format != WinVideoRecordHelper::kFormatPngSequence;
        if (toFile) {
            ASSERT_TRUE(NMapTools::writeBytesReplacing(row.output, earlier));
            fs::permissions(row.output, fs::perms::owner_read | fs::perms::group_read);
        }
        testing::internal::CaptureStdout();
        for (const char kind : row.frames) {
            // Each frame gets its own optional limit, so the 10-byte limit covers only the save of
            // a 'u' frame.
            std::optional<FileSizeLimit> limit;
            if (kind == 'u') {
                ASSERT_TRUE(limit.emplace(10).active());
            }
            saveRecordBitmap(frame.data(), 64, 64);
        }
        // Removal waits until every frame is saved, so the indices into recordFrameFiles match the
        // positions in frames.
        for (size_t i = 0; i < row.frames.size(); ++i)
            if (row.frames[i] == 'r') fs::remove(recordFrameFiles[i]);
        helper.formatCode = row.format;
        helper.outputPath = row.output;
        helper.percent = 42;
        helper.startEncoding();
        ASSERT_TRUE(waitForDone(helper));
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(helper.lastExportOk);
        EXPECT_EQ(helper.lastExportReason, row.reason);
        EXPECT_EQ(helper.lastExportReason.find("raw_img_"), std::string::npos);
        // The reason must name neither a capture file nor the recording's folder.
        EXPECT_EQ(helper.lastExportReason.find("tarvique_anim_imgs"), std::string::npos);
        // If no frame was kept, the export stops before any exporter runs, so percent keeps the
        // preset 42.
        if (row.frames.find('k') == std::string::npos) {
            EXPECT_EQ(helper.percent, 42) << "no exporter ran";
        }
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        // File outputs must leave only the earlier file in the folder. Sequences must leave
        // exactly the listed images, and a width of 64 shows each image was written whole.
        if (toFile) {
            EXPECT_EQ(left, std::vector<std::string>{fs::path(row.output).filename().string()});
            EXPECT_EQ(readFileBytes(row.output), std::vector<char>(earlier.begin(), earlier.end()));
        } else {
            EXPECT_EQ(left, row.images);
            for (const std::string& image : row.images) {
                int width = 0, height = 0;
                EXPECT_FALSE(readTestPng(folder.file(image), width, height).empty()) << image;
                EXPECT_EQ(width, 64) << image;
            }
        }
        for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove(entry.path());
    }
}

TEST_F(ExportWorkerTest, MovieIsCompleteWhenDoneIsSet) {
    TempFolder folder;
    recordFrames(5, 16, 16);
    helper.formatCode = WinVideoRecordHelper::kFormatMovie;
    helper.outputPath = folder.file("out.mp4");
    helper.startEncoding();
    ASSERT_TRUE(waitForDone(helper));
    const DecodedMovie movie = decodeMovie(helper.outputPath);
    EXPECT_EQ(movie.frames.size(), 5u);
    // The last report is index 4 of 5, which gives 80.
    EXPECT_EQ(helper.percent, 80);
    EXPECT_TRUE(helper.lastExportOk);

    // A second recording joins the first worker and runs again.
    helper.outputPath = folder.file("again.mp4");
    // formatCode is still set from the first run. Only the path changes before the worker starts
    // again.
    helper.startEncoding();
    ASSERT_TRUE(waitForDone(helper));
    EXPECT_EQ(decodeMovie(helper.outputPath).frames.size(), 5u);
}

// stopEncoding is called right after startEncoding on 300 frames. On return, doneFlag is set,
// cancelFlag is cleared and percent is back to 0. The movie still decodes, and it holds at least
// one but fewer than 300 frames, so it was cut short yet ended properly.
TEST_F(ExportWorkerTest, StopCancelsAndWaits) {
    TempFolder folder;
    recordFrames(300, 32, 32);
    helper.formatCode = WinVideoRecordHelper::kFormatMovie;
    helper.outputPath = folder.file("cancelled.mp4");
    helper.startEncoding();
    helper.stopEncoding();
    EXPECT_TRUE(helper.doneFlag);
    EXPECT_FALSE(helper.cancelFlag);
    EXPECT_EQ(helper.percent, 0);
    const DecodedMovie movie = decodeMovie(helper.outputPath);
    EXPECT_GE(movie.frames.size(), 1u);
    EXPECT_LT(movie.frames.size(), 300u);
}

TEST_F(ExportWorkerTest, AddFrameKeepsAnEvenUprightImage) {
    // 3 x 3 pixels, rows bottom first; pixel value = 10 * row + column.
    std::vector<unsigned char> pixels(3 * 3 * 4);
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 3; ++x) {
            unsigned char* p = &pixels[(row * 3 + x) * 4];
            p[0] = static_cast<unsigned char>(10 * row + x);
            p[1] = p[2] = 0;
            p[3] = 255;
        }
    // Both dimensions are rounded down to even numbers, 3 to 2. The rows, given bottom first, are
    // flipped: image row 0 takes input row 1 (values 10 and 11), and image row 1 takes input row 0
    // (values 0 and 1). Input row 2 and column 2 are dropped.
    helper.addFrame(3, 3, pixels.data());
    ASSERT_EQ(helper.frameImages.size(), 1u);
    const wxImage& image = *helper.frameImages[0];
    ASSERT_EQ(image.GetWidth(), 2);
    ASSERT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetRed(0, 0), 10);
    EXPECT_EQ(image.GetRed(1, 0), 11);
    EXPECT_EQ(image.GetRed(0, 1), 0);
    EXPECT_EQ(image.GetRed(1, 1), 1);
    // clearFrames must leave frameImages empty.
    helper.clearFrames();
    EXPECT_TRUE(helper.frameImages.empty());
}
