/*
 * Tests for exporting recorded frames as an MP4 movie and, in the last test, as a GIF animation.
 * Most tests write PNG frames with writeFrames and call exportMp4 with a size, an output path and
 * an optional callback. They then check the ExportResult, the captured stdout, the progress
 * reports of a RecordingCallback, and the movie read back with decodeMovie. rgbaToMovieFrame is
 * tested on its own. The replacement test runs exportMp4 and exportGif through one table of
 * failures. TemporaryModeCallback samples the permissions of ".vlm-" temporaries at each progress
 * report.
 */
#include "recording/movie_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "movie_reader.h"
#include "normalmap/atomic_write.h"
#include "recording/gif_export.h"
#include "recording_test_support.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

// Names the files frame0.png, frame1.png and so on, and writes the same red-over-blue image into
// each, so every frame decodes alike. The paths are returned in frame order.
std::vector<std::string> writeFrames(const TempFolder& folder, int count, int width, int height) {
    const std::vector<unsigned char> frame = redOverBlueRgba(width, height);
    std::vector<std::string> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(folder.file("frame" + std::to_string(i) + ".png"));
        writeTestPng(frames.back(), width, height, frame);
    }
    return frames;
}

// A tolerance of 24 per channel absorbs the colour error of lossy movie encoding.
void expectColour(const unsigned char* rgb, int r, int g, int b) {
    EXPECT_NEAR(rgb[0], r, 24);
    EXPECT_NEAR(rgb[1], g, 24);
    EXPECT_NEAR(rgb[2], b, 24);
}

}  // namespace

TEST(MovieExportTest, FrameIsPremultipliedAndBottomRowFirst) {
    // Two rows of one pixel: top (255, 0, 0, 128), bottom (10, 20, 30, 0).
    const unsigned char rgba[] = {255, 0, 0, 128, 10, 20, 30, 0};
    unsigned char frame[8] = {};
    rgbaToMovieFrame(rgba, 1, 2, frame);
    // Bottom pixel first: alpha 0 zeroes all of its channels. The top pixel's red becomes 255 *
    // 128 / 255 = 128 and lands in the third byte, so the frame bytes come out in blue, green,
    // red, alpha order.
    const unsigned char expected[] = {0, 0, 0, 0, 0, 0, 128, 128};
    EXPECT_EQ(std::vector<unsigned char>(frame, frame + 8),
              std::vector<unsigned char>(expected, expected + 8));
}

TEST(MovieExportTest, EncodesEveryFrameUpright) {
    TempFolder folder;
    const std::vector<std::string> frames = writeFrames(folder, 4, 32, 24);
    const std::string path = folder.file("movie.mp4");
    // Content already at the path shows that the export replaces an existing file.
    std::ofstream(path) << "old content";
    RecordingCallback callback;
    EXPECT_TRUE(exportMp4(frames, 32, 24, path, &callback).ok());
    // Four frames report 0, 25, 50 and 75 percent, and the last report is the one marked done.
    EXPECT_EQ(callback.reports, (std::vector<std::pair<int, bool>>{
                                    {0, false}, {25, false}, {50, false}, {75, true}}));

    const DecodedMovie movie = decodeMovie(path);
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(movie.codec, "h264");
    EXPECT_EQ(movie.width, 32);
    EXPECT_EQ(movie.height, 24);
    // Compared as a ratio, so 60 fps passes whatever denominator the container stores.
    EXPECT_EQ(movie.frameRateNumerator, 60 * movie.frameRateDenominator);
    ASSERT_EQ(movie.frames.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        // Frame k must be stamped k / 60 seconds.
        EXPECT_NEAR(movie.frameTimes[k], k / 60.0, 1e-4);
        // Row 3 lies in the red upper half and row 20 in the blue lower half. The colours show the
        // movie plays upright, even though rgbaToMovieFrame orders rows bottom first.
        expectColour(movie.pixel(k, 16, 3), 255, 0, 0);
        expectColour(movie.pixel(k, 16, 20), 0, 0, 255);
    }
}

TEST(MovieExportTest, OddRecordingIsEncodedAtEvenSize) {
    TempFolder folder;
    const std::vector<std::string> frames = writeFrames(folder, 2, 33, 19);
    const std::string path = folder.file("odd.mp4");
    // The result is ignored here; only the size of the decoded movie matters.
    exportMp4(frames, 33, 19, path, nullptr);
    const DecodedMovie movie = decodeMovie(path);
    ASSERT_TRUE(movie.opened);
    // Each odd dimension loses one: 33 x 19 becomes 32 x 18.
    EXPECT_EQ(movie.width, 32);
    EXPECT_EQ(movie.height, 18);
    ASSERT_EQ(movie.frames.size(), 2u);
    // The source's red rows are those below 19 / 2 = 9, so row 2 is red and row 16 blue.
    expectColour(movie.pixel(1, 16, 2), 255, 0, 0);
    expectColour(movie.pixel(1, 16, 16), 0, 0, 255);
}

TEST(MovieExportTest, CancelKeepsTheFramesWrittenSoFar) {
    TempFolder folder;
    const std::vector<std::string> frames = writeFrames(folder, 5, 16, 16);
    const std::string path = folder.file("cancelled.mp4");
    std::ofstream(path) << "old content";
    // The callback cancels once two reports have been made.
    RecordingCallback callback(2);
    EXPECT_TRUE(exportMp4(frames, 16, 16, path, &callback).ok());
    EXPECT_EQ(callback.reports,
              (std::vector<std::pair<int, bool>>{{0, false}, {20, false}, {0, true}}));
    // A cancelled export still counts as success, and the movie keeps three of the five frames.
    EXPECT_EQ(decodeMovie(path).frames.size(), 3u);
}

TEST(MovieExportTest, FramesOfAnotherSizeOrMissingAreLost) {
    TempFolder folder;
    std::vector<std::string> frames = writeFrames(folder, 2, 16, 16);
    const std::string small = folder.file("small.png");
    writeTestPng(small, 8, 8, redOverBlueRgba(8, 8));
    // The list becomes frame0, the 8 x 8 image, frame1, and a path with no file, so indices 1 and
    // 3 are lost.
    frames.insert(frames.begin() + 1, small);
    frames.push_back(folder.file("missing.png"));
    const std::string path = folder.file("lost.mp4");
    testing::internal::CaptureStdout();
    const ExportResult result = exportMp4(frames, 16, 16, path, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "exportMp4() - WARNING! Skipping frame: " + frames[1] + "\n" +
                  "exportMp4() - WARNING! Skipping frame: " + frames[3] + "\n");
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.lostFrames, 2);
    // Lost frames are named one-based: index 1 is "frame 2".
    EXPECT_EQ(result.firstLostFrame, "frame 2");
    EXPECT_EQ(result.firstLoss, ExportResult::Loss::Unread);
    // With frames lost, nothing is left at the output path.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(MovieExportTest, EncoderThatCannotOpenIsReported) {
    TempFolder folder;
    const std::vector<std::string> frames = writeFrames(folder, 2, 16, 16);
    const std::string missing = folder.file("no/such/folder.mp4");
    const std::string directory = folder.file("a_folder");
    std::filesystem::create_directory(directory);
    // One path has no parent folder and one is a directory; neither can be opened as a movie.
    for (const std::string& path : {missing, directory}) {
        RecordingCallback callback;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(exportMp4(frames, 16, 16, path, &callback).outputWritten);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "exportMp4() - ERROR! Could not open the movie encoder for: " + path + "\n");
        // The one report at 0 is followed by a done report at 50, halfway through the two frames.
        EXPECT_EQ(callback.reports, (std::vector<std::pair<int, bool>>{{0, false}, {50, true}}));
    }
    // A failed export leaves a directory at the target in place.
    EXPECT_TRUE(std::filesystem::is_directory(directory));
}

TEST(MovieExportTest, NoFrameWrittenIsAFailure) {
    TempFolder folder;
    const std::string path = folder.file("empty.mp4");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(exportMp4({folder.file("missing.png")}, 16, 16, path, nullptr).outputWritten);
    // Discards the warning for the missing frame.
    testing::internal::GetCapturedStdout();
    // An empty frame list is never a success.
    EXPECT_FALSE(exportMp4({}, 16, 16, path, nullptr).ok());
}

namespace {

// Reads the whole file as bytes; an unopenable file yields an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted so the comparison does not depend on directory iteration order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

namespace {

// Notes the permissions of every temporary in the folder at each report.
class TemporaryModeCallback : public winVideoExport::recordCallback {
public:
    explicit TemporaryModeCallback(std::string folder) : folder(std::move(folder)) {}
    // rfind at position 0 is a prefix test, so only names beginning ".vlm-" have their mode
    // recorded.
    void setProgress(int, bool) override {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind(".vlm-", 0) == 0)
                modes.push_back(entry.status().permissions());
    }
    bool isCancelled() override { return false; }

    std::string folder;
    std::vector<std::filesystem::perms> modes;
};

}  // namespace

// Each row writes three frames and fills "out" with 3000 bytes at the row's mode. It runs the
// exporter, with at most one induced failure, and checks that the earlier file is replaced only by
// a complete result.
TEST(ExportReplacementTest, OnlyACompleteFileReplacesTheEarlierOne) {
    enum class Failure { none, unreadableFrame, fullDisk, placingFails };
    using Exporter = ExportResult (*)(const std::vector<std::string>&, int, int, const std::string&,
                                      winVideoExport::recordCallback*);
    struct Row {
        const char* name;
        Exporter exporter;
        Failure failure;
        // Rows keep mode 0640 unless they give another.
        std::filesystem::perms mode = std::filesystem::perms(0640);
    };
    const auto readOnly = std::filesystem::perms(0444);
    const Row rows[] = {
        {"movie", exportMp4, Failure::none},
        {"movie over a read-only file", exportMp4, Failure::none, readOnly},
        {"movie, a frame unreadable", exportMp4, Failure::unreadableFrame},
        {"movie, the disk full", exportMp4, Failure::fullDisk},
        {"movie, putting it in place fails", exportMp4, Failure::placingFails},
        {"animation", exportGif, Failure::none},
        {"animation over a read-only file", exportGif, Failure::none, readOnly},
        {"animation, a frame unreadable", exportGif, Failure::unreadableFrame},
        {"animation, the disk full", exportGif, Failure::fullDisk},
        {"animation, putting it in place fails", exportGif, Failure::placingFails},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder frameFolder;
        std::vector<std::string> frames = writeFrames(frameFolder, 3, 16, 16);
        // The middle frame is replaced by a path with no file.
        if (row.failure == Failure::unreadableFrame) frames[1] = frameFolder.file("missing.png");
        TempFolder folder;
        const std::string path = folder.file("out");
        const std::string earlier(3000, 'e');
        std::ofstream(path, std::ios::binary) << earlier;
        std::filesystem::permissions(path, row.mode);

        testing::internal::CaptureStdout();
        ExportResult result;
        TemporaryModeCallback callback(folder.path());
        bool limited = true;
        if (row.failure == Failure::fullDisk) {
            // Room for the first bytes only.
            const FileSizeLimit full(100);
            limited = full.active();
            result = row.exporter(frames, 16, 16, path, &callback);
        } else {
            // Set just for this export and reset to 0 right after, so later rows and tests write
            // normally.
            if (row.failure == Failure::placingFails) NMapTools::failFileWrite(1);
            result = row.exporter(frames, 16, 16, path, &callback);
            NMapTools::failFileWrite(0);
        }
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(limited);

        EXPECT_EQ(result.ok(), row.failure == Failure::none);
        // Root writes through any permission, so the temporary's own mode shows that an
        // ordinary user could write it again by its name.
        EXPECT_EQ(callback.modes.size(), frames.size());
        for (const std::filesystem::perms mode : callback.modes)
            EXPECT_EQ(mode & std::filesystem::perms::owner_write,
                      std::filesystem::perms::owner_write);
        // No temporary is left in the folder after either success or failure.
        EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"out"});
        // The final file keeps the earlier file's mode, read-only included.
        EXPECT_EQ(std::filesystem::status(path).permissions(), row.mode);
        const std::string bytes = fileBytes(path);
        // A failure leaves the 3000 earlier bytes untouched. A successful movie decodes to three
        // frames, and a successful animation starts with the GIF89a signature.
        if (row.failure != Failure::none)
            EXPECT_EQ(bytes, earlier);
        else if (row.exporter == exportMp4)
            EXPECT_EQ(decodeMovie(path).frames.size(), 3u);
        else
            EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
    }
}
