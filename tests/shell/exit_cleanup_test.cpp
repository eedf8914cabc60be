#include "shell/exit_cleanup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "normalmap/atomic_write.h"
#include "normalmap/file_utils.h"
#include "recording/frame_loader.h"
#include "recording/record_frames.h"
#include "recording/video_output_helper.h"
#include "support/moving_frames.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The recording frame folders left in a temporary folder.
std::vector<std::string> frameFolders(const std::string& folder) {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find("tarvique_anim_imgs") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

// Records frames, starts a PNG-sequence export of them into `output` and leaves through
// std::exit while the worker may still read the frame list, as the program's Exit does.
void recordExportAndExit(const std::string& output, bool registered) {
    const std::vector<unsigned char> frame(64 * 64 * 4, 200);
    for (int i = 0; i < 120; ++i) saveRecordBitmap(frame.data(), 64, 64);
    // Static, like the program's objects that outlive the exit handlers.
    static WinVideoRecordHelper helper;
    helper.formatCode = WinVideoRecordHelper::kFormatPngSequence;
    helper.outputPath = output;
    if (registered) {
        helper.startEncoding();
        setExitExport(&helper);
        registerExitCleanup();
        registerExitCleanup();
    }
    std::exit(0);
}

}  // namespace

TEST(ExitCleanup, ExitThroughTheHandlerStopsTheExportAndRemovesTheFrames) {
    const struct {
        bool registered;
        size_t foldersLeft;
    } cases[] = {{true, 0}, {false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registered ? "registered" : "not registered");
        TempFolder temporary, output;
        {
            ScopedVariable inTemporary("TMPDIR", temporary.path());
            EXPECT_EXIT(recordExportAndExit(output.path(), c.registered),
                        testing::ExitedWithCode(0), "");
        }
        EXPECT_EQ(frameFolders(temporary.path()).size(), c.foldersLeft);
    }
}

TEST(ExitCleanup, RunningItAgainIsHarmless) {
    const std::vector<unsigned char> frame(4 * 4 * 4, 90);
    saveRecordBitmap(frame.data(), 4, 4);
    const std::string folder = tempRecordFolder;
    ASSERT_FALSE(folder.empty());
    WinVideoRecordHelper helper;
    setExitExport(&helper);
    runExitCleanup();
    runExitCleanup();
    setExitExport(nullptr);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(recordFrameFiles.empty());
}

// The program's end while a movie or animation is encoded abandons it: the exporter stops after
// the frame in hand and drops its temporary, so an earlier file stays byte for byte and no new
// one appears; the images a sequence already holds stay, each whole.
TEST(ExitCleanup, EndingDuringAnEncodingKeepsTheEarlierFile) {
    // Moving frames, enough that what is left after the first progress takes seconds to encode.
    const int kFrames = 3000;
    const int kSide = 512;
    const struct {
        const char* name;
        int format;
        const char* output;
        bool earlier;
    } rows[] = {
        {"a movie over an earlier one", WinVideoRecordHelper::kFormatMovie, "keep.mp4", true},
        {"a new movie", WinVideoRecordHelper::kFormatMovie, "new.mp4", false},
        {"an animation over an earlier one", WinVideoRecordHelper::kFormatGif, "keep.gif", true},
        {"images", WinVideoRecordHelper::kFormatPngSequence, "", false},
    };
    const std::string earlier = "an earlier, complete file";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder output;
        const std::string path = *row.output ? output.file(row.output) : output.path();
        if (row.earlier) {
            ASSERT_TRUE(NMapTools::writeBytesReplacing(path, earlier));
        }
        recordMovingFrames(kFrames, kSide);
        WinVideoRecordHelper helper;
        helper.formatCode = row.format;
        helper.outputPath = path;
        setExitExport(&helper);
        helper.startEncoding();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (helper.percent == 0 && !helper.doneFlag &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GT(helper.percent, 0) << "the encoding made no progress within a minute";
        ASSERT_FALSE(helper.doneFlag) << "the encoding ended before the exit";
        runExitCleanup();
        setExitExport(nullptr);
        EXPECT_TRUE(helper.doneFlag);
        EXPECT_TRUE(recordFrameFiles.empty());

        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::directory_iterator(output.path()))
            left.push_back(entry.path().filename().string());
        if (row.format == WinVideoRecordHelper::kFormatPngSequence) {
            EXPECT_FALSE(left.empty());
            EXPECT_LT(left.size(), static_cast<size_t>(kFrames));
            for (const std::string& name : left) {
                int width = 0, height = 0;
                EXPECT_EQ(name.rfind("export_", 0), 0u) << name;
                EXPECT_FALSE(loadRecordFrame(output.file(name), width, height).empty()) << name;
            }
            continue;
        }
        EXPECT_FALSE(helper.lastExportOk);
        if (row.earlier) {
            EXPECT_EQ(left, std::vector<std::string>{row.output}) << "nothing beside it";
            EXPECT_EQ(readFileBytes(path), std::vector<char>(earlier.begin(), earlier.end()));
        } else {
            EXPECT_TRUE(left.empty()) << left.front();
        }
    }
}
