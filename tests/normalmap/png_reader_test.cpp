/*
 * Checks the program's PNG readers against a reference decode built on wxImage. A hand-made
 * encoder writes test files whose row filters, channel count, deflate window, IDAT split and
 * ancillary chunks are chosen per case, and damaged variants are made by patching bytes and then
 * recomputing CRCs so only the intended fault remains. For each file, expectSameAsToolkit requires
 * loadWinImage to match the toolkit's premultiplied result, while the fast readers must either
 * match the toolkit or both refuse. A last test round-trips encodeRgbaPng output through
 * readPngStraight byte for byte.
 */
#include "normalmap/png_reader.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <random>
#include <string>
#include <vector>

#include "normalmap/image_io.h"
#include "normalmap/png_writer.h"
#include "support/temp_folder.h"

namespace {

using Pixels = std::unique_ptr<unsigned char, decltype(&std::free)>;

// Owns a buffer released with std::free, laid out as RGBA with 4 bytes per pixel, so it can adopt
// the pointers the readers return.
struct Decoded {
    Pixels pixels{nullptr, &std::free};
    int width = 0;
    int height = 0;
};

// Two empty results are equal and one empty result never equals a full one; otherwise
// width*height*4 bytes are compared, for example 84 bytes for 7x3.
bool operator==(const Decoded& a, const Decoded& b) {
    if (!a.pixels || !b.pixels) return !a.pixels && !b.pixels;
    return a.width == b.width && a.height == b.height &&
           std::memcmp(a.pixels.get(), b.pixels.get(),
                       static_cast<size_t>(a.width) * a.height * 4) == 0;
}

// The readers as they were, on the toolkit alone: mode premultiplied as loadWinImage did,
// otherwise straight as the editor read a normal map.
Decoded toolkitRead(const std::string& path, bool premultiplied) {
    Decoded result;
    // Keeps the toolkit from logging while damaged files are loaded.
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG) || !image.IsOk())
        return result;
    if (premultiplied && !image.HasAlpha()) image.InitAlpha();
    const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
    // Zeroed RGBA buffer owned by result, so it is freed the same way as the readers' buffers.
    result.pixels.reset(static_cast<unsigned char*>(std::calloc(count, 4)));
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (size_t i = 0; i < count; ++i) {
        // A missing alpha channel counts as fully opaque.
        const unsigned a = alpha ? alpha[i] : 255;
        // Premultiplying scales in float and truncates, for example 200 at alpha 128 gives
        // 200*0.502=100.4, stored as 100.
        for (int c = 0; c < 3; ++c)
            result.pixels.get()[4 * i + c] =
                premultiplied
                    ? static_cast<unsigned char>(static_cast<float>(rgb[3 * i + c]) * (a / 255.0f))
                    : rgb[3 * i + c];
        result.pixels.get()[4 * i + 3] = static_cast<unsigned char>(a);
    }
    result.width = image.GetWidth();
    result.height = image.GetHeight();
    return result;
}

// Adopts the pointer; when it is null the result compares as empty whatever the width and height
// say.
Decoded take(unsigned char* pixels, int width, int height) {
    Decoded result;
    result.pixels.reset(pixels);
    result.width = width;
    result.height = height;
    return result;
}

Decoded loadPremultiplied(const std::string& path) {
    int w = 0, h = 0;
    unsigned char* pixels = loadWinImage(path, w, h);
    return take(pixels, w, h);
}

Decoded fastStraight(const std::string& path) {
    int w = 0, h = 0;
    unsigned char* pixels = readPngStraight(path, w, h);
    return take(pixels, w, h);
}

// Reports only whether the file was accepted; the buffer is freed when pixels goes out of scope.
bool fastPremultipliedAccepts(const std::string& path) {
    int w = 0, h = 0;
    Pixels pixels(readPngPremultiplied(path, w, h, loadWinImageProducts()), &std::free);
    return pixels != nullptr;
}

// Most significant byte first, as PNG requires, so 300 becomes 00 00 01 2C.
void appendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// Chunk layout is length, type, data, then a CRC taken over type plus data but not the length.
void appendChunk(std::string& out, const char* type, const std::string& data) {
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    appendBigEndian(out, static_cast<uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// How a test file is encoded: rows filtered by filterOf(y), the stream deflated with the
// given window and cut into IDAT chunks of partSize bytes, text chunks around the data.
struct Encoding {
    // 3 writes colour type RGB and 4 writes RGBA; by default the row filter cycles 0 to 4 down the
    // image and 1 << 20 normally leaves a single IDAT.
    int channels = 4;
    std::function<int(int)> filterOf = [](int y) { return y % 5; };
    int windowBits = 15;
    size_t partSize = 1 << 20;
    bool textChunks = false;
};

// Compresses in one Z_FINISH call at level 9; the output buffer is sized by deflateBound, so the
// whole stream fits, and windowBits 9 limits back references to 512 bytes.
std::string deflateStream(const std::string& data, int windowBits) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Paeth predictor with a as left, b as above and c as upper-left; pa, pb and pc are the distances
// of a, b and c from a+b-c, and ties prefer a, then b. For a=10, b=20, c=15: pa=5, pb=5, pc=15, so
// a is chosen.
int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A PNG of width x height pixels of `channels` bytes taken from pixel(x, y).
std::string encodePng(int width, int height, const Encoding& how,
                      const std::function<cv::Vec4b(int, int)>& pixel) {
    const int bpp = how.channels;
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    // previous starts as zeros, which stand in as the row above the first row.
    std::vector<unsigned char> previous(rowBytes, 0), current(rowBytes);
    std::string filtered;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const cv::Vec4b p = pixel(x, y);
            for (int c = 0; c < bpp; ++c) current[x * bpp + c] = p[c];
        }
        const int filter = how.filterOf(y);
        filtered.push_back(static_cast<char>(filter));
        for (size_t i = 0; i < rowBytes; ++i) {
            // Bytes of the first pixel have no left neighbour, so a and c are 0 there.
            const int a = i >= static_cast<size_t>(bpp) ? current[i - bpp] : 0;
            const int b = previous[i];
            const int c = i >= static_cast<size_t>(bpp) ? previous[i - bpp] : 0;
            // Indexed by filter type: 0 none, 1 sub, 2 up, 3 average, 4 Paeth.
            const int predicted[] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
            // The difference wraps modulo 256 through the char cast, as the PNG filters define.
            filtered.push_back(static_cast<char>(current[i] - predicted[filter]));
        }
        // After the swap, current holds stale bytes, but the next row overwrites all of them.
        previous.swap(current);
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, static_cast<uint32_t>(width));
    appendBigEndian(header, static_cast<uint32_t>(height));
    // Bit depth 8, colour type 6 for RGBA or 2 for RGB, then compression, filter and interlace all
    // 0.
    header += std::string{8, static_cast<char>(bpp == 4 ? 6 : 2), 0, 0, 0};
    appendChunk(png, "IHDR", header);
    // Ancillary chunks before the data; sBIT carries one byte per channel.
    if (how.textChunks) {
        appendChunk(png, "tEXt", std::string("Software\0test", 13));
        appendChunk(png, "pHYs", std::string("\0\0\x0b\x13\0\0\x0b\x13\x01", 9));
        appendChunk(png, "gAMA", std::string("\0\0\xb1\x8f", 4));
        appendChunk(png, "sBIT", std::string(bpp, '\x05'));
        appendChunk(png, "bKGD", std::string("\0\x01\0\x02\0\x03", 6));
    }
    const std::string stream = deflateStream(filtered, how.windowBits);
    // A small partSize such as 7 cuts the stream into many tiny IDAT chunks.
    for (size_t at = 0; at < stream.size(); at += how.partSize)
        appendChunk(png, "IDAT", stream.substr(at, how.partSize));
    if (how.textChunks) appendChunk(png, "tEXt", std::string("Comment\0after", 13));
    appendChunk(png, "IEND", "");
    return png;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Pixel patterns by their alpha: opaque, only 0 and 255, every value, and smooth like a map.
cv::Vec4b patternPixel(int kind, int x, int y) {
    // Hashes the coordinates; the Vec4b channels take the low byte of each shifted h.
    const uint32_t n = static_cast<uint32_t>(x * 2654435761u) ^ static_cast<uint32_t>(y * 40503u);
    const uint32_t h = (n ^ (n >> 13)) * 0x5bd1e995u;
    switch (kind) {
        case 0:
            return cv::Vec4b(h, h >> 8, h >> 16, 255);
        case 1:
            return cv::Vec4b(h, h >> 8, h >> 16, (h >> 24) & 1 ? 255 : 0);
        case 2:
            return cv::Vec4b(h, h >> 8, h >> 16, h >> 24);
        default:
            // Map-like pattern: smooth gradients with the first two columns transparent.
            return cv::Vec4b(128 + x % 64, 128 + y % 64, 255 - (x + y) % 32, x < 2 ? 0 : 255);
    }
}

// When fastExpected is false, both fast readers must refuse: fastStraight has to come back empty
// to equal Decoded().
void expectSameAsToolkit(const std::string& path, bool fastExpected) {
    SCOPED_TRACE(path);
    EXPECT_EQ(fastPremultipliedAccepts(path), fastExpected);
    EXPECT_TRUE(loadPremultiplied(path) == toolkitRead(path, true));
    EXPECT_TRUE(fastStraight(path) == (fastExpected ? toolkitRead(path, false) : Decoded()));
}

// 5 sizes x 2 channel counts x 4 patterns x 6 filter settings make 240 files; filter -1 keeps the
// default per-row cycle.
TEST(PngReader, GivesTheToolkitsPixelsForEveryFilterAndAlpha) {
    TempFolder folder;
    const int sizes[][2] = {{1, 1}, {7, 3}, {3, 7}, {33, 17}, {64, 64}};
    int file = 0;
    for (const auto& size : sizes)
        for (int channels : {3, 4})
            for (int kind = 0; kind < 4; ++kind)
                for (int filter = -1; filter < 5; ++filter) {
                    Encoding how;
                    how.channels = channels;
                    if (filter >= 0) how.filterOf = [filter](int) { return filter; };
                    // Sub-filtered files are also split into 7-byte IDATs, and up-filtered files
                    // also get the ancillary chunks.
                    how.partSize = filter == 1 ? 7 : 1 << 20;
                    how.textChunks = filter == 2;
                    const std::string path = folder.file(std::to_string(file++) + ".png");
                    writeFile(path, encodePng(size[0], size[1], how, [kind](int x, int y) {
                                  return patternPixel(kind, x, y);
                              }));
                    expectSameAsToolkit(path, true);
                }
}

TEST(PngReader, GivesTheToolkitsPixelsForTheProgramsFilesAndOthers) {
    TempFolder folder;
    cv::Mat map(40, 24, CV_8UC4);
    // x walks rows and y columns, so the pattern kind changes from row to row.
    for (int x = 0; x < map.rows; ++x)
        for (int y = 0; y < map.cols; ++y) map.at<cv::Vec4b>(x, y) = patternPixel(x % 4, x, y);
    ASSERT_TRUE(NMapTools::saveMatAsPng(folder.file("ours.png"), map));
    expectSameAsToolkit(folder.file("ours.png"), true);
    for (const char* name : {"texture", "normal", "specular", "depth"})
        expectSameAsToolkit(std::string(VELLUMA_LEGACY_PROJECT) + "/" + name + ".png", false);
    // Every file in the image folder is checked only against the premultiplied toolkit result.
    for (const auto& entry : std::filesystem::directory_iterator(VELLUMA_IMAGES)) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_TRUE(loadPremultiplied(entry.path()) == toolkitRead(entry.path(), true));
    }
    // Written by the toolkit, then as grey, and with a small deflate window:
    // whatever the fast reader leaves, the toolkit reads.
    const std::string toolkitFile = folder.file("toolkit.png");
    {
        wxLogNull quiet;
        wxImage image(std::string(VELLUMA_LEGACY_PROJECT) + "/texture.png", wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(image.SaveFile(toolkitFile, wxBITMAP_TYPE_PNG));
        // A grey PNG is expected to be left to the toolkit by the fast readers.
        image.SetOption(wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_GREY);
        ASSERT_TRUE(image.SaveFile(folder.file("grey.png"), wxBITMAP_TYPE_PNG));
    }
    EXPECT_TRUE(loadPremultiplied(toolkitFile) == toolkitRead(toolkitFile, true));
    expectSameAsToolkit(folder.file("grey.png"), false);
    Encoding smallWindow;
    smallWindow.windowBits = 9;
    writeFile(folder.file("window.png"),
              encodePng(300, 40, smallWindow, [](int x, int y) { return patternPixel(2, x, y); }));
    expectSameAsToolkit(folder.file("window.png"), false);
}

// refused records whether the toolkit itself rejects the damaged file.
struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
    bool refused;
};

// Reads a big-endian 32-bit value at byte offset at.
uint32_t lengthAt(const std::string& png, size_t at) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<unsigned char>(png[at + i]);
    return length;
}

// Where the index-th chunk of the type starts; index -1 is the last one.
size_t chunkAt(const std::string& png, const char* type, int index = 0) {
    size_t found = std::string::npos;
    for (size_t at = 8; at + 8 <= png.size(); at += 12 + lengthAt(png, at))
        if (png.compare(at + 4, 4, type) == 0) {
            found = at;
            if (index-- == 0) break;
        }
    return found;
}

// Recomputes the CRC over type and data, so only the deliberate change in the data remains wrong.
void fixCrc(std::string& png, size_t chunk) {
    const uint32_t length = lengthAt(png, chunk);
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(png.data() + chunk + 4), length + 4));
    for (int i = 0; i < 4; ++i)
        png[chunk + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
}

// IHDR data starts at byte 16: the 8-byte signature, then 4 bytes of length and 4 of type. Offsets
// 0, 4 and 12 are width, height and interlace; the value is written big-endian over the given
// number of bytes.
void setHeader(std::string& png, size_t offset, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        png[16 + offset + i] = static_cast<char>(value >> (8 * (bytes - 1 - i)));
    fixCrc(png, 8);
}

TEST(PngReader, DamagedFilesAreRefusedAsTheToolkitRefusesThem) {
    Encoding how;
    how.textChunks = true;
    how.partSize = 200;
    // The 32x32 RGBA noise image carries the ancillary chunks, and its stream is split into
    // 200-byte IDATs.
    const std::string good =
        encodePng(32, 32, how, [](int x, int y) { return patternPixel(2, x, y); });
    const Damage damages[] = {
        {"file cut inside IDAT", [](std::string& p) { p.resize(chunkAt(p, "IDAT", 1) + 50); },
         true},
        {"stream cut short",
         [](std::string& p) {
             // Drops everything from the second IDAT up to the trailing tEXt, so the chunks stay
             // intact but the zlib stream ends early.
             const size_t last = chunkAt(p, "IDAT", 1);
             p = p.substr(0, last) + p.substr(chunkAt(p, "tEXt", 1));
         },
         true},
        {"no IEND", [](std::string& p) { p.resize(p.size() - 12); }, true},
        {"bad IDAT CRC", [](std::string& p) { p[chunkAt(p, "IDAT") + 8 + 200] ^= 1; }, true},
        {"bad IEND CRC", [](std::string& p) { p[p.size() - 1] ^= 1; }, true},
        {"bad ancillary CRC", [](std::string& p) { p[chunkAt(p, "tEXt") + 10] ^= 1; }, false},
        {"bad Adler-32",
         [](std::string& p) {
             // The last data byte of the final IDAT belongs to the zlib stream's Adler-32 trailer,
             // and the chunk CRC is redone so only the checksum is wrong.
             const size_t last = chunkAt(p, "IDAT", -1);
             p[last + 8 + lengthAt(p, last) - 1] ^= 1;
             fixCrc(p, last);
         },
         true},
        {"interlace flag 1", [](std::string& p) { setHeader(p, 12, 1, 1); }, true},
        {"interlace flag 2", [](std::string& p) { setHeader(p, 12, 2, 1); }, true},
        {"bad signature", [](std::string& p) { p[1] = 'Q'; }, true},
        {"zero width", [](std::string& p) { setHeader(p, 0, 0, 4); }, true},
        {"zero height", [](std::string& p) { setHeader(p, 4, 0, 4); }, true},
        {"huge width", [](std::string& p) { setHeader(p, 0, 0x7fffffffu, 4); }, true},
        {"width above 2^31", [](std::string& p) { setHeader(p, 0, 0x80000000u, 4); }, true},
        {"huge height", [](std::string& p) { setHeader(p, 4, 1u << 30, 4); }, true},
    };
    TempFolder folder;
    writeFile(folder.file("good.png"), good);
    ASSERT_TRUE(fastPremultipliedAccepts(folder.file("good.png")));
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        std::string png = good;
        damage.apply(png);
        const std::string path = folder.file("damaged.png");
        writeFile(path, png);
        const Decoded toolkit = toolkitRead(path, true);
        // Every damage is refused by both fast readers, even where the toolkit accepts the file.
        EXPECT_FALSE(fastPremultipliedAccepts(path));
        EXPECT_EQ(fastStraight(path).pixels, nullptr);
        EXPECT_EQ(toolkit.pixels == nullptr, damage.refused);
        // The premultiplied loader matches the toolkit either way, including the empty result for
        // refused files.
        EXPECT_TRUE(loadPremultiplied(path) == toolkit);
    }
}

TEST(PngReader, ReadsBackWhatTheWriterWritesForNoiseAndFlatImages) {
    const int sizes[][2] = {{1, 1}, {1, 32}, {64, 64}, {600, 600}, {1024, 1024}, {1534, 1030}};
    TempFolder folder;
    // A fixed seed keeps the noise images the same from run to run.
    std::mt19937 random(28);
    for (const auto& size : sizes)
        for (bool noise : {true, false}) {
            const int width = size[0], height = size[1];
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) +
                         (noise ? " noise" : " flat"));
            // Flat images are filled with the single byte value 93.
            std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 93);
            if (noise)
                for (unsigned char& byte : rgba) byte = static_cast<unsigned char>(random());
            const std::string png =
                NMapTools::encodeRgbaPng(width, height, rgba.data(), ptrdiff_t{width} * 4);
            ASSERT_FALSE(png.empty());
            const std::string path = folder.file("round.png");
            writeFile(path, png);
            const Decoded read = fastStraight(path);
            ASSERT_NE(read.pixels, nullptr);
            ASSERT_EQ(read.width, width);
            ASSERT_EQ(read.height, height);
            // Exact equality: straight reading leaves colour and alpha unchanged.
            EXPECT_EQ(std::memcmp(read.pixels.get(), rgba.data(), rgba.size()), 0);
        }
}

}  // namespace
