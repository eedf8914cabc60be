/*
 * Checks that Theme derives its metrics from a scale factor, exposes a fixed palette, and creates
 * three font faces on the NanoVG context. Most tests only inspect the calls a recording context
 * captured. The last test draws onto a raster context and measures the coverage each face leaves.
 * Font loading can come from memory buffers or from a font path, and a null context or a missing
 * source throws std::runtime_error.
 */
#include "toolkit/theme.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/vg/nanovg_raster.h"
#include "toolkit/utf8.h"
#include "toolkit_fixture.h"

using namespace panelkit;
using namespace panelkit_test;

// At scale 1 the metrics match the table; at 1.5 integer metrics are truncated, e.g. 25 * 1.5 =
// 37.5 gives 37, while the float border width keeps 0.75 * 1.5 = 1.125.
TEST(Theme, MetricsScaleAndTruncate) {
    RecordingContext ctx(nvgCreateRecording(0));
    Theme one(ctx.get(), 1.0f);
    const int expected[] = {25, 26, 2, 38, 10, 2, 5, 20, 160, 20, 10, 2};
    const int actual[] = {one.standardFontSize,
                          one.buttonFontSize,
                          one.windowCornerRadius,
                          one.windowHeaderHeight,
                          one.windowDropShadowSize,
                          one.buttonCornerRadius,
                          one.tabInnerMargin,
                          one.tabMinButtonWidth,
                          one.tabMaxButtonWidth,
                          one.tabControlWidth,
                          one.tabButtonHorizontalPadding,
                          one.tabButtonVerticalPadding};
    // Streams the index so a failure names which metric differs.
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i)
        EXPECT_EQ(actual[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(one.tabBorderWidth, 0.75f);
    EXPECT_FLOAT_EQ(one.scaleFactor, 1.0f);

    Theme large(ctx.get(), 1.5f);
    EXPECT_EQ(large.standardFontSize, 37);
    EXPECT_EQ(large.windowHeaderHeight, 57);
    EXPECT_EQ(large.buttonFontSize, 39);
    EXPECT_EQ(large.windowCornerRadius, 3);
    EXPECT_FLOAT_EQ(large.tabBorderWidth, 1.125f);
}

TEST(Theme, Colours) {
    RecordingContext ctx(nvgCreateRecording(0));
    Theme theme(ctx.get());
    EXPECT_EQ(theme.dropShadow, Color(0.0f, 0.0f, 0.0f, 128 / 255.0f));
    EXPECT_EQ(theme.borderDark, Color(29 / 255.0f, 29 / 255.0f, 29 / 255.0f, 1.0f));
    EXPECT_EQ(theme.textColor, Color(1.0f, 1.0f, 1.0f, 220 / 255.0f));
    // Equalities between members show which colours the theme reuses rather than defines anew.
    EXPECT_EQ(theme.iconColor, theme.textColor);
    EXPECT_EQ(theme.windowFillFocused, Color(45, 230));
    EXPECT_EQ(theme.windowHeaderGradientTop, theme.buttonGradientTopUnfocused);
    EXPECT_EQ(theme.windowHeaderGradientBottom, Color(58, 255));
    EXPECT_EQ(theme.windowHeaderSeparatorTop, theme.borderLight);
    EXPECT_EQ(theme.windowHeaderSeparatorBottom, theme.borderDark);
    EXPECT_EQ(theme.windowPopupTransparent, Color(50, 0));
    // The Eigen vector plus alpha form converts to an NVGcolor whose components are the given
    // floats.
    const NVGcolor c = Color(Eigen::Vector3f(0.1f, 0.2f, 0.3f), 0.4f);
    EXPECT_FLOAT_EQ(c.g, 0.2f);
    EXPECT_FLOAT_EQ(c.a, 0.4f);
}

TEST(Theme, CreatesTheBuiltInFaces) {
    RecordingContext ctx(nvgCreateRecording(0));
    Theme theme(ctx.get());
    // The faces must be created in this order: sans, sans-bold, icons.
    const auto fonts = callsNamed(nvgRecordedCalls(ctx.get()), "nvgCreateFontMem");
    ASSERT_EQ(fonts.size(), 3u);
    EXPECT_EQ(fonts[0].text, "sans");
    EXPECT_EQ(fonts[1].text, "sans-bold");
    EXPECT_EQ(fonts[2].text, "icons");
    // args[1] is nvgCreateFontMem's free-data flag, so zero means NanoVG must not free the theme's
    // font bytes.
    for (const auto& font : fonts) EXPECT_EQ(font.args[1], 0.0f) << "the data is not handed over";
    // Each stored handle must equal what nvgFindFont returns for the face name.
    EXPECT_EQ(theme.regularFont, nvgFindFont(ctx.get(), "sans"));
    EXPECT_EQ(theme.boldFont, nvgFindFont(ctx.get(), "sans-bold"));
    EXPECT_EQ(theme.iconFont, nvgFindFont(ctx.get(), "icons"));
}

TEST(Theme, FontSources) {
    RecordingContext ctx(nvgCreateRecording(0));
    unsigned char regular[] = {1, 2, 3};
    unsigned char bold[] = {4, 5};
    // Passing both buffers with an empty path loads the two faces from memory.
    Theme fromBuffers(ctx.get(), 1.0f, "", FontBuffer{regular, 3}, FontBuffer{bold, 2});
    auto fonts = callsNamed(nvgRecordedCalls(ctx.get()), "nvgCreateFontMem");
    ASSERT_EQ(fonts.size(), 3u);
    // args[0] is the byte count, so 3 and 2 match the two arrays.
    EXPECT_EQ(fonts[0].args[0], 3.0f);
    EXPECT_EQ(fonts[1].args[0], 2.0f);

    // One buffer alone falls to the font path, which is empty here.
    try {
        Theme oneBuffer(ctx.get(), 1.0f, "", FontBuffer{regular, 3}, FontBuffer());
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Could not load fonts!");
    }
    // A null context also makes construction throw.
    EXPECT_THROW(Theme(nullptr), std::runtime_error);
}

namespace {

// Ink drawn by one text in one face on a raster frame: the sum of the alpha values.
long inkOf(NVGcontext* ctx, const char* face, const std::string& text) {
    // A 64 x 64 frame with 40-pixel text centred at (32, 32) keeps the glyphs inside the view.
    nvgBeginFrame(ctx, 64, 64, 1.0f);
    nvgFontFace(ctx, face);
    nvgFontSize(ctx, 40);
    nvgTextAlign(ctx, NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
    nvgFillColor(ctx, nvgRGBA(255, 255, 255, 255));
    nvgText(ctx, 32, 32, text.c_str(), nullptr);
    const NVGrasterView view = nvgRasterView(ctx);
    long ink = 0;
    for (int y = 0; y < view.height; ++y) {
        // stride is in bytes, so the row offset is taken on a char pointer before reinterpreting
        // it as 32-bit pixels.
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(
            reinterpret_cast<const char*>(view.pixels) + y * view.stride);
        for (int x = 0; x < view.width; ++x) ink += row[x] >> 24;
    }
    // The pixels are summed before the frame is ended.
    nvgEndFrame(ctx);
    return ink;
}

}  // namespace

TEST(Theme, BuiltInFacesDrawTheGlyphsTheToolkitUses) {
    // The deleter frees a context of any back end.
    RecordingContext ctx(nvgCreateRaster(NVG_ANTIALIAS));
    ASSERT_NE(ctx, nullptr);
    Theme theme(ctx.get());
    for (int codePoint : {0x26A0, 0x2713, 0xE762})
        EXPECT_GT(inkOf(ctx.get(), "icons", utf8(codePoint).data()), 255 * 20) << codePoint;
    const long regular = inkOf(ctx.get(), "sans", "Ab");
    const long bold = inkOf(ctx.get(), "sans-bold", "Ab");
    EXPECT_GT(regular, 255 * 20);
    // Both texts use the same size and position, so only the face changes the ink.
    EXPECT_GT(bold, regular) << "the bold face carries more ink";
}
