#include "shell/exit_cleanup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "recording/record_frames.h"
#include "recording/video_output_helper.h"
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
        const char* old = std::getenv("TMPDIR");
        const std::string saved = old ? old : "";
        setenv("TMPDIR", temporary.path().c_str(), 1);
        EXPECT_EXIT(recordExportAndExit(output.path(), c.registered), testing::ExitedWithCode(0),
                    "");
        if (old)
            setenv("TMPDIR", saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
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
