/*
 * Runs WuColorQuant on four-byte pixels and checks both the palette it returns and its cell table,
 * which maps each colour cell to a palette index. Palette entries hold a pixel's first three bytes
 * in reverse order, then 255. Cells are two values wide in each channel, so a pixel's entry keeps
 * its first byte with the low bit cleared. One quantiser serves all the cases of a test, and each
 * result is read before the next quantize call.
 */
#include "recording/color_quant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using ColorQuant::WuColorQuant;

namespace {

// Repeats the whole colour list copies times, back to back.
std::vector<unsigned char> repeatedPixels(std::initializer_list<std::vector<unsigned char>> colours,
                                          size_t copies) {
    std::vector<unsigned char> pixels;
    for (size_t i = 0; i < copies; ++i)
        for (const auto& colour : colours)
            pixels.insert(pixels.end(), colour.begin(), colour.end());
    return pixels;
}

// Palette entry k as its four bytes.
std::vector<unsigned char> entry(const ColorQuant::QuantResult& result, int k) {
    return std::vector<unsigned char>(result.palette.begin() + k * 4,
                                      result.palette.begin() + k * 4 + 4);
}

}  // namespace

TEST(ColorQuantTest, FewColourPalettes) {
    struct Case {
        std::vector<unsigned char> pixels;
        std::vector<std::vector<unsigned char>> palette;
    };
    const Case cases[] = {
        // One colour: one entry, blue, green, red, 255.
        {repeatedPixels({{200, 100, 51, 255}}, 10), {{51, 100, 200, 255}}},
        // Two colours in one cell: their means, truncated.
        {repeatedPixels({{100, 50, 20, 255}, {101, 51, 21, 0}}, 3), {{20, 50, 100, 255}}},
        // Two colours far apart: two exact entries.
        {repeatedPixels({{0, 0, 0, 255}, {250, 10, 30, 255}}, 2),
         {{0, 0, 0, 255}, {30, 10, 250, 255}}},
        // No pixels: one black entry.
        {{}, {{0, 0, 0, 255}}},
    };
    WuColorQuant quantiser;
    for (const Case& c : cases) {
        const ColorQuant::QuantResult* result =
            quantiser.quantize(c.pixels.data(), c.pixels.size());
        ASSERT_EQ(result->colorCount(), static_cast<int>(c.palette.size()));
        std::vector<std::vector<unsigned char>> palette;
        for (int k = 0; k < result->colorCount(); ++k) palette.push_back(entry(*result, k));
        // Sorting makes the check independent of the order the entries come out in.
        std::sort(palette.begin(), palette.end());
        EXPECT_EQ(palette, c.palette);
        // Each pixel's cell must map to an entry whose byte 2 is the pixel's first byte with the
        // low bit cleared; 101 and 100 both give 100.
        for (size_t i = 0; i + 3 < c.pixels.size(); i += 4) {
            const int box = quantiser.cellTable()[WuColorQuant::cellIndex(
                c.pixels[i], c.pixels[i + 1], c.pixels[i + 2])];
            EXPECT_EQ(entry(*result, box)[2], c.pixels[i] & ~1) << i;
        }
    }
}

// 64 × 64 pixels whose first two bytes step by 4 and whose third is their xor times 4 give 4096
// distinct colours, more than the palette holds, so it fills to 255 entries.
TEST(ColorQuantTest, ManyColoursGive255EntriesCoveringEveryCell) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels.insert(pixels.end(),
                          {static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 4),
                           static_cast<unsigned char>((x ^ y) * 4), 255});
    WuColorQuant quantiser;
    const ColorQuant::QuantResult* result = quantiser.quantize(pixels.data(), pixels.size());
    ASSERT_EQ(result->colorCount(), 255);
    std::vector<int> used(255, 0);
    // Each of the 128 cells per channel, including those no pixel hit, must map to an entry below
    // 255.
    for (int r = 0; r < 256; r += 2)
        for (int g = 0; g < 256; g += 2)
            for (int b = 0; b < 256; b += 2) {
                const int box = quantiser.cellTable()[WuColorQuant::cellIndex(r, g, b)];
                ASSERT_LT(box, 255);
            }
    for (size_t i = 0; i < pixels.size(); i += 4)
        ++used[quantiser
                   .cellTable()[WuColorQuant::cellIndex(pixels[i], pixels[i + 1], pixels[i + 2])]];
    // Every entry is used by at least one input pixel and is opaque.
    for (int k = 0; k < 255; ++k) {
        EXPECT_GT(used[k], 0) << k;
        EXPECT_EQ(entry(*result, k)[3], 255);
    }
}

TEST(ColorQuantTest, LargeImageSumsDoNotOverflow) {
    // 9,000,000 white pixels: 255 times the count is above 2^31.
    const std::vector<unsigned char> pixels(9000000u * 4, 255);
    WuColorQuant quantiser;
    const ColorQuant::QuantResult* result = quantiser.quantize(pixels.data(), pixels.size());
    ASSERT_EQ(result->colorCount(), 1);
    EXPECT_EQ(entry(*result, 0), (std::vector<unsigned char>{255, 255, 255, 255}));
}
