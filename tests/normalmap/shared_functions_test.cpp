/*
 * Tests the shared image, resource, debug, file and string helpers. Images are written as PNG
 * through wxImage and read back with loadWinImage into a buffer that Pixels releases with
 * std::free. Where a helper reports through stdout, the output is captured and compared exactly,
 * and a debug sink is installed to catch debugPrint.
 */
#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "normalmap/debug_print.h"
#include "normalmap/file_utils.h"
#include "normalmap/image_io.h"
#include "normalmap/resource_text.h"
#include "normalmap/string_utils.h"
#include "platform/debug_output.h"
#include "support/temp_folder.h"

namespace {

// Holds a loaded buffer of width x height pixels, four bytes each, rows stored one after another.
struct Pixels {
    unsigned char* data = nullptr;
    int width = -1;
    int height = -1;
    ~Pixels() { std::free(data); }
    std::vector<int> at(int x, int y) const {
        // The offset is (y * width + x) * 4; for example pixel (1, 0) of a 2-wide image starts at
        // byte 4.
        const unsigned char* p = data + (static_cast<size_t>(y) * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

void savePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba,
             bool withAlpha) {
    wxImage image(w, h);
    // Without InitAlpha the saved PNG has no alpha channel and each pixel's fourth byte is
    // ignored.
    if (withAlpha) image.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rgba[(y * w + x) * 4];
            image.SetRGB(x, y, p[0], p[1], p[2]);
            if (withAlpha) image.SetAlpha(x, y, p[3]);
        }
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG));
}

}  // namespace

TEST(LoadWinImage, PremultipliesByTruncation) {
    TempFolder folder;
    // Premultiplying gives 200 * 127 / 255 = 99.6, which must drop to 99; alpha 0 zeroes the
    // second pixel's colour.
    savePng(folder.file("a.png"), 2, 1, {200, 200, 200, 127, 50, 60, 70, 0}, true);
    Pixels p;
    p.data = loadWinImage(folder.file("a.png"), p.width, p.height);
    ASSERT_NE(p.data, nullptr);
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 1);
    EXPECT_EQ(p.at(0, 0), (std::vector<int>{99, 99, 99, 127}));
    EXPECT_EQ(p.at(1, 0), (std::vector<int>{0, 0, 0, 0}));
}

TEST(LoadWinImage, OpaqueWithoutAlphaAndRowsTopFirst) {
    TempFolder folder;
    // Missing alpha reads as 255, and buffer row 0 is the image's top row.
    savePng(folder.file("b.png"), 1, 2, {10, 20, 30, 255, 200, 100, 50, 255}, false);
    Pixels p;
    p.data = loadWinImage(folder.file("b.png"), p.width, p.height);
    ASSERT_NE(p.data, nullptr);
    EXPECT_EQ(p.at(0, 0), (std::vector<int>{10, 20, 30, 255}));
    EXPECT_EQ(p.at(0, 1), (std::vector<int>{200, 100, 50, 255}));
}

TEST(LoadWinImage, MissingAndBrokenFilesFail) {
    TempFolder folder;
    {
        std::ofstream(folder.file("broken.png")) << "not a png";
    }
    for (const std::string name : {"missing.png", "broken.png"}) {
        Pixels p;
        p.data = loadWinImage(folder.file(name), p.width, p.height);
        EXPECT_EQ(p.data, nullptr) << name;
        EXPECT_EQ(p.width, 0);
        EXPECT_EQ(p.height, 0);
    }
    Pixels p;
    // A folder path fails as well.
    p.data = loadWinImage(folder.path(), p.width, p.height);
    EXPECT_EQ(p.data, nullptr);
}

TEST(LoadWinImageFromResource, PremultipliesWithRounding) {
    Pixels p;
    // Resource 9001 must decode to a 2 x 2 premultiplied image; unlike the file loader, this one
    // rounds.
    p.data = loadWinImageFromResource(9001, p.width, p.height);
    ASSERT_NE(p.data, nullptr);
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.at(0, 0), (std::vector<int>{100, 100, 100, 127}));
    EXPECT_EQ(p.at(1, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(p.at(0, 1), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(p.at(1, 1), (std::vector<int>{0, 0, 255, 255}));
}

TEST(LoadWinImageFromResource, WithoutAlphaOrUnknownIdFails) {
    testing::internal::CaptureStdout();
    // 9002 lacks alpha and 4242 is unknown; both give null, a zero size and the same message on
    // stdout.
    for (int id : {9002, 4242}) {
        Pixels p;
        p.data = loadWinImageFromResource(id, p.width, p.height);
        EXPECT_EQ(p.data, nullptr) << id;
        EXPECT_EQ(p.width, 0);
        EXPECT_EQ(p.height, 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "loadWinImageFromResource() - No Alpha !Could not load: 9002!\n"
              "loadWinImageFromResource() - No Alpha !Could not load: 4242!\n");
}

TEST(RgbaToWxImage, FlipsRowsAndSplitsAlpha) {
    const unsigned char rgba[] = {255, 0, 0, 255, 0, 0, 255, 128};
    // Input row 0 becomes image row 1 and the fourth byte goes to the separate alpha plane: opaque
    // red lands at the bottom, blue with alpha 128 at the top.
    std::unique_ptr<wxImage> image(rgbaToWxImage(1, 2, rgba));
    ASSERT_TRUE(image->IsOk());
    ASSERT_TRUE(image->HasAlpha());
    EXPECT_EQ(image->GetBlue(0, 0), 255);
    EXPECT_EQ(image->GetAlpha(0, 0), 128);
    EXPECT_EQ(image->GetRed(0, 1), 255);
    EXPECT_EQ(image->GetAlpha(0, 1), 255);
}

TEST(LoadTextResource, UnknownIdIsEmpty) { EXPECT_EQ(loadTextResource(4242), ""); }

TEST(DebugPrint, WritesOneTaggedLineToTheSink) {
    std::string captured;
    // debugPrint must write only to the sink, as Tag-message plus a newline; the sink captures a
    // local by reference, so it is cleared before the test returns.
    platform::setDebugSink([&](const std::string& text) { captured += text; });
    testing::internal::CaptureStdout();
    debugPrint("Tag", "message");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    platform::setDebugSink(nullptr);
    EXPECT_EQ(captured, "Tag-message\n");
}

TEST(FileFunctions, ExistsCopyAndRead) {
    TempFolder folder;
    const std::string a = folder.file("a.bin");
    {
        // CR LF and an embedded NUL must survive the copy and the read unchanged.
        std::ofstream(a, std::ios::binary) << std::string("x\r\ny\0z", 6);
    }
    EXPECT_TRUE(fileExists(a));
    EXPECT_FALSE(fileExists(folder.path()));
    EXPECT_FALSE(fileExists(folder.file("none")));

    testing::internal::CaptureStdout();
    // Copying a file onto itself prints nothing, while a real copy reports both paths.
    fileCopy(a, a);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const std::string b = folder.file("b.bin");
    testing::internal::CaptureStdout();
    fileCopy(a, b);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "fileCopy() - Copied " + a + " to " + b + "\n");
    EXPECT_EQ(readFileBytes(b), (std::vector<char>{'x', '\r', '\n', 'y', '\0', 'z'}));

    {
        std::ofstream(folder.file("empty"));
    }
    // An empty file and a missing one both read as no bytes.
    EXPECT_TRUE(readFileBytes(folder.file("empty")).empty());
    EXPECT_TRUE(readFileBytes(folder.file("none")).empty());
}

TEST(StringFunctions, ConvertAndTrim) {
    EXPECT_EQ(intToString(-42), "-42");
    EXPECT_EQ(intToString(0), "0");
    // Leading spaces are skipped and parsing stops at the first non-digit; text starting with a
    // letter gives 0.
    EXPECT_EQ(stringToInt(" 42x"), 42);
    EXPECT_EQ(stringToInt("x42"), 0);
    EXPECT_EQ(stringToInt("-7"), -7);

    std::string text = "  abc \n";
    // Trims in place and also returns the result; all-blank text becomes empty.
    EXPECT_EQ(trimString(text), "abc");
    EXPECT_EQ(text, "abc");
    std::string blanks = "   ";
    EXPECT_EQ(trimString(blanks), "");
}
