/*
 * Tests the recording's frame store: saveRecordBitmap writes each frame as raw_img_N.png in a
 * private folder under the system temporary folder. The test checks the shared globals
 * tempRecordFolder, recordFrameFiles, recordFrameWidth, recordFrameHeight and unkeptRecordFrames.
 * It also covers clearing with removeTempRecordBitmaps and closing with removeTempRecordFolder.
 * The fixture routes debug output into debugLines and removes the folder after every test, so no
 * test sees another's frames.
 */
#include "recording/record_frames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "normalmap/file_utils.h"
#include "platform/debug_output.h"
#include "recording_test_support.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class RecordFramesTest : public testing::Test {
protected:
    void SetUp() override {
        // Each debug line is collected so tests can compare the exact log. TearDown resets the
        // sink to null.
        platform::setDebugSink([this](const std::string& line) { debugLines.push_back(line); });
    }
    void TearDown() override {
        // Removing the folder resets the shared recording globals, so the next test starts with a
        // fresh folder.
        removeTempRecordFolder();
        platform::setDebugSink(nullptr);
    }

    // A frame whose rows, bottom first, are filled with 10, 20, 30, ...
    static std::vector<unsigned char> rowCodedFrame(int width, int height) {
        // Red encodes the input row as 10, 20, 30, ..., green the column, blue is 7 and alpha 200.
        // The saved position of each value shows whether rows were flipped or columns mirrored.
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
    // tempRecordFolder ends with a separator, so parent_path of it yields the folder itself.
    const fs::path folder = fs::u8path(tempRecordFolder).parent_path();
    EXPECT_EQ(folder.parent_path(), fs::temp_directory_path());
    EXPECT_EQ(folder.filename().string().rfind("tarvique_anim_imgs", 0), 0u);
    // Only the owner may read, write or enter the folder.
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
    // The bottom-left saved pixel holds 10, from the first input row.
    EXPECT_EQ(saved[(2 * 5) * 4], 10);
    // Row 1, column 4 has green 4, so columns are not mirrored.
    EXPECT_EQ(saved[(1 * 5 + 4) * 4 + 1], 4);
    // Alpha 200 is kept.
    EXPECT_EQ(saved[3], 200);
}

TEST_F(RecordFramesTest, RemovalDeletesListedFramesAndTheNamesAreReused) {
    const std::vector<unsigned char> pixels = rowCodedFrame(2, 2);
    saveRecordBitmap(pixels.data(), 2, 2);
    saveRecordBitmap(pixels.data(), 2, 2);
    const std::vector<std::string> first = recordFrameFiles;
    const std::string folder = tempRecordFolder;
    // The second file is deleted beforehand to show that removal still handles a listed file that
    // is gone.
    fs::remove(first[1]);
    debugLines.clear();

    removeTempRecordBitmaps();
    EXPECT_TRUE(recordFrameFiles.empty());
    EXPECT_FALSE(fs::exists(first[0]));
    // Both listed names are logged, the already-missing one too.
    EXPECT_EQ(debugLines,
              (std::vector<std::string>{"Remove Temp Record Bitmaps-" + first[0] + "\n",
                                        "Remove Temp Record Bitmaps-" + first[1] + "\n"}));
    EXPECT_TRUE(fs::is_directory(fs::u8path(folder)));

    debugLines.clear();
    // With the list emptied, a second removal logs nothing.
    removeTempRecordBitmaps();
    EXPECT_TRUE(debugLines.empty());

    saveRecordBitmap(pixels.data(), 2, 2);
    EXPECT_EQ(tempRecordFolder, folder);
    // The folder is reused and numbering restarts at raw_img_0.png.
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
    // Closing forgets the folder, so the next frame makes a new one.
    EXPECT_NE(tempRecordFolder, folder);
    EXPECT_EQ(recordFrameFiles.size(), 1u);
}

TEST_F(RecordFramesTest, AFrameThatCannotBeWrittenKeepsItsPlaceWithTheReason) {
    const std::vector<unsigned char> pixels = rowCodedFrame(4, 4);
    saveRecordBitmap(pixels.data(), 4, 4);
    const std::string folder = tempRecordFolder;
    removeTempRecordBitmaps();
    // Deleting the folder makes the next write fail.
    fs::remove(fs::u8path(folder).parent_path());

    testing::internal::CaptureStdout();
    saveRecordBitmap(pixels.data(), 3, 3);
    const std::string output = testing::internal::GetCapturedStdout();
    // The failed path is the remembered folder plus raw_img_0.png, since numbering restarted after
    // the removal.
    EXPECT_EQ(output, "saveRecordBitmap() - ERROR! Could not write: " + folder + "raw_img_0.png\n");
    // The unwritten frame keeps its index with an empty name.
    EXPECT_EQ(recordFrameFiles, std::vector<std::string>{""});
    ASSERT_EQ(unkeptRecordFrames.size(), 1u);
    EXPECT_EQ(unkeptRecordFrames[0].index, 0);
    // The loss records the system temporary folder the private folder was made in, and the system
    // error text.
    EXPECT_EQ(unkeptRecordFrames[0].temporaryFolder, fs::temp_directory_path().string());
    EXPECT_EQ(unkeptRecordFrames[0].reason, "No such file or directory");
    // The size follows the latest frame even when it fails to save.
    EXPECT_EQ(recordFrameWidth, 3);
    EXPECT_EQ(recordFrameHeight, 3);

    debugLines.clear();
    removeTempRecordBitmaps();
    EXPECT_TRUE(debugLines.empty()) << "nothing to remove for a frame that was not kept";
    EXPECT_TRUE(recordFrameFiles.empty());
    EXPECT_TRUE(unkeptRecordFrames.empty());
}

// The folder cannot be made while the temporary folder's path leaves no room for its name:
// every frame keeps its place, each tries the folder again, and no name is looked up in the
// working folder.
TEST_F(RecordFramesTest, AFolderThatCannotBeMadeIsTriedAgainForEachFrame) {
    TempFolder temporary, working;
    const std::string deep = makeDeepFolder(temporary.path(), 4080);
    ASSERT_FALSE(deep.empty());
    // A file of someone else's under the first frame's name, where a bare name would point.
    ASSERT_TRUE(writeTestPng(working.file("raw_img_0.png"), 2, 2, redOverBlueRgba(2, 2)));
    const std::vector<char> before = readFileBytes(working.file("raw_img_0.png"));
    const fs::path previousFolder = fs::current_path();
    // The working folder becomes the one holding the decoy raw_img_0.png, so a bare name would
    // land on it. It is restored before the last check.
    fs::current_path(working.path());
    const std::vector<unsigned char> pixels = rowCodedFrame(4, 2);
    {
        // TMPDIR points at the deep folder only inside this block, which
        // std::filesystem::temp_directory_path follows on POSIX systems.
        ScopedVariable inDeep("TMPDIR", deep);
        testing::internal::CaptureStdout();
        saveRecordBitmap(pixels.data(), 4, 2);
        saveRecordBitmap(pixels.data(), 4, 2);
        testing::internal::GetCapturedStdout();
    }
    EXPECT_TRUE(tempRecordFolder.empty());
    ASSERT_EQ(unkeptRecordFrames.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(unkeptRecordFrames[i].index, i);
        EXPECT_EQ(unkeptRecordFrames[i].temporaryFolder, deep);
        // Each attempt records the deep folder and the system's text for an overlong name.
        EXPECT_EQ(unkeptRecordFrames[i].reason, "File name too long");
    }
    EXPECT_EQ(recordFrameWidth, 4);
    EXPECT_EQ(recordFrameHeight, 2);

    // A later frame makes the folder and the places before it stay.
    saveRecordBitmap(pixels.data(), 4, 2);
    ASSERT_FALSE(tempRecordFolder.empty());
    EXPECT_EQ(recordFrameFiles,
              (std::vector<std::string>{"", "", tempRecordFolder + "raw_img_2.png"}));

    removeTempRecordBitmaps();
    fs::current_path(previousFolder);
    // The decoy file in the working folder is byte for byte unchanged.
    EXPECT_EQ(readFileBytes(working.file("raw_img_0.png")), before);
}
