/*
 * Tests the engine's PNG encoding and reading, its replace-through-a-temporary writes and file
 * copying. It also tests the header-only sprite size check and FileSwap, which moves a build
 * folder's files into a project folder and can undo the move. PNG output is compared with the
 * wxWidgets writer and with libpng's own decoder, both read in the engine orientation where matrix
 * rows are the image x. The file tests check contents, permission bits and the exact entries left
 * in each folder, so every write must leave nothing behind but its target.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "engine_fixtures.h"
#include "normalmap/atomic_write.h"
#include "normalmap/file_swap.h"
#include "normalmap/file_utils.h"
#include "normalmap/image_io.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/png_writer.h"
#include "normalmap/project_paths.h"
#include "support/temp_folder.h"

using namespace NMapTools;
using enginefixtures::readPngRaw;
using enginefixtures::readText;
using enginefixtures::sameBytes;
namespace fs = std::filesystem;

namespace {

// Truncates the file and writes the bytes as given. A failed write is not reported here; the later
// reads show it.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The names are sorted so they compare equal to the expected lists, whatever order readdir returns
// them in.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const std::string& path) {
    struct stat info;
    // Keeps only the permission, setuid, setgid and sticky bits. Gives 0 when stat fails, for
    // example on a missing file.
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The toolkit writer the engine used before, as a reference for the pixels.
bool writeThroughToolkit(const std::string& path, const cv::Mat& image) {
    // The engine matrix is transposed into upright rows, then flipped so the last image row comes
    // first in memory. This is the buffer order handed to rgbaToWxImage.
    cv::Mat upright, bottomFirst;
    cv::transpose(image, upright);
    cv::flip(upright, bottomFirst, 0);
    std::unique_ptr<wxImage> picture(rgbaToWxImage(image.rows, image.cols, bottomFirst.data));
    // The colour type and bit depth are set explicitly rather than left to the toolkit's choice.
    picture->SetOption(wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_COLOUR);
    picture->SetOption(wxIMAGE_OPTION_PNG_BITDEPTH, 8);
    // Silences toolkit logging so that a failing save only returns false.
    wxLogNull noLog;
    return picture->SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG);
}

cv::Mat patterned(int rows, int cols, unsigned seed, int kind) {
    std::mt19937 random(seed);
    cv::Mat image(rows, cols, CV_8UC4);
    for (int x = 0; x < rows; ++x)
        for (int y = 0; y < cols; ++y) {
            cv::Vec4b& p = image.at<cv::Vec4b>(x, y);
            switch (kind) {
                case 0:  // opaque noise
                    // The Vec4b constructor takes bytes, so each 32-bit draw is cut to its low
                    // byte.
                    p = cv::Vec4b(random(), random(), random(), 255);
                    break;
                case 1:  // fully transparent, colour kept
                    // With alpha 0 and the colour left in place, a raw read must give the colour
                    // back unchanged.
                    p = cv::Vec4b(random(), 17, random(), 0);
                    break;
                case 2:  // every channel random
                    p = cv::Vec4b(random(), random(), random(), random());
                    break;
                default:  // smooth, like a normal map
                    p = cv::Vec4b(128 + x % 64, 128 + y % 64, 255 - (x + y) % 32, x < 3 ? 0 : 255);
            }
        }
    return image;
}

// Computes the reflected CRC-32 that PNG chunks carry, one bit at a time. The mask 0u − (crc & 1)
// is all ones when the low bit is set, so the polynomial is applied only then.
uint32_t crc32(const unsigned char* data, size_t size) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG signature and IHDR chunk for the size and nothing after it.
std::string pngHeaderOnly(uint32_t width, uint32_t height) {
    unsigned char chunk[17] = {'I', 'H', 'D', 'R'};
    for (int i = 0; i < 4; ++i) {
        // Width and height are stored big-endian; for 8192 the four bytes are 0, 0, 0x20, 0.
        chunk[4 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        chunk[8 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    // Bit depth 8 and colour type 6 (RGBA). The compression, filter and interlace bytes stay 0
    // from the initialiser.
    chunk[12] = 8;
    chunk[13] = 6;
    // The CRC covers the chunk type and its 13 data bytes, which are all 17 bytes of the array.
    const uint32_t crc = crc32(chunk, sizeof chunk);
    // The length 12 must be given because the literal contains NUL bytes: it is the 8-byte
    // signature followed by the 4-byte IHDR length 13. The whole result is 33 bytes, with no IDAT
    // or IEND chunk.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12);
    png.append(reinterpret_cast<const char*>(chunk), sizeof chunk);
    for (int i = 0; i < 4; ++i) png.push_back(static_cast<char>(crc >> (24 - 8 * i)));
    return png;
}

}  // namespace

TEST(PngWrites, DecodeToTheToolkitWritersPixels) {
    struct Case {
        const char* name;
        cv::Mat image;
    };
    const Case cases[] = {
        {"opaque", patterned(40, 30, 1, 0)},
        {"transparent", patterned(16, 16, 2, 1)},
        {"random", patterned(33, 65, 3, 2)},
        {"smooth", patterned(300, 200, 4, 3)},
        {"one pixel", patterned(1, 1, 5, 2)},
        {"one row", patterned(13, 1, 6, 2)},
        {"one column", patterned(1, 13, 7, 2)},
        {"odd", patterned(7, 3, 8, 3)},
        {"sprite", enginefixtures::randomSprite(31, 17, 9)},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        // Both files are rewritten for each case at the same two paths.
        const std::string ours = folder.file("ours.png"), theirs = folder.file("theirs.png");
        ASSERT_TRUE(saveMatAsPng(ours, c.image)) << c.name;
        ASSERT_TRUE(writeThroughToolkit(theirs, c.image)) << c.name;
        const cv::Mat decoded = readPngRaw(ours);
        // readPngRaw does not premultiply, so the transparent case must return its colour exactly.
        EXPECT_TRUE(sameBytes(decoded, c.image)) << c.name;
        EXPECT_TRUE(sameBytes(decoded, readPngRaw(theirs))) << c.name;
        // 8-bit RGBA whatever the pixels, as before.
        const std::string bytes = readText(ours);
        ASSERT_GT(bytes.size(), 26u);
        // Offset 24 is the IHDR bit depth and offset 25 the colour type: 8 signature bytes, then 4
        // for the length, 4 for the type, 4 for the width and 4 for the height.
        EXPECT_EQ(bytes[24], 8) << c.name;
        EXPECT_EQ(bytes[25], 6) << c.name;
        int w = 0, h = 0;
        EXPECT_TRUE(readPngSize(ours, w, h));
        // readPngSize reports the image width, which is the matrix row count.
        EXPECT_EQ(w, c.image.rows);
        EXPECT_EQ(h, c.image.cols);
    }
}

namespace {

// The file decoded by libpng on its own, in the engine orientation; empty when it refuses it.
cv::Mat readThroughLibpng(const std::string& path) {
    // The simplified libpng API reads from memory. PNG_FORMAT_RGBA makes it convert any stored
    // format to 8-bit RGBA.
    const std::string bytes = readText(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return cv::Mat();
    image.format = PNG_FORMAT_RGBA;
    cv::Mat upright(static_cast<int>(image.height), static_cast<int>(image.width), CV_8UC4);
    // A row stride of 0 asks libpng for tightly packed rows, which matches the freshly allocated
    // matrix.
    if (!png_image_finish_read(&image, nullptr, upright.data, 0, nullptr)) return cv::Mat();
    // Any warning counts as refusal, so a file that libpng merely tolerates still fails the test.
    if (image.warning_or_error != 0) return cv::Mat();
    cv::Mat engine;
    // Transposing back lets the result be compared with the engine-oriented input.
    cv::transpose(upright, engine);
    return engine;
}

}  // namespace

TEST(PngWrites, StripsCompressedApartJoinIntoOneStreamEveryDecoderReads) {
    // Image heights (matrix columns) of one row, a prime, one that the strip count divides and
    // ones whose last strip is shorter; widths odd and even.
    const cv::Size sizes[] = {{1, 9}, {1, 1}, {37, 3}, {64, 5}, {45, 70}, {131, 257}, {64, 96}};
    TempFolder folder;
    unsigned seed = 20;
    for (const cv::Size& size : sizes) {
        // Only kinds 2 and 3 are used: fully random data and the smooth pattern with transparent
        // columns.
        for (int kind : {2, 3}) {
            SCOPED_TRACE(testing::Message()
                         << size.width << " rows high, " << size.height << " wide, kind " << kind);
            const cv::Mat image = patterned(size.height, size.width, seed++, kind);
            const std::string path = folder.file("strips.png");
            ASSERT_TRUE(saveMatAsPng(path, image));
            EXPECT_TRUE(sameBytes(readPngRaw(path), image));
            // Decoding through libpng alone guards against the toolkit's reader accepting a stream
            // that other decoders refuse.
            EXPECT_TRUE(sameBytes(readThroughLibpng(path), image));
        }
    }
}

TEST(PngWrites, BottomFirstRowsComeOutUpright) {
    // Two rows in memory: red first, then blue; stored bottom first, blue is on top.
    const unsigned char rgba[] = {255, 0, 0, 255, 0, 0, 255, 128};
    // Width 1, height 2, starting at the second memory row with a stride of −4. Rows are read
    // upward, so the blue row becomes the image top.
    const std::string png = encodeRgbaPng(1, 2, rgba + 4, -4);
    TempFolder folder;
    ASSERT_TRUE(writeBytesReplacing(folder.file("a.png"), png));
    const cv::Mat decoded = readPngRaw(folder.file("a.png"));
    ASSERT_EQ(decoded.rows, 1);
    ASSERT_EQ(decoded.cols, 2);
    // The engine matrix is one row (x) by two columns (y). Element (0, 0) is the top pixel: blue,
    // with its alpha 128 kept raw.
    EXPECT_EQ(decoded.at<cv::Vec4b>(0, 0), cv::Vec4b(0, 0, 255, 128));
    EXPECT_EQ(decoded.at<cv::Vec4b>(0, 1), cv::Vec4b(255, 0, 0, 255));
    // A zero size or a null buffer gives an empty string instead of an encoded file.
    EXPECT_TRUE(encodeRgbaPng(0, 2, rgba, 4).empty());
    EXPECT_TRUE(encodeRgbaPng(1, 2, nullptr, 4).empty());
}

TEST(AtomicWrites, TemporaryFilesAreUniqueAndLeaveNoTrace) {
    TempFolder folder;
    const std::string path = folder.file("normal.png");
    // A user's own file of the old temporary name is nobody's business.
    writeFile(path + ".tmp", "mine");
    ASSERT_TRUE(writeBytesReplacing(path, "one"));
    // The explicit length keeps the NUL inside the data. This second write replaces the first.
    ASSERT_TRUE(writeBytesReplacing(path, std::string("t\0wo", 4)));
    EXPECT_EQ(readText(path), std::string("t\0wo", 4));
    EXPECT_EQ(readText(path + ".tmp"), "mine");
    // A producer that fails leaves the previous file and nothing else.
    EXPECT_FALSE(writeStreamReplacing(path, [](const ByteSink& sink) {
        sink("partial", 7);
        return false;
    }));
    EXPECT_FALSE(writeStreamReplacing(path, [](const ByteSink&) -> bool { throw 1; }));
    EXPECT_EQ(readText(path), std::string("t\0wo", 4));
    // Only the target and the user's file remain, so neither failure left a temporary behind.
    EXPECT_EQ(folderEntries(folder.path()),
              (std::vector<std::string>{"normal.png", "normal.png.tmp"}));
    // A missing parent folder and a path that names a folder both fail.
    EXPECT_FALSE(writeBytesReplacing(folder.file("missing/a.png"), "x"));
    EXPECT_FALSE(writeBytesReplacing(folder.path() + "/", "x"));
}

TEST(AtomicWrites, KeepTheOldModeOrTakeTheUmasks) {
    TempFolder folder;
    // umask returns the old mask so it can be put back. With 027, a new file's 0666 becomes 0640.
    const mode_t previous = umask(027);
    const std::string fresh = folder.file("fresh.data");
    const std::string kept = folder.file("kept.data");
    writeFile(kept, "old");
    chmod(kept.c_str(), 0604);
    EXPECT_TRUE(writeBytesReplacing(fresh, "new"));
    EXPECT_TRUE(writeBytesReplacing(kept, "new"));
    EXPECT_TRUE(saveMatAsPng(folder.file("image.png"), patterned(2, 2, 1, 0)));
    // The mask is restored before the checks, so a failed expectation cannot leave the process
    // with it.
    umask(previous);
    EXPECT_EQ(modeOf(fresh), 0640u);
    // The existing file keeps 0604, even though the umask would have removed the others' read bit.
    EXPECT_EQ(modeOf(kept), 0604u);
    // saveMatAsPng gets the umask mode too, the same as a fresh writeBytesReplacing.
    EXPECT_EQ(modeOf(folder.file("image.png")), 0640u);
    EXPECT_EQ(readText(kept), "new");
}

TEST(AtomicWrites, AReplacementIsWritableUntilItTakesTheEarlierMode) {
    struct Row {
        const char* name;
        bool earlier;
        mode_t earlierMode;
        mode_t placedMode;
    };
    const Row rows[] = {
        {"read-only earlier file", true, 0444, 0444},
        {"earlier file of the group", true, 0640, 0640},
        {"new file", false, 0, 0640},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string path = folder.file("out.mp4");
        if (row.earlier) {
            writeFile(path, "earlier");
            chmod(path.c_str(), row.earlierMode);
        }
        const mode_t previous = umask(027);
        ReplacementFile replacement(path);
        ASSERT_TRUE(replacement.isOpen());
        // The writers open the temporary again by its name, which its owner may always do.
        EXPECT_EQ(modeOf(replacement.temporaryPath()) & 0700, 0600u);
        writeFile(replacement.temporaryPath(), "complete");
        EXPECT_TRUE(replacement.putInPlace());
        umask(previous);
        // After putInPlace, the file has the earlier file's mode, or the umask mode 0640 when it
        // is new.
        EXPECT_EQ(modeOf(path), row.placedMode);
        EXPECT_EQ(readText(path), "complete");
        // The temporary is gone once it has been moved into place.
        EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"out.mp4"});
    }
}

TEST(FileCopy, CopiesExactlyOrReportsAndKeepsTheTarget) {
    TempFolder folder;
    // 3 MiB of seeded random bytes, NULs included, so a large copy must be byte-exact.
    std::string big(3 << 20, '\0');
    std::mt19937 random(3);
    for (char& c : big) c = static_cast<char>(random());
    const std::string source = folder.file("source.bin"), target = folder.file("target.bin");
    writeFile(source, big);
    writeFile(target, "previous");
    EXPECT_TRUE(fileCopy(source, target));
    EXPECT_EQ(readText(target), big);
    // Copying a file onto itself is reported as success.
    EXPECT_TRUE(fileCopy(target, target));

    writeFile(target, "previous");
    // A missing source and a folder used as the source both fail, and the target keeps its earlier
    // bytes.
    for (const std::string& bad : {folder.file("absent.bin"), folder.path()}) {
        EXPECT_FALSE(fileCopy(bad, target)) << bad;
        EXPECT_EQ(readText(target), "previous") << bad;
    }
    EXPECT_FALSE(fileCopy(source, folder.file("missing/target.bin")));
    // The failed copies left no temporary or partial file beside the two originals.
    EXPECT_EQ(folderEntries(folder.path()), (std::vector<std::string>{"source.bin", "target.bin"}));
}

TEST(SpriteSize, ReadFromTheHeaderAlone) {
    struct Case {
        const char* name;
        std::string bytes;
        bool png;
        int width, height;
        SpriteSizeCheck check;
    };
    // This is a header alone, with no pixel data, so the sizes can come only from IHDR.
    const std::string header = pngHeaderOnly(20000, 20000);
    std::string badLength = header;
    // Byte 11 is the low byte of the IHDR length. Writing 14 instead of 13 makes that length wrong
    // and leaves every other byte as it was.
    badLength[11] = 14;
    // 8192 fits in either direction, and 8193 is too large. A zero width, a width of 2^31, a file
    // cut to 23 bytes (inside the height field), a wrong chunk length, a foreign prefix and an
    // empty file are all expected to be rejected as not PNG, with both sizes set to 0.
    const Case cases[] = {
        {"huge header only", header, true, 20000, 20000, SpriteSizeCheck::tooLarge},
        {"widest", pngHeaderOnly(8192, 1), true, 8192, 1, SpriteSizeCheck::fits},
        {"too wide", pngHeaderOnly(8193, 1), true, 8193, 1, SpriteSizeCheck::tooLarge},
        {"too high", pngHeaderOnly(1, 8193), true, 1, 8193, SpriteSizeCheck::tooLarge},
        {"zero width", pngHeaderOnly(0, 5), false, 0, 0, SpriteSizeCheck::notPng},
        {"beyond int", pngHeaderOnly(0x80000000u, 5), false, 0, 0, SpriteSizeCheck::notPng},
        {"truncated", header.substr(0, 23), false, 0, 0, SpriteSizeCheck::notPng},
        {"other chunk length", badLength, false, 0, 0, SpriteSizeCheck::notPng},
        {"not a png", "GIF89a" + header, false, 0, 0, SpriteSizeCheck::notPng},
        {"empty", "", false, 0, 0, SpriteSizeCheck::notPng},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string path = folder.file("sprite.png");
        writeFile(path, c.bytes);
        // Starting at −1 shows that readPngSize writes 0 to both sizes on failure.
        int w = -1, h = -1;
        EXPECT_EQ(readPngSize(path, w, h), c.png) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
        EXPECT_EQ(checkSpriteSize(path), c.check) << c.name;
    }
    int w = -1, h = -1;
    EXPECT_FALSE(readPngSize(folder.file("absent.png"), w, h));
    // A folder passed in place of a file also counts as not PNG.
    EXPECT_EQ(checkSpriteSize(folder.path()), SpriteSizeCheck::notPng);
}

TEST(SpriteSize, ALargeSpriteMakesNoProjectAndOpensNone) {
    TempFolder folder;
    // Real pixels: the widest sprite loads, one more column is refused before decoding.
    const std::string widest = folder.file("widest.png"), wider = folder.file("wider.png");
    // A matrix of 8192 rows is an image 8192 pixels wide.
    ASSERT_TRUE(saveMatAsPng(widest, cv::Mat(8192, 1, CV_8UC4, cv::Scalar(9, 8, 7, 255))));
    ASSERT_TRUE(saveMatAsPng(wider, cv::Mat(8193, 1, CV_8UC4, cv::Scalar(9, 8, 7, 255))));
    EXPECT_EQ(checkSpriteSize(widest), SpriteSizeCheck::fits);
    EXPECT_EQ(checkSpriteSize(wider), SpriteSizeCheck::tooLarge);

    const std::string huge = folder.file("huge.png");
    writeFile(huge, pngHeaderOnly(20000, 20000));
    // Neither the header-only 20000 × 20000 file nor the 8193-wide image makes a project, and no
    // texture file is written.
    for (const std::string& sprite : {huge, wider}) {
        nmapManager engine;
        const std::string project = folder.file("project");
        EXPECT_FALSE(engine.createProject(project, sprite)) << sprite;
        EXPECT_FALSE(fileExists(texturePngPath(project))) << sprite;
    }

    // A project whose texture is replaced by a huge one no longer opens.
    nmapManager maker;
    const std::string project = folder.file("made");
    const cv::Mat sprite = enginefixtures::randomSprite(6, 5, 4);
    const std::string small = folder.file("small.png");
    ASSERT_TRUE(saveMatAsPng(small, sprite));
    maker.textureMap = sprite;
    maker.depthMap = cv::Mat::zeros(6, 5, CV_32FC1);
    maker.depthLayers = {cv::Mat::zeros(6, 5, CV_32FC1)};
    ASSERT_TRUE(maker.createProject(project, small));
    ASSERT_TRUE(maker.saveDepthData(project));
    ASSERT_TRUE(maker.saveLayersData(project));
    nmapManager opened;
    ASSERT_TRUE(opened.loadProjectFiles(project));
    // fileCopy puts the huge header in place of the texture. The refused load must leave
    // textureMap empty.
    ASSERT_TRUE(fileCopy(huge, texturePngPath(project)));
    nmapManager refused;
    EXPECT_FALSE(refused.loadProjectFiles(project));
    EXPECT_TRUE(refused.textureMap.empty());
}

TEST(PngReads, PremultiplyEveryColourByEveryAlphaAsBefore) {
    // Pixel (c, a) holds colour c at alpha a: all 65536 pairs.
    cv::Mat image(256, 256, CV_8UC4);
    for (int c = 0; c < 256; ++c)
        for (int a = 0; a < 256; ++a) image.at<cv::Vec4b>(c, a) = cv::Vec4b(c, 255 - c, c, a);
    TempFolder folder;
    ASSERT_TRUE(saveMatAsPng(folder.file("all.png"), image));
    int w = 0, h = 0;
    unsigned char* rgba = loadWinImage(folder.file("all.png"), w, h);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(w, 256);
    ASSERT_EQ(h, 256);
    int wrong = 0;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            // Matrix row c is the image x and column a is the image y. The loaded buffer is stored
            // in rows of y, so it is indexed by a · 256 + c.
            const unsigned char* p = rgba + (a * 256 + c) * 4;
            const auto times = [a](int v) {
                // This is the premultiplication expected: the float product truncated to a byte.
                // Alpha 255 keeps the colour, and alpha 0 gives 0.
                return static_cast<unsigned char>(static_cast<float>(v) * (a / 255.0f));
            };
            // Mismatches are counted, giving one failure line instead of up to 65536.
            wrong += p[0] != times(c) || p[1] != times(255 - c) || p[3] != a;
        }
    // The buffer from loadWinImage is released here with std::free.
    std::free(rgba);
    EXPECT_EQ(wrong, 0);
}

// Every entry under the folder by its relative path: a file's bytes, a link's target, "/" for a
// folder.
std::map<std::string, std::string> tree(const std::string& folder) {
    // Errors end the walk quietly, so a missing folder gives an empty map.
    std::map<std::string, std::string> entries;
    std::error_code error;
    // recursive_directory_iterator does not follow links by default, so a link pointing outside is
    // recorded but not entered.
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = fs::relative(entry->path(), folder).u8string();
        // The link test comes first because is_directory follows the link.
        if (entry->is_symlink())
            entries[name] = "-> " + fs::read_symlink(entry->path()).u8string();
        else if (entry->is_directory())
            entries[name] = "/";
        else
            entries[name] = readText(entry->path().u8string());
    }
    return entries;
}

TEST(FileSwaps, TakeBackEveryMoveOrKeepTheNewFiles) {
    TempFolder parent;
    writeFile(parent.file("outside.txt"), "the link's file");
    // commit keeps the new files, restore leaves the scope without committing, and moveBackFails
    // makes a move fail during restore.
    enum class Ending { commit, restore, moveBackFails };
    struct Case {
        const char* name;
        std::string target;
        bool targetExists;
        Ending ending;
        std::vector<std::string> displaced;
        FileSwap::Result result = FileSwap::Result::moved;
        std::vector<std::string> inTheWay = {};
    };
    // Every case displaces stale.data, a link to ../outside.txt. absent.data names a file that
    // does not exist, and moveIn is still expected to report moved.
    const Case kCases[] = {
        {"committed", "project", true, Ending::commit, {"stale.data", "absent.data"}},
        {"taken back", "project", true, Ending::restore, {"stale.data", "absent.data"}},
        {"taken back from a new folder", "new_project", false, Ending::restore, {"stale.data"}},
        // Every name the swap makes fits beside the longest one.
        {"a 249-byte name", std::string(249, 'p'), true, Ending::commit, {"stale.data"}},
        {"a folder in the way",
         "project",
         true,
         Ending::restore,
         {"stale.data"},
         FileSwap::Result::movedBack,
         {"c.png"}},
        {"a move back fails", "project", true, Ending::moveBackFails, {"stale.data"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string target = parent.file(c.target);
        if (c.targetExists) {
            std::error_code error;
            fs::create_directory(target, error);
            // A file system that refuses a 249-byte name skips that case instead of failing it.
            if (error == std::errc::filename_too_long) {
                std::cout << "Skipped \"" << c.name << "\": the file system refuses the name\n";
                continue;
            }
            ASSERT_FALSE(error) << error.message();
            for (const char* name : {"b.png", "mine.txt"})
                writeFile(target + "/" + name, std::string("old ") + name);
            // The link's target lies outside the project, so outside.txt must stay unchanged in
            // every case.
            fs::create_symlink("../outside.txt", target + "/stale.data");
            if (!c.inTheWay.empty()) {
                // A folder with a new file's name blocks that file: inTheWay reports c.png, and
                // moveIn ends with movedBack.
                fs::create_directory(target + "/c.png");
                writeFile(target + "/c.png/keep.txt", "kept");
            }
        }
        const auto before = tree(target);
        const std::vector<std::string> parentBefore = folderEntries(parent.path());
        std::string kept;
        {
            FileSwap swap(target);
            // Only names that exist in the target as folders count as in the way. Existing files
            // such as b.png and the link stale.data do not.
            EXPECT_EQ(swap.inTheWay({"a.data", "b.png", "c.png", "stale.data"}), c.inTheWay);
            const std::string building = swap.makeBuildFolder();
            ASSERT_FALSE(building.empty());
            // The build folder is made inside the target itself.
            EXPECT_EQ(fs::path(building).parent_path(), fs::path(target));
            EXPECT_TRUE(isSwapFolder(building));
            for (const char* name : {"a.data", "b.png", "c.png"})
                writeFile(building + "/" + name, "new");
            ASSERT_EQ(swap.moveIn(c.displaced), c.result);
            if (c.ending == Ending::commit) swap.commit();
            if (c.ending == Ending::moveBackFails) {
                // With failFileMoves(1) set, restore must report false. It is set back to 0 before
                // the next case.
                failFileMoves(1);
                EXPECT_FALSE(swap.restore());
                failFileMoves(0);
                // keptAside names the folder that still holds the displaced files.
                kept = swap.keptAside();
            }
        }
        EXPECT_EQ(readText(parent.file("outside.txt")), "the link's file");
        if (c.ending == Ending::commit) {
            // After commit, the new files and the untouched mine.txt remain. The displaced link
            // and the build folder are gone.
            EXPECT_EQ(tree(target),
                      (std::map<std::string, std::string>{{"a.data", "new"},
                                                          {"b.png", "new"},
                                                          {"c.png", "new"},
                                                          {"mine.txt", "old mine.txt"}}));
            EXPECT_EQ(folderEntries(parent.path()), parentBefore);
        } else if (c.ending == Ending::moveBackFails) {
            ASSERT_FALSE(kept.empty());
            EXPECT_EQ(fs::path(kept).parent_path(), fs::path(target));
            EXPECT_TRUE(isSwapFolder(kept));
            const auto keptFiles = tree(kept);
            EXPECT_EQ(keptFiles.at("b.png"), "old b.png");
            // The link is kept as a link, not replaced by its target's text.
            EXPECT_EQ(keptFiles.at("stale.data"), "-> ../outside.txt");
            EXPECT_EQ(readText(target + "/b.png"), "new");
        } else {
            // Undoing the swap restores every entry, the link included. For the new folder both
            // maps are empty and the parent's entries match, so the created folder must be gone.
            EXPECT_EQ(tree(target), before);
            EXPECT_EQ(folderEntries(parent.path()), parentBefore);
        }
        // The target is cleared so the next case starts without it.
        fs::remove_all(target);
    }
}

TEST(FileSwaps, ACommitRemovesOnlyTheBuildFoldersLeftBehind) {
    TempFolder target;
    // Two folders as if left over from an earlier run, one of each kind.
    const std::string leftBuild = makeSwapFolder(target.path(), SwapFolder::build);
    const std::string leftAside = makeSwapFolder(target.path(), SwapFolder::aside);
    ASSERT_FALSE(leftBuild.empty());
    ASSERT_FALSE(leftAside.empty());
    writeFile(leftBuild + "/normal.png", "new");
    writeFile(leftAside + "/normal.png", "the artist's");
    // Named like the program's own, but not marked as such.
    const std::string unmarked = target.file(fs::path(leftBuild).filename().u8string() + "x");
    fs::create_directory(unmarked);
    writeFile(unmarked + "/notes.txt", "notes");
    EXPECT_TRUE(isSwapFolder(leftAside));
    EXPECT_FALSE(isSwapFolder(unmarked));
    {
        FileSwap swap(target.path());
        const std::string building = swap.makeBuildFolder();
        ASSERT_FALSE(building.empty());
        writeFile(building + "/normal.png", "newer");
        ASSERT_EQ(swap.moveIn({}), FileSwap::Result::moved);
        swap.commit();
    }
    // The commit removes the leftover build folder. It keeps the aside folder, with the artist's
    // file, and the unmarked folder.
    EXPECT_FALSE(fs::exists(leftBuild));
    EXPECT_EQ(readText(leftAside + "/normal.png"), "the artist's");
    EXPECT_EQ(readText(unmarked + "/notes.txt"), "notes");
    EXPECT_EQ(readText(target.file("normal.png")), "newer");
    // The three entries are normal.png, the aside folder and the unmarked folder, so the new build
    // folder is gone too.
    EXPECT_EQ(folderEntries(target.path()).size(), 3u);
}
