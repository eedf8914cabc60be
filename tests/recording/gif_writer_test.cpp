/*
 * Tests for the GIF writer: the LZW image writer gifWriteLzwImage, the bit packer gifWriteBits and
 * the whole-file exportGif. A local GifReader decodes GIF89a bytes back into palette indices,
 * palettes, the loop count and the code width at which each clear code was read. Small
 * hand-derived cases compare exact bytes, and larger noisy cases check round trips. lzwImageBytes
 * sends indices through a temporary file, and decodeImageBlock wraps one image block in a minimal
 * header and trailer. The exportGif tests read PNG frames made by writeTestPng and check progress
 * reports, the ExportResult and what is left on disk.
 */
#include "recording/gif_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "recording/gif_export.h"
#include "recording_test_support.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened yields an empty result.
Bytes readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Packs (code, width) pairs least significant bit first, as GIF does.
Bytes packCodes(const std::vector<std::pair<int, int>>& codes) {
    Bytes bytes;
    // A new zero byte is added whenever bit reaches a multiple of 8. Bit i of a code goes into bit
    // (bit % 8) of the last byte. For example, code 5 with width 3 fills bits 0 to 2 with 1, 0, 1,
    // which gives 0x05, and the next code starts at bit 3.
    int bit = 0;
    for (const auto& code : codes)
        for (int i = 0; i < code.second; ++i, ++bit) {
            if (bit % 8 == 0) bytes.push_back(0);
            if ((code.first >> i) & 1) bytes.back() |= static_cast<unsigned char>(1 << (bit % 8));
        }
    return bytes;
}

// Splits code bytes into data sub-blocks with the terminator.
Bytes subBlocks(const Bytes& data) {
    Bytes out;
    // 300 bytes become a 255-byte block and a 45-byte block, each led by its length, followed by
    // the 0 terminator. Empty data gives only the terminator.
    for (size_t i = 0; i < data.size(); i += 255) {
        const size_t n = std::min<size_t>(255, data.size() - i);
        out.push_back(static_cast<unsigned char>(n));
        out.insert(out.end(), data.begin() + i, data.begin() + i + n);
    }
    out.push_back(0);
    return out;
}

// A small GIF decoder: images as palette indices, plus what the LZW streams carried.
struct DecodedGif {
    bool valid = false;
    int width = 0;
    int height = 0;
    // Stays -1 unless a looping application extension is found.
    int loopCount = -1;
    std::vector<Bytes> images;
    std::vector<Bytes> palettes;
    // Holds the code width in bits at which each clear code was read, in stream order.
    std::vector<int> clearWidths;
};

class GifReader {
public:
    explicit GifReader(Bytes bytes) : data(std::move(bytes)) {}

    DecodedGif read() {
        DecodedGif gif;
        // Width and height are little-endian. A global colour table is skipped if bit 0x80 of byte
        // 10 is set, and its size is 3 * (2 << (flags & 7)) bytes.
        if (data.size() < 13 || std::string(data.begin(), data.begin() + 6) != "GIF89a") return gif;
        gif.width = data[6] | data[7] << 8;
        gif.height = data[8] | data[9] << 8;
        pos = 13;
        if (data[10] & 0x80) pos += 3 * (2 << (data[10] & 7));
        while (pos < data.size()) {
            const int kind = data[pos++];
            if (kind == 0x3B) {
                // The GIF is valid only if the trailer is the very last byte.
                gif.valid = pos == data.size();
                return gif;
            }
            if (kind == 0x21) {
                const int label = data[pos++];
                const Bytes block = blocks();
                // The application extension's sub-blocks are joined: an 11-byte identifier, then a
                // 3-byte block starting with 1, so 14 bytes in all. Its last two bytes are the
                // loop count.
                if (label == 0xFF && block.size() == 14 && block[11] == 1)
                    gif.loopCount = block[12] | block[13] << 8;
            } else if (kind == 0x2C) {
                if (!image(gif)) return gif;
            } else {
                // Any other block kind stops the read with valid still false.
                return gif;
            }
        }
        return gif;
    }

private:
    // Joins data sub-blocks until a zero length byte and leaves pos just past it.
    Bytes blocks() {
        Bytes out;
        while (pos < data.size()) {
            const size_t n = data[pos++];
            if (n == 0) break;
            out.insert(out.end(), data.begin() + pos, data.begin() + pos + n);
            pos += n;
        }
        return out;
    }

    // Reads the 9-byte descriptor: width at offsets 4 and 5, height at 6 and 7, flags at 8. It
    // then reads an optional local table and the minimum code size. The image is rejected if the
    // LZW data fails or does not give exactly width * height indices.
    bool image(DecodedGif& gif) {
        const int width = data[pos + 4] | data[pos + 5] << 8;
        const int height = data[pos + 6] | data[pos + 7] << 8;
        const int flags = data[pos + 8];
        pos += 9;
        Bytes palette;
        if (flags & 0x80) {
            const size_t size = 3 * (2 << (flags & 7));
            palette.assign(data.begin() + pos, data.begin() + pos + size);
            pos += size;
        }
        const int minimum = data[pos++];
        const Bytes codes = blocks();
        Bytes indices;
        if (!decodeLzw(codes, minimum, indices, gif.clearWidths)) return false;
        if (indices.size() != static_cast<size_t>(width) * height) return false;
        gif.images.push_back(indices);
        gif.palettes.push_back(palette);
        return true;
    }

    static bool decodeLzw(const Bytes& codes, int minimum, Bytes& out, std::vector<int>& clears) {
        // With minimum 8, clear is 256 and end is 257. The table starts with 258 single-index
        // entries, and codes start 9 bits wide.
        const int clear = 1 << minimum;
        const int end = clear + 1;
        std::vector<Bytes> table;
        int size = minimum + 1;
        int previous = -1;
        size_t bit = 0;
        auto reset = [&] {
            table.clear();
            for (int i = 0; i < clear + 2; ++i)
                table.push_back(Bytes{static_cast<unsigned char>(i)});
            size = minimum + 1;
            previous = -1;
        };
        reset();
        for (;;) {
            // Running out of bits before the end code is a failure.
            if (bit + size > codes.size() * 8) return false;
            int code = 0;
            for (int i = 0; i < size; ++i, ++bit)
                if ((codes[bit / 8] >> (bit % 8)) & 1) code |= 1 << i;
            if (code == clear) {
                clears.push_back(size);
                reset();
                continue;
            }
            // The end code is accepted only if less than one whole byte of padding follows it.
            if (code == end) return (codes.size() * 8 - bit) < 8;
            Bytes entry;
            if (previous < 0) {
                // The first code after a clear must be a literal index.
                if (code >= clear) return false;
                entry = table[code];
            } else {
                if (code < static_cast<int>(table.size())) {
                    entry = table[code];
                } else if (code == static_cast<int>(table.size())) {
                    entry = table[previous];
                    entry.push_back(table[previous][0]);
                } else {
                    return false;
                }
                if (table.size() < 4096) {
                    Bytes added = table[previous];
                    added.push_back(entry[0]);
                    table.push_back(added);
                }
                // The width grows when the table size reaches 1 << size, up to 12 bits. After a
                // clear with minimum 8, the first code adds no entry and each later code adds one.
                // So 254 more codes take the table from 258 to 512, and the width goes from 9 to
                // 10.
                if (static_cast<int>(table.size()) == (1 << size) && size < 12) ++size;
            }
            out.insert(out.end(), entry.begin(), entry.end());
            previous = code;
        }
    }

    Bytes data;
    size_t pos = 0;
};

// Writes one index frame (fourth byte of each pixel) through gifWriteLzwImage.
Bytes lzwImageBytes(const Bytes& indices, int width, int height) {
    // Only the fourth byte of each pixel carries the index; the other bytes stay zero.
    Bytes frame(indices.size() * 4, 0);
    for (size_t i = 0; i < indices.size(); ++i) frame[i * 4 + 3] = indices[i];
    gifPalette palette;
    std::FILE* file = std::tmpfile();
    gifWriteLzwImage(file, frame.data(), width, height, palette);
    // The write position after the call is the number of bytes written, so the file is rewound and
    // read back in full.
    Bytes bytes(static_cast<size_t>(std::ftell(file)));
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// The bytes of an image block before its LZW data: control extension, descriptor, an all-black
// colour table and the minimum code size.
Bytes imagePrefix(int width, int height) {
    Bytes bytes = {0x21,
                   0xF9,
                   4,
                   0x0D,
                   2,
                   0,
                   0,
                   0,
                   0x2C,
                   0,
                   0,
                   0,
                   0,
                   static_cast<unsigned char>(width),
                   static_cast<unsigned char>(width >> 8),
                   static_cast<unsigned char>(height),
                   static_cast<unsigned char>(height >> 8),
                   0x87};
    // 768 zero bytes match the reader's local table size for flags whose low bits are 7: 3 * (2 <<
    // 7). That is 256 black entries.
    bytes.resize(bytes.size() + 768, 0);
    // Minimum code size 8 makes clear 256 and end 257.
    bytes.push_back(8);
    return bytes;
}

DecodedGif decodeImageBlock(const Bytes& block, int width, int height) {
    // A 13-byte header whose byte 10 is zero, so no global table follows. There is no loop
    // extension, so loopCount stays -1.
    Bytes file = {'G',
                  'I',
                  'F',
                  '8',
                  '9',
                  'a',
                  static_cast<unsigned char>(width),
                  static_cast<unsigned char>(width >> 8),
                  static_cast<unsigned char>(height),
                  static_cast<unsigned char>(height >> 8),
                  0,
                  0,
                  0};
    file.insert(file.end(), block.begin(), block.end());
    file.push_back(0x3B);
    return GifReader(file).read();
}

// The same seed always gives the same indices. Random indices rarely repeat strings, so the LZW
// table fills quickly.
Bytes noisyIndices(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    Bytes indices(count);
    for (auto& index : indices) index = static_cast<unsigned char>(random() % 256);
    return indices;
}

}  // namespace

TEST(GifWriterTest, TwoPixelFrameGivesTheHandDerivedBytes) {
    // Codes: clear, 1, 1, clear, end, all 9 bits.
    Bytes expected = imagePrefix(2, 1);
    // Five 9-bit codes take 45 bits, which round up to 6 bytes. That gives one sub-block of length
    // 6 followed by the 0 terminator.
    const Bytes lzw = {6, 0x00, 0x03, 0x04, 0x00, 0x18, 0x10, 0};
    expected.insert(expected.end(), lzw.begin(), lzw.end());
    const Bytes written = lzwImageBytes({1, 1}, 2, 1);
    EXPECT_EQ(written, expected);
    const DecodedGif gif = decodeImageBlock(written, 2, 1);
    ASSERT_TRUE(gif.valid);
    EXPECT_EQ(gif.images[0], (Bytes{1, 1}));
}

TEST(GifWriterTest, TrailingClearIsWidenedWhenTheDecoderWidens) {
    // 255 distinct indices: 255 codes after the first clear; reading the last makes the decoder
    // use 10 bits.
    Bytes indices(255);
    std::vector<std::pair<int, int>> codes = {{256, 9}};
    for (int i = 0; i < 255; ++i) {
        indices[i] = static_cast<unsigned char>(i);
        codes.emplace_back(i, 9);
    }
    // The trailing clear is written at 10 bits because the decoder has already widened. After the
    // reset, end goes back to 9 bits.
    codes.emplace_back(256, 10);
    codes.emplace_back(257, 9);
    Bytes expected = imagePrefix(255, 1);
    const Bytes lzw = subBlocks(packCodes(codes));
    expected.insert(expected.end(), lzw.begin(), lzw.end());
    const Bytes written = lzwImageBytes(indices, 255, 1);
    EXPECT_EQ(written, expected);
    const DecodedGif gif = decodeImageBlock(written, 255, 1);
    ASSERT_TRUE(gif.valid);
    EXPECT_EQ(gif.images[0], indices);
    EXPECT_EQ(gif.clearWidths, (std::vector<int>{9, 10}));
}

// 12288 random indices fill the 4096-entry table several times. The first clear is read at 9 bits,
// and each clear between the first and the last at 12. The trailing clear is not checked.
TEST(GifWriterTest, FullTableResetsWithA12BitClear) {
    const Bytes indices = noisyIndices(128 * 96, 7);
    const Bytes written = lzwImageBytes(indices, 128, 96);
    const DecodedGif gif = decodeImageBlock(written, 128, 96);
    ASSERT_TRUE(gif.valid);
    EXPECT_EQ(gif.images[0], indices);
    ASSERT_GE(gif.clearWidths.size(), 3u);
    EXPECT_EQ(gif.clearWidths.front(), 9);
    for (size_t i = 1; i + 1 < gif.clearWidths.size(); ++i) EXPECT_EQ(gif.clearWidths[i], 12);
}

TEST(GifWriterTest, BitsFillSubBlocksOf255Bytes) {
    std::FILE* file = std::tmpfile();
    gifBitState state;
    for (int i = 0; i < 256; ++i) gifWriteBits(file, state, 0xA5, 8);
    // 255 bytes fill one sub-block, which is written with its length byte, so the file holds 256
    // bytes. The 256th byte waits in chunk.
    EXPECT_EQ(std::ftell(file), 256);
    EXPECT_EQ(state.chunkSize, 1);
    EXPECT_EQ(state.chunk[0], 0xA5);
    std::rewind(file);
    EXPECT_EQ(std::fgetc(file), 255);
    EXPECT_EQ(std::fgetc(file), 0xA5);
    std::fclose(file);
}

TEST(GifExportTest, FileLayoutLoopAndFrames) {
    TempFolder folder;
    // Frame 0: one opaque colour. Frame 1: transparent everywhere.
    const Bytes opaque = [] {
        Bytes rgba;
        for (int i = 0; i < 12; ++i) rgba.insert(rgba.end(), {200, 100, 50, 255});
        return rgba;
    }();
    const Bytes clear(12 * 4, 0);
    ASSERT_TRUE(writeTestPng(folder.file("0.png"), 4, 3, opaque));
    ASSERT_TRUE(writeTestPng(folder.file("1.png"), 4, 3, clear));
    const std::string path = folder.file("out.gif");
    RecordingCallback callback;
    EXPECT_TRUE(
        exportGif({folder.file("0.png"), folder.file("1.png")}, 4, 3, path, &callback).ok());
    // Frame 0 of 2 reports 0, and frame 1 of 2 reports 50 with done set.
    EXPECT_EQ(callback.reports, (std::vector<std::pair<int, bool>>{{0, false}, {50, true}}));

    const Bytes bytes = readBytes(path);
    const Bytes header = {'G', 'I', 'F', '8', '9', 'a', 4,    0,    3,  0,   0xF0, 0,   0,
                          0,   0,   0,   0,   0,   0,   0x21, 0xFF, 11, 'N', 'E',  'T', 'S',
                          'C', 'A', 'P', 'E', '2', '.', '0',  3,    1,  0,   0,    0};
    ASSERT_GT(bytes.size(), header.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + header.size()), header);
    EXPECT_EQ(bytes.back(), 0x3B);

    const DecodedGif gif = GifReader(bytes).read();
    ASSERT_TRUE(gif.valid);
    EXPECT_EQ(gif.loopCount, 0);
    ASSERT_EQ(gif.images.size(), 2u);
    // The opaque frame maps to index 1, and the transparent frame maps to index 0. Palette entry 0
    // is black, and every other entry holds the one colour.
    EXPECT_EQ(gif.images[0], Bytes(12, 1));
    EXPECT_EQ(gif.images[1], Bytes(12, 0));
    const Bytes& palette = gif.palettes[0];
    EXPECT_EQ(Bytes(palette.begin(), palette.begin() + 3), (Bytes{0, 0, 0}));
    for (int index = 1; index < 256; ++index)
        EXPECT_EQ(Bytes(palette.begin() + index * 3, palette.begin() + index * 3 + 3),
                  (Bytes{200, 100, 50}))
            << index;
}

TEST(GifExportTest, AnEmptyFrameListIsTheHeaderAndTheTrailer) {
    TempFolder folder;
    const std::string path = folder.file("empty.gif");
    std::ofstream(path) << "an earlier animation";
    RecordingCallback callback;
    // An empty list still replaces the earlier content with the header and the trailer, and it
    // reports no progress.
    EXPECT_TRUE(exportGif({}, 4, 4, path, &callback).ok());
    EXPECT_TRUE(callback.reports.empty());
    const Bytes expected = {'G', 'I', 'F', '8', '9', 'a', 4,    0,    4,  0,   0xF0, 0,   0,
                            0,   0,   0,   0,   0,   0,   0x21, 0xFF, 11, 'N', 'E',  'T', 'S',
                            'C', 'A', 'P', 'E', '2', '.', '0',  3,    1,  0,   0,    0,   0x3B};
    EXPECT_EQ(readBytes(path), expected);
    const DecodedGif gif = GifReader(readBytes(path)).read();
    EXPECT_TRUE(gif.valid);
    EXPECT_TRUE(gif.images.empty());
    // No temporary is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);

    // Without a size there is nothing to lay out: the earlier file stays.
    const std::string earlier = "an earlier animation";
    std::ofstream(path) << earlier;
    // A zero width means no output is written, and the earlier bytes stay.
    EXPECT_FALSE(exportGif({}, 0, 4, path, nullptr).outputWritten);
    EXPECT_EQ(readBytes(path), Bytes(earlier.begin(), earlier.end()));
}

TEST(GifExportTest, NoisyFrameDecodesToItsPaletteColours) {
    TempFolder folder;
    const int width = 96, height = 64;
    std::mt19937 random(3);
    Bytes rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<unsigned char>(random() % 256);
        // About one pixel in eight is made fully transparent.
        rgba[i + 3] = (random() % 8 == 0) ? 0 : 255;
    }
    ASSERT_TRUE(writeTestPng(folder.file("noise.png"), width, height, rgba));
    const std::string path = folder.file("noise.gif");
    EXPECT_TRUE(exportGif({folder.file("noise.png")}, width, height, path, nullptr).ok());

    const DecodedGif gif = GifReader(readBytes(path)).read();
    ASSERT_TRUE(gif.valid);
    ASSERT_EQ(gif.images.size(), 1u);
    double error = 0.0;
    for (size_t p = 0; p < gif.images[0].size(); ++p) {
        const int index = gif.images[0][p];
        // Transparent pixels must use index 0, and opaque ones must never use it.
        if (rgba[p * 4 + 3] == 0) {
            EXPECT_EQ(index, 0) << p;
            continue;
        }
        ASSERT_GT(index, 0) << p;
        for (int c = 0; c < 3; ++c)
            error += std::abs(gif.palettes[0][index * 3 + c] - rgba[p * 4 + c]);
    }
    // 255 colours for uniform noise leave an average error well below a quarter of the range.
    EXPECT_LT(error / (gif.images[0].size() * 3), 40.0);
}

TEST(GifExportTest, RefusesFramesTooLargeAndSkipsOthers) {
    TempFolder folder;
    const std::string big = folder.file("big.gif");
    testing::internal::CaptureStdout();
    RecordingCallback callback;
    // The 65536-wide size is refused. The missing frame is also skipped, nothing is written and
    // one report of 0 with done is made.
    EXPECT_FALSE(exportGif({folder.file("missing.png")}, 65536, 2, big, &callback).outputWritten);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "exportGif() - ERROR! Frame too large: 65536x2\n"
              "exportGif() - WARNING! Skipping frame: " +
                  folder.file("missing.png") + "\n");
    EXPECT_FALSE(std::filesystem::exists(big));
    EXPECT_EQ(callback.reports, (std::vector<std::pair<int, bool>>{{0, true}}));

    ASSERT_TRUE(writeTestPng(folder.file("small.png"), 2, 2, Bytes(16, 255)));
    const std::string path = folder.file("skip.gif");
    testing::internal::CaptureStdout();
    // A 2x2 frame in a 4x4 export is skipped. It is named by its 1-based position, and no file is
    // written.
    const ExportResult skipped = exportGif({folder.file("small.png")}, 4, 4, path, nullptr);
    EXPECT_FALSE(skipped.outputWritten);
    EXPECT_EQ(skipped.firstLostFrame, "frame 1");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "exportGif() - WARNING! Skipping frame: " + folder.file("small.png") + "\n");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(GifExportTest, FileThatCannotBeOpenedIsAFailure) {
    TempFolder folder;
    ASSERT_TRUE(writeTestPng(folder.file("0.png"), 2, 2, Bytes(16, 255)));
    const std::string path = folder.file("no/such/folder.gif");
    // The output folder does not exist, so the result says nothing was written and no file
    // appears.
    EXPECT_FALSE(exportGif({folder.file("0.png")}, 2, 2, path, nullptr).outputWritten);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(GifExportTest, AnUnreadableFrameIsAFailureNamingIt) {
    TempFolder folder;
    ASSERT_TRUE(writeTestPng(folder.file("0.png"), 2, 2, Bytes(16, 255)));
    ASSERT_TRUE(writeTestPng(folder.file("2.png"), 2, 2, Bytes(16, 128)));
    struct Row {
        std::vector<std::string> frames;
        int lostFrames;
        std::string firstLostFrame;
    };
    // The second row omits 1.png, so position 2 is lost. The result is not ok and names "frame 2".
    // The first row loses nothing.
    const Row rows[] = {
        {{folder.file("0.png"), folder.file("2.png")}, 0, ""},
        {{folder.file("0.png"), folder.file("1.png"), folder.file("2.png")}, 1, "frame 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frames.size());
        testing::internal::CaptureStdout();
        const ExportResult result = exportGif(row.frames, 2, 2, folder.file("out.gif"), nullptr);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(result.ok(), row.lostFrames == 0);
        EXPECT_EQ(result.lostFrames, row.lostFrames);
        EXPECT_EQ(result.firstLostFrame, row.firstLostFrame);
    }
}
