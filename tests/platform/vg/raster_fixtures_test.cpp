/*
 * Drives the software raster backend created by nvgCreateRaster through the public nanovg API. It
 * reads the pixel buffer back through nvgRasterView to check coverage, paints, images, scissors,
 * per-frame clearing, degenerate input and text layout. RasterTest owns one context per test and
 * loads three named fonts from the program's resources when it is constructed. Expected colours
 * are premultiplied. RasterTextTest adds helpers for choosing a font and measuring an advance.
 * Cairo serves as the reference for filtered image scaling and writes the PNG that one test loads.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/vg/nanovg_raster.h"
#include "support/temp_folder.h"

namespace {

// One pixel as read by RasterTest::pixel, each channel 0–255, with the colour channels
// premultiplied by a.
struct Pixel {
    int a, r, g, b;
};

struct ContextDeleter {
    void operator()(NVGcontext* ctx) const { nvgDeleteGL3(ctx); }
};

class RasterTest : public ::testing::Test {
protected:
    // Loads the three resource fonts in order and keeps each returned handle, -1 on failure, in
    // fonts_; freeData 0 leaves the bytes with their owner, and the const_cast only meets nanovg's
    // non-const parameter.
    RasterTest() : ctx_(nvgCreateRaster(NVG_ANTIALIAS)) {
        for (const char* name : {"sans", "sans-bold", "icons"}) {
            const platform::ResourceBytes font =
                platform::findNamedResource(platform::kResourceTypeFont, name);
            fonts_.push_back(nvgCreateFontMem(ctx(), name, const_cast<unsigned char*>(font.data),
                                              static_cast<int>(font.size), 0));
        }
    }
    NVGcontext* ctx() { return ctx_.get(); }
    void begin(int w = 64, int h = 64) { nvgBeginFrame(ctx(), w, h, 1.0f); }
    // Reads the raster buffer directly: stride is in bytes, so a row holds stride / 4 words, rows
    // run top down, and each word holds A, R, G, B from the top byte down.
    Pixel pixel(int x, int y) {
        const NVGrasterView v = nvgRasterView(ctx());
        const std::uint32_t p = v.pixels[y * (v.stride / 4) + x];
        return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255),
                static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
    }
    int alpha(int x, int y) { return pixel(x, y).a; }
    // Pixels with any coverage inside a rectangle.
    int coveredPixels(int x0, int y0, int x1, int y1) {
        // The range is half-open, so x1 and y1 are excluded.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += alpha(x, y) > 0;
        return n;
    }
    void fillRect(float x, float y, float w, float h) {
        nvgBeginPath(ctx());
        nvgRect(ctx(), x, y, w, h);
        nvgFill(ctx());
    }

    std::unique_ptr<NVGcontext, ContextDeleter> ctx_;
    std::vector<int> fonts_;
};

TEST_F(RasterTest, BuiltInFontsLoad) {
    // Handles come out in load order from 0; sixteen zero bytes are no font, and the load returns
    // -1.
    EXPECT_EQ(fonts_, (std::vector<int>{0, 1, 2}));
    unsigned char junk[16] = {};
    EXPECT_EQ(nvgCreateFontMem(ctx(), "junk", junk, sizeof junk, 0), -1);
}

TEST_F(RasterTest, RoundedRectangleCoverage) {
    begin();
    nvgBeginPath(ctx());
    // The left edge at x = 10.5 cuts pixel column 10 in half, the top edge y = 10 falls on a pixel
    // boundary, and radius 8 empties the box corner.
    nvgRoundedRect(ctx(), 10.5f, 10, 40, 30, 8);
    nvgFill(ctx());
    nvgEndFrame(ctx());
    EXPECT_EQ(alpha(30, 25), 255);
    EXPECT_NEAR(alpha(10, 25), 128, 3);  // half the pixel lies inside the left edge
    EXPECT_EQ(alpha(9, 25), 0);
    EXPECT_EQ(alpha(10, 10), 0);    // the rounded corner leaves the box corner empty
    const int arc = alpha(12, 12);  // on the corner's curve
    EXPECT_GT(arc, 0);
    EXPECT_LT(arc, 255);
    EXPECT_EQ(pixel(30, 25).r, 255);  // default fill colour: white
}

TEST_F(RasterTest, BoxGradientInsideOnTheEdgeAndOutside) {
    begin(80, 80);
    // Feather 10 centred on the box edge ramps alpha from 5 pixels inside to 5 pixels outside; the
    // fill covers the whole 80×80 frame, so every probe lies inside the path.
    nvgFillPaint(ctx(), nvgBoxGradient(ctx(), 20, 20, 40, 40, 5, 10, nvgRGBA(255, 255, 255, 255),
                                       nvgRGBA(0, 0, 0, 0)));
    fillRect(0, 0, 80, 80);
    nvgEndFrame(ctx());
    struct Case {
        int x, y, alpha;
    };
    // Pixel centres at distance d from the edge: alpha = (1 - clamp((d + 5) / 10)) × 255.
    const Case cases[] = {
        {40, 40, 255}, {26, 40, 255}, {20, 40, 140}, {19, 40, 115}, {15, 40, 13}, {5, 40, 0},
    };
    // Along row 40 the box edge is at x = 20. Pixel 15's centre 15.5 is 4.5 outside: (4.5 + 5) /
    // 10 = 0.95, so alpha is 0.05 × 255 ≈ 13. Pixel 20's centre is 0.5 inside: 0.45, so alpha ≈
    // 140. Pixel 26 is 6.5 inside, clamped to 0, so alpha is 255.
    for (const Case& c : cases) {
        EXPECT_NEAR(alpha(c.x, c.y), c.alpha, 1) << c.x;
        EXPECT_NEAR(pixel(c.x, c.y).r, c.alpha, 1) << c.x;  // premultiplied white
    }
}

TEST_F(RasterTest, HoleIsLeftTransparent) {
    for (int winding : {static_cast<int>(NVG_HOLE), static_cast<int>(NVG_CW)}) {
        begin();
        nvgBeginPath(ctx());
        nvgRect(ctx(), 0, 0, 60, 60);
        // With hole winding the circle's inside stays empty; (30, 10) lies 20 from the circle's
        // centre, past its radius 15, so it is filled.
        nvgCircle(ctx(), 30, 30, 15);
        nvgPathWinding(ctx(), winding);
        nvgFill(ctx());
        nvgEndFrame(ctx());
        EXPECT_EQ(alpha(30, 30), 0);
        EXPECT_EQ(alpha(5, 5), 255);
        EXPECT_EQ(alpha(30, 10), 255);
    }
}

TEST_F(RasterTest, ScissorsClipWithPartialCoverage) {
    begin();
    // A scissor half a pixel wide starting at x = 10 covers half of column 10 and nothing of its
    // neighbours.
    nvgScissor(ctx(), 10, 10, 0.5f, 20);
    fillRect(0, 0, 64, 64);
    nvgResetScissor(ctx());
    nvgScissor(ctx(), 30, 0, 20, 20);
    // The intersection of 30–50 × 0–20 with 40–60 × 10–30 is 40–50 × 10–20, which the probes below
    // test from inside and from each side.
    nvgIntersectScissor(ctx(), 40, 10, 20, 20);
    fillRect(0, 0, 64, 64);
    nvgEndFrame(ctx());
    EXPECT_NEAR(alpha(10, 15), 128, 3);
    EXPECT_EQ(alpha(11, 15), 0);
    EXPECT_EQ(alpha(9, 15), 0);
    EXPECT_EQ(alpha(45, 15), 255);
    EXPECT_EQ(alpha(35, 15), 0);
    EXPECT_EQ(alpha(45, 25), 0);
    EXPECT_EQ(alpha(55, 15), 0);
}

TEST_F(RasterTest, ImagePatternStretchesAndIsTransparentOutside) {
    const unsigned char redBlue[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    const int image = nvgCreateImageRGBA(ctx(), 2, 1, NVG_IMAGE_NEAREST, redBlue);
    ASSERT_EQ(image, 1);
    begin();
    // A 2×1 image stretched over 40×20 at (10, 10) gives each texel 20 columns, so with nearest
    // filtering it is red on 10–30 and blue on 30–50; the fill covers the whole frame, and outside
    // the pattern's rectangle it stays transparent.
    nvgFillPaint(ctx(), nvgImagePattern(ctx(), 10, 10, 40, 20, 0, image, 1));
    fillRect(0, 0, 64, 64);
    nvgEndFrame(ctx());
    EXPECT_EQ(pixel(15, 20).r, 255);
    EXPECT_EQ(pixel(15, 20).b, 0);
    EXPECT_EQ(pixel(45, 20).b, 255);
    EXPECT_EQ(pixel(45, 20).r, 0);
    EXPECT_EQ(alpha(55, 20), 0);
    EXPECT_EQ(alpha(15, 35), 0);
    EXPECT_EQ(alpha(5, 5), 0);
}

TEST_F(RasterTest, PremultipliedImageIsNotDarkenedTwice) {
    // The same bytes are read two ways: as premultiplied they are used as given, and as straight
    // they are multiplied by alpha 128 / 255, so red 128 becomes about 64.
    const unsigned char halfRed[4] = {128, 0, 0, 128};
    const int premultiplied =
        nvgCreateImageRGBA(ctx(), 1, 1, NVG_IMAGE_PREMULTIPLIED | NVG_IMAGE_NEAREST, halfRed);
    const int straight = nvgCreateImageRGBA(ctx(), 1, 1, NVG_IMAGE_NEAREST, halfRed);
    begin();
    nvgFillPaint(ctx(), nvgImagePattern(ctx(), 0, 0, 32, 64, 0, premultiplied, 1));
    fillRect(0, 0, 32, 64);
    nvgFillPaint(ctx(), nvgImagePattern(ctx(), 32, 0, 32, 64, 0, straight, 1));
    fillRect(32, 0, 32, 64);
    nvgEndFrame(ctx());
    EXPECT_EQ(pixel(10, 10).a, 128);
    EXPECT_EQ(pixel(10, 10).r, 128);
    EXPECT_EQ(pixel(40, 10).a, 128);
    EXPECT_EQ(pixel(40, 10).r, 64);
}

// An image drawn smaller, as the view icons are, gives Cairo's own filtered pixels every frame,
// and the next frame after an update shows the new pixels.
TEST_F(RasterTest, DownscaledImageMatchesCairoAcrossFramesAndUpdates) {
    constexpr int kSide = 96;
    auto makeImage = [](int seed) {
        std::vector<unsigned char> rgba(kSide * kSide * 4);
        std::mt19937 random(seed);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            const unsigned char a = static_cast<unsigned char>(random() % 256);
            // Each colour byte is at most its alpha, which keeps the random pixels valid
            // premultiplied data.
            for (int c = 0; c < 3; ++c)
                rgba[i + c] = static_cast<unsigned char>(random() % (a + 1));
            rgba[i + 3] = a;
        }
        return rgba;
    };
    // Cairo drawing the premultiplied pixels at (x, y) and size x size into a clear frame.
    auto reference = [](const std::vector<unsigned char>& rgba, int x, int y, int size) {
        std::vector<std::uint32_t> argb(kSide * kSide);
        // Repacks into words with A in the top byte, the layout of both Cairo's ARGB32 and the
        // raster view, so whole frames compare word for word.
        for (size_t i = 0; i < argb.size(); ++i)
            argb[i] = static_cast<std::uint32_t>(rgba[i * 4 + 3]) << 24 |
                      static_cast<std::uint32_t>(rgba[i * 4]) << 16 |
                      static_cast<std::uint32_t>(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
        cairo_surface_t* source =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(argb.data()),
                                                CAIRO_FORMAT_ARGB32, kSide, kSide, kSide * 4);
        cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 128, 128);
        cairo_t* cr = cairo_create(frame);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, static_cast<double>(kSide) / size,
                                static_cast<double>(kSide) / size);
        // The pattern matrix maps frame to image space as (p − (x, y)) × 96 / size, so with size
        // 70 the frame point (x + 70, y) lands on image column 96.
        cairo_matrix_translate(&m, -x, -y);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, x, y, size, size);
        cairo_fill(cr);
        cairo_surface_flush(frame);
        std::vector<std::uint32_t> out(128 * 128);
        const int stride = cairo_image_surface_get_stride(frame);
        // Cairo's stride may exceed 128 × 4 bytes, so rows are copied one at a time into a packed
        // buffer of 128 words per row; the raster copy below does the same.
        for (int row = 0; row < 128; ++row)
            std::memcpy(&out[row * 128], cairo_image_surface_get_data(frame) + row * stride,
                        128 * 4);
        cairo_pattern_destroy(pattern);
        cairo_destroy(cr);
        cairo_surface_destroy(frame);
        cairo_surface_destroy(source);
        return out;
    };
    auto drawn = [this](int image, int x, int y, int size) {
        begin(128, 128);
        nvgBeginPath(ctx());
        nvgRect(ctx(), x, y, size, size);
        nvgFillPaint(ctx(), nvgImagePattern(ctx(), x, y, size, size, 0, image, 1));
        nvgFill(ctx());
        nvgEndFrame(ctx());
        const NVGrasterView v = nvgRasterView(ctx());
        std::vector<std::uint32_t> out(128 * 128);
        for (int row = 0; row < 128; ++row)
            std::memcpy(&out[row * 128], v.pixels + row * (v.stride / 4), 128 * 4);
        return out;
    };
    std::vector<unsigned char> rgba = makeImage(1);
    const int image = nvgCreateImageRGBA(ctx(), kSide, kSide, NVG_IMAGE_PREMULTIPLIED, rgba.data());
    struct Placement {
        int x, y, size;
    };
    // Each placement is drawn in two successive frames, and both must equal Cairo's filtered
    // pixels exactly, not just nearly.
    for (const Placement& p : {Placement{10, 20, 70}, Placement{3, 5, 100}, Placement{30, 7, 70}})
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_EQ(drawn(image, p.x, p.y, p.size), reference(rgba, p.x, p.y, p.size))
                << p.x << " " << p.size << " frame " << frame;
    rgba = makeImage(2);
    // After nvgUpdateImage with new pixels, the very next frame must match the reference built
    // from the new data.
    nvgUpdateImage(ctx(), image, rgba.data());
    EXPECT_EQ(drawn(image, 10, 20, 70), reference(rgba, 10, 20, 70));
}

TEST_F(RasterTest, PngFilesLoadStraight) {
    TempFolder folder;
    const std::string path = folder.path() + "/half.png";
    {
        // Cairo fills a 3×2 surface with red at half alpha and writes it as PNG, whose pixels are
        // stored straight. Loaded with flags 0 they must be treated as straight, so drawing gives
        // alpha and red of about 128 rather than red 255.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgba(cr, 1, 0, 0, 0.5);
        cairo_paint(cr);
        cairo_destroy(cr);
        ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
    }
    const int image = nvgCreateImage(ctx(), path.c_str(), 0);
    ASSERT_GT(image, 0);
    int w = 0, h = 0;
    nvgImageSize(ctx(), image, &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    begin();
    nvgFillPaint(ctx(), nvgImagePattern(ctx(), 0, 0, 64, 64, 0, image, 1));
    fillRect(0, 0, 64, 64);
    nvgEndFrame(ctx());
    EXPECT_NEAR(pixel(30, 30).a, 128, 1);
    EXPECT_NEAR(pixel(30, 30).r, 128, 1);
    const std::string broken = folder.path() + "/broken.png";
    FILE* f = std::fopen(broken.c_str(), "wb");
    // A file with a PNG-like start but no valid image fails, and nvgCreateImage returns 0.
    std::fputs("\x89PNG not really", f);
    std::fclose(f);
    EXPECT_EQ(nvgCreateImage(ctx(), broken.c_str(), 0), 0);
}

TEST_F(RasterTest, GlobalAlphaAndAPathFilledTwice) {
    begin();
    // Global alpha 0.5 halves the default white fill's alpha to about 128.
    nvgGlobalAlpha(ctx(), 0.5f);
    fillRect(0, 0, 32, 32);
    nvgGlobalAlpha(ctx(), 1.0f);
    nvgFillColor(ctx(), nvgRGBA(255, 255, 255, 128));
    nvgBeginPath(ctx());
    nvgRect(ctx(), 32, 0, 32, 32);
    nvgFill(ctx());
    // The path stays after nvgFill, so it is filled a second time, and the stroke only touches its
    // edges; alpha 128 applied twice gives 128 + 128 × (1 − 128 / 255) ≈ 192.
    nvgStroke(ctx());
    nvgFill(ctx());
    nvgEndFrame(ctx());
    EXPECT_NEAR(alpha(10, 10), 128, 1);
    EXPECT_NEAR(alpha(48, 16), 192, 2);
}

TEST_F(RasterTest, EachFrameStartsClear) {
    begin();
    fillRect(0, 0, 10, 10);
    nvgEndFrame(ctx());
    begin();
    fillRect(40, 40, 10, 10);
    nvgEndFrame(ctx());
    EXPECT_EQ(alpha(5, 5), 0);
    EXPECT_EQ(alpha(45, 45), 255);
    const NVGrasterView v = nvgRasterView(ctx());
    // The dirty range bounds the second frame's drawing along x, 40–50, with at most two pixels of
    // margin on each side; the first frame's rectangle at 0–10 is not in it.
    EXPECT_LE(v.dirtyX0, 40);
    EXPECT_GE(v.dirtyX0, 38);
    EXPECT_GE(v.dirtyX1, 50);
    EXPECT_LE(v.dirtyX1, 52);
}

TEST_F(RasterTest, DegenerateInputDrawsNothingAndSpoilsNothing) {
    begin();
    // Zero scale collapses the fill, the stroke and the text to nothing; nvgRestore then puts back
    // the transform and drops the scissor.
    nvgSave(ctx());
    nvgScale(ctx(), 0, 0);
    nvgScissor(ctx(), 0, 0, 10, 10);
    fillRect(0, 0, 64, 64);
    nvgStroke(ctx());
    nvgFontFace(ctx(), "sans");
    nvgText(ctx(), 5, 5, "zero", nullptr);
    nvgRestore(ctx());
    nvgFillPaint(ctx(), nvgImagePattern(ctx(), 0, 0, 0, 0, 0, 1, 1));  // no such image, no size
    fillRect(0, 0, 64, 64);
    // Negative radii for a radial gradient, and a zero-size box with negative radius and feather,
    // must not draw and must not break the fills after them.
    nvgFillPaint(ctx(), nvgRadialGradient(ctx(), 5, 5, -3, -1, nvgRGBA(255, 0, 0, 255),
                                          nvgRGBA(0, 0, 0, 0)));
    fillRect(0, 0, 8, 8);
    nvgFillPaint(ctx(), nvgBoxGradient(ctx(), 0, 0, 0, 0, -1, -1, nvgRGBA(255, 0, 0, 255),
                                       nvgRGBA(0, 0, 0, 0)));
    fillRect(0, 0, 8, 8);
    nvgFillColor(ctx(), nvgRGBA(0, 255, 0, 255));
    fillRect(40, 40, 10, 10);
    nvgEndFrame(ctx());
    // The valid fill after all of that still draws, and nothing from the degenerate calls reaches
    // (30, 30).
    EXPECT_EQ(pixel(45, 45).g, 255);
    EXPECT_EQ(alpha(30, 30), 0);
    // A new frame after the degenerate one must draw normally.
    begin();
    fillRect(0, 0, 10, 10);
    nvgEndFrame(ctx());
    EXPECT_EQ(alpha(5, 5), 255);
}

class RasterTextTest : public RasterTest {
protected:
    void useFont(const char* face, float size) {
        nvgFontFace(ctx(), face);
        nvgFontSize(ctx(), size);
    }
    // nvgTextBounds at the origin returns the string's horizontal advance, which is all this
    // helper keeps.
    float advance(const std::string& s) {
        return nvgTextBounds(ctx(), 0, 0, s.c_str(), nullptr, nullptr);
    }
};

TEST_F(RasterTextTest, SizeIsDescenderToAscender) {
    useFont("sans", 20);
    float asc, desc, lineh;
    nvgTextMetrics(ctx(), &asc, &desc, &lineh);
    // The font size spans descender to ascender exactly, so asc − desc equals the size.
    EXPECT_FLOAT_EQ(asc - desc, 20.0f);
    EXPECT_GT(asc, 0.0f);
    EXPECT_LT(desc, 0.0f);
    EXPECT_GE(lineh, 20.0f);
}

TEST_F(RasterTextTest, AdvanceIsTheSumOfGlyphAdvances) {
    useFont("sans", 20);
    const std::string text = "Hello, World";
    float sum = 0;
    // The summed advances of single characters must equal the string's advance, so no spacing is
    // added or removed between neighbours.
    for (char c : text) sum += advance(std::string(1, c));
    float bounds[4];
    const float total = nvgTextBounds(ctx(), 5, 50, text.c_str(), nullptr, bounds);
    EXPECT_NEAR(total, sum, 1e-3);
    EXPECT_NEAR(bounds[2] - bounds[0], total, 1e-3);

    NVGglyphPosition pos[32];
    const int n = nvgTextGlyphPositions(ctx(), 5, 50, text.c_str(), nullptr, pos, 32);
    ASSERT_EQ(n, static_cast<int>(text.size()));
    for (int i = 0; i + 1 < n; ++i)
        EXPECT_NEAR(pos[i + 1].x - pos[i].x, advance(std::string(1, text[i])), 1e-3) << i;
    EXPECT_FLOAT_EQ(pos[0].x, 5.0f);
    EXPECT_NEAR(pos[n - 1].maxx, bounds[2], 1e-3);
    // With room for only 4 positions, the call stops at 4.
    EXPECT_EQ(nvgTextGlyphPositions(ctx(), 5, 50, text.c_str(), nullptr, pos, 4), 4);

    nvgTextAlign(ctx(), NVG_ALIGN_RIGHT | NVG_ALIGN_MIDDLE);
    nvgTextGlyphPositions(ctx(), 200, 50, text.c_str(), nullptr, pos, 32);
    // Right alignment puts the line's end at x = 200, so the first glyph starts total to its left.
    EXPECT_NEAR(pos[0].x, 200 - total, 1e-3);
}

TEST_F(RasterTextTest, WrapsGreedilyAtTheBreakWidth) {
    useFont("sans", 18);
    const std::string text =
        "The quick brown fox jumps over the lazy dog and keeps running "
        "Supercalifragilisticexpialidocious";
    const float width = 120;
    NVGtextRow rows[32];
    const int n = nvgTextBreakLines(ctx(), text.c_str(), nullptr, width, rows, 32);
    ASSERT_GE(n, 4);
    const float space = advance(" ");
    for (int i = 0; i < n; ++i) {
        const std::string row(rows[i].start, rows[i].end);
        EXPECT_LE(rows[i].width, width) << row;
        EXPECT_NEAR(rows[i].width, advance(row), 1e-3) << row;
        if (i + 1 >= n) continue;
        // Greedy: the next row's first word (or glyph, for a split word) would not have fitted.
        const std::string next(rows[i + 1].start, rows[i + 1].end);
        const std::size_t wordEnd = next.find(' ');
        const std::string nextWord = next.substr(0, wordEnd);
        // A row that ends where the next begins consumed no space, so a word too wide for 120 was
        // split there; adding the next single glyph must then overflow.
        const bool split = rows[i].end == rows[i + 1].start;
        const float grown =
            split ? advance(row + next.substr(0, 1)) : rows[i].width + space + advance(nextWord);
        EXPECT_GT(grown, width) << row << " | " << next;
    }
    const std::string last(rows[n - 1].start, rows[n - 1].end);
    // The long word's tail ends the last row.
    EXPECT_NE(last.find("ous"), std::string::npos);

    float bounds[4];
    nvgTextAlign(ctx(), NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
    nvgTextBoxBounds(ctx(), 10, 20, width, text.c_str(), nullptr, bounds);
    float asc, desc, lineh;
    nvgTextMetrics(ctx(), &asc, &desc, &lineh);
    EXPECT_FLOAT_EQ(bounds[1], 20.0f);
    // Top alignment puts the first row's top at y = 20; each further row adds the line height, and
    // the last row ends asc − desc below its top.
    EXPECT_NEAR(bounds[3], 20 + (n - 1) * lineh + (asc - desc), 1e-3);
    EXPECT_LE(bounds[2] - bounds[0], width);
}

TEST_F(RasterTextTest, IconGlyphsArePresentAndDrawn) {
    // Each icon must have a positive advance and ink more than 30 pixels of a 64×64 frame, which
    // fails if the font draws nothing for it.
    const char* icons[] = {"\xE2\x9A\xA0", "\xE2\x9C\x93", "\xEE\x9D\xA2"};
    for (const char* icon : icons) {
        begin(64, 64);
        useFont("icons", 40);
        nvgTextAlign(ctx(), NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
        EXPECT_GT(advance(icon), 1.0f);
        nvgText(ctx(), 32, 32, icon, nullptr);
        nvgEndFrame(ctx());
        EXPECT_GT(coveredPixels(0, 0, 64, 64), 30) << icon;
    }
}

TEST_F(RasterTextTest, InvalidUtf8IsDrawnSafely) {
    useFont("sans", 20);
    const std::string invalid = "a\xFF\xC3(b\xE2\x9C";
    NVGglyphPosition pos[16];
    const int n = nvgTextGlyphPositions(ctx(), 0, 0, invalid.c_str(), nullptr, pos, 16);
    ASSERT_EQ(n, 6);  // a, U+FFFD, U+FFFD, (, b, U+FFFD
    // The fourth position is '(' at byte 3: the lone lead byte before it became a replacement
    // glyph without swallowing it.
    EXPECT_EQ(pos[3].str, invalid.c_str() + 3);
    const float replacement = advance("\xEF\xBF\xBD");
    EXPECT_GT(replacement, 0.0f);
    EXPECT_NEAR(advance(invalid), advance("a(b") + 3 * replacement, 1e-3);
    begin(200, 40);
    useFont("sans", 20);
    nvgText(ctx(), 5, 30, invalid.c_str(), nullptr);
    // The end excludes the last byte, so this string ends in a lone lead byte.
    nvgTextBox(ctx(), 5, 10, 30, invalid.c_str(), invalid.c_str() + invalid.size() - 1);
    nvgEndFrame(ctx());
    EXPECT_GT(coveredPixels(0, 0, 200, 40), 20);
}

TEST_F(RasterTextTest, RandomBytesAreSafeInEveryTextCall) {
    std::mt19937 random(1234);
    begin(128, 64);
    useFont("sans", 14);
    // Glyphs missing from sans are looked up in icons, which puts the fallback path under random
    // input too.
    nvgAddFallbackFontId(ctx(), nvgFindFont(ctx(), "sans"), nvgFindFont(ctx(), "icons"));
    for (int round = 0; round < 200; ++round) {
        // Lengths run 0–39, so empty strings occur, and widths 0–99 include zero.
        std::string text(random() % 40, '\0');
        for (char& c : text) c = static_cast<char>(random() % 256);
        const char* begin = text.data();
        const char* end = begin + text.size();
        const float width = static_cast<float>(random() % 100);
        NVGglyphPosition pos[64];
        const int glyphs = nvgTextGlyphPositions(ctx(), 0, 0, begin, end, pos, 64);
        EXPECT_LE(glyphs, static_cast<int>(text.size()));
        for (int i = 0; i < glyphs; ++i) {
            EXPECT_GE(pos[i].str, begin);
            EXPECT_LT(pos[i].str, end);
        }
        NVGtextRow rows[64];
        const int n = nvgTextBreakLines(ctx(), begin, end, width, rows, 64);
        // Rows must move forward: each starts at or after the previous row's next and consumes at
        // least one byte, so a loop over rows cannot stall.
        const char* previous = begin;
        for (int i = 0; i < n; ++i) {
            EXPECT_GE(rows[i].start, previous);
            EXPECT_LE(rows[i].end, end);
            EXPECT_GT(rows[i].next, rows[i].start);
            previous = rows[i].next;
        }
        float bounds[4];
        nvgTextBoxBounds(ctx(), 0, 0, width, begin, end, bounds);
        nvgTextBox(ctx(), 0, 10, width, begin, end);
        nvgText(ctx(), 0, 30, begin, end);
    }
    nvgEndFrame(ctx());
}

TEST_F(RasterTextTest, BlurSpreadsTheGlyphs) {
    // Counts pixels with any coverage over the whole 120×60 frame for one blur radius; blur 0.5
    // must not reduce the count, and blur 2 must raise it.
    auto inkOutsideBox = [&](float blur) {
        begin(120, 60);
        useFont("sans-bold", 30);
        nvgFontBlur(ctx(), blur);
        nvgTextAlign(ctx(), NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
        nvgText(ctx(), 20, 30, "III", nullptr);
        nvgEndFrame(ctx());
        return coveredPixels(0, 0, 120, 60);
    };
    const int sharp = inkOutsideBox(0);
    const int slight = inkOutsideBox(0.5f);
    const int soft = inkOutsideBox(2);
    EXPECT_GT(sharp, 50);
    EXPECT_GE(slight, sharp);
    EXPECT_GT(soft, slight);
}

}  // namespace
