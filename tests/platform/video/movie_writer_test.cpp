/*
 * Writes short movies through MovieWriter and reads them back with decodeMovie to check codec,
 * container, size, frame rate, frame times and that the picture is upright. Input frames are BGRA
 * with rows bottom first and the top half red; decoded RGB counts rows from the top, so a red top
 * shows the rows were flipped. Other tests cover odd sizes, inputs the writer must refuse without
 * leaving a file, a path that looks like a protocol, and a finish that fails on a full disk.
 */
#include "platform/video/movie_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "movie_reader.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

using platform::video::MovieWriter;

// Width x height BGRA rows bottom first; the upper half of the picture red, the lower blue.
std::vector<unsigned char> redOverBlue(int width, int height) {
    std::vector<unsigned char> frame(static_cast<size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        // Row 0 is the bottom, so for a height of 48, rows 24 to 47 have fromTop 0 to 23, the red
        // half.
        const int fromTop = height - 1 - row;
        const bool red = fromTop < height / 2;
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &frame[(static_cast<size_t>(row) * width + x) * 4];
            // Bytes are in BGRA order, so red puts 255 in byte 2.
            p[0] = red ? 0 : 255;
            p[1] = 0;
            p[2] = red ? 255 : 0;
            p[3] = 255;
        }
    }
    return frame;
}

void expectColour(const unsigned char* rgb, int r, int g, int b) {
    // Lossy encoding shifts colours, so each channel may be off by up to 24.
    const int tolerance = 24;
    EXPECT_NEAR(rgb[0], r, tolerance);
    EXPECT_NEAR(rgb[1], g, tolerance);
    EXPECT_NEAR(rgb[2], b, tolerance);
}

void writeMovie(const std::string& path, int width, int height, int frames) {
    MovieWriter writer(path, width, height, 60, 7200000);
    ASSERT_TRUE(writer.isOpen());
    const std::vector<unsigned char> frame = redOverBlue(width, height);
    for (int k = 0; k < frames; ++k) ASSERT_TRUE(writer.writeFrame(frame.data(), k));
    EXPECT_TRUE(writer.finish());
    // After finish the writer accepts no more frames.
    EXPECT_FALSE(writer.writeFrame(frame.data(), frames));
}

}  // namespace

TEST(MovieWriterTest, WritesUprightH264At60FramesPerSecond) {
    TempFolder folder;
    const std::string path = folder.file("movie.mp4");
    writeMovie(path, 64, 48, 7);

    const DecodedMovie movie = decodeMovie(path);
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(movie.codec, "h264");
    EXPECT_NE(movie.container.find("mp4"), std::string::npos);
    EXPECT_EQ(movie.width, 64);
    EXPECT_EQ(movie.height, 48);
    // Compared as a ratio, so 60/1 and 120/2 both pass.
    EXPECT_EQ(movie.frameRateNumerator, 60 * movie.frameRateDenominator);
    // Pixels must be square: the ratio is either unset (0) or equal to 1.
    EXPECT_TRUE(movie.sampleAspectNumerator == 0 ||
                movie.sampleAspectNumerator == movie.sampleAspectDenominator);
    EXPECT_TRUE(movie.progressive);
    EXPECT_EQ(movie.streamFrameCount, 7);
    ASSERT_EQ(movie.frames.size(), 7u);
    for (size_t k = 0; k < movie.frameTimes.size(); ++k)
        EXPECT_NEAR(movie.frameTimes[k], k / 60.0, 1e-4) << k;
    for (size_t k = 0; k < movie.frames.size(); ++k) {
        // y 4 is near the top and y 43 near the bottom of the 48 rows.
        expectColour(movie.pixel(k, 32, 4), 255, 0, 0);
        expectColour(movie.pixel(k, 32, 43), 0, 0, 255);
    }
}

TEST(MovieWriterTest, OddSizesRoundDownToEven) {
    TempFolder folder;
    const std::string path = folder.file("odd.mp4");
    {
        // The encoded size drops the odd last column and row.
        MovieWriter writer(path, 33, 17, 60, 7200000);
        ASSERT_TRUE(writer.isOpen());
        EXPECT_EQ(writer.encodedWidth(), 32);
        EXPECT_EQ(writer.encodedHeight(), 16);
        const std::vector<unsigned char> frame = redOverBlue(33, 17);
        ASSERT_TRUE(writer.writeFrame(frame.data(), 0));
    }
    const DecodedMovie movie = decodeMovie(path);
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(movie.width, 32);
    EXPECT_EQ(movie.height, 16);
    ASSERT_EQ(movie.frames.size(), 1u);
    // Of the 17 source rows, the first 8 from the top are red; y 2 and y 14 lie inside each half
    // whichever row is dropped.
    expectColour(movie.pixel(0, 16, 2), 255, 0, 0);
    expectColour(movie.pixel(0, 16, 14), 0, 0, 255);
}

TEST(MovieWriterTest, RefusesWhatCannotBeEncoded) {
    TempFolder folder;
    struct Case {
        std::string path;
        int width;
        int height;
    };
    const Case cases[] = {
        {folder.file("tiny.mp4"), 1, 1},
        {folder.file("empty.mp4"), 0, 0},
        {folder.file("missing/folder.mp4"), 16, 16},
        {"", 16, 16},
    };
    for (const Case& c : cases) {
        MovieWriter writer(c.path, c.width, c.height, 60, 7200000);
        EXPECT_FALSE(writer.isOpen()) << c.path;
        // The buffer is four bytes longer than the frame, so data() is valid even for 0 × 0.
        const std::vector<unsigned char> frame(static_cast<size_t>(c.width) * c.height * 4 + 4);
        EXPECT_FALSE(writer.writeFrame(frame.data(), 0));
    }
    // A refused writer must leave no file behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(MovieWriterTest, ProtocolLikePathIsAPlainFile) {
    const std::string name = "pipe:velluma_movie_writer_test.mp4";
    // A relative name in the working directory, removed first so a file from an earlier run cannot
    // pass the check.
    std::filesystem::remove(name);
    writeMovie(name, 16, 16, 2);
    EXPECT_TRUE(std::filesystem::is_regular_file(name));
    // Reading it back by absolute path shows the writer made a regular file under that literal
    // name.
    EXPECT_EQ(decodeMovie(std::filesystem::absolute(name).string()).frames.size(), 2u);
    std::filesystem::remove(name);
}

TEST(MovieWriterTest, FinishReportsAFileThatCouldNotBeCompleted) {
    TempFolder folder;
    MovieWriter writer(folder.file("full.mp4"), 128, 128, 60, 7200000);
    ASSERT_TRUE(writer.isOpen());
    std::vector<unsigned char> frame(128 * 128 * 4);
    std::mt19937 random(5);
    // Random bytes make the frames hard to compress, so the output outgrows the 100-byte limit;
    // the fixed seed keeps every run alike.
    for (unsigned char& byte : frame) byte = static_cast<unsigned char>(random());
    // The header is on the disk; the frames and the trailer find it full.
    bool limited = false, finished = false;
    {
        // The limit holds only inside this scope, so it is lifted before the assertions below.
        const FileSizeLimit full(100);
        limited = full.active();
        for (int k = 0; k < 8; ++k) writer.writeFrame(frame.data(), k);
        finished = writer.finish();
    }
    // If the limit could not be set, the test fails rather than pass without exercising a full
    // disk.
    ASSERT_TRUE(limited);
    EXPECT_FALSE(finished);
}
