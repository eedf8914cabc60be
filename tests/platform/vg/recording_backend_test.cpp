/*
 * Drives the recording NanoVG backend through its public nvg calls and checks what it reports
 * back: text metrics fixed by the font size, bounds that follow the alignment, glyph positions and
 * line breaking, the render state stored with each recorded call, frame resets, save/restore
 * nesting, image-handle allocation and failure returns. The RecordingTest fixture builds one
 * context per test, registers a font from four in-memory bytes and selects it at size 20, so each
 * glyph measures 10 pixels wide and the numbers below follow from that size. A separate test runs
 * every call on a null context.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/vg/nanovg_recording.h"

namespace {

// Lets unique_ptr release the context through nvgDeleteRecording, so each test's context is freed
// however the test exits.
struct RecordingDeleter {
    void operator()(NVGcontext* ctx) const { nvgDeleteRecording(ctx); }
};
using RecordingContext = std::unique_ptr<NVGcontext, RecordingDeleter>;

unsigned char fontBytes[] = {1, 2, 3, 4};

class RecordingTest : public ::testing::Test {
protected:
    RecordingTest() : ctx_(nvgCreateRecording(NVG_ANTIALIAS)) {
        // FixedMetrics expects this first font to get id 0. No frame has begun yet;
        // BeginFrameResetsTheState shows that starting a frame drops this face and size back to
        // the defaults.
        sans_ = nvgCreateFontMem(ctx(), "sans", fontBytes, sizeof fontBytes, 0);
        nvgFontFace(ctx(), "sans");
        nvgFontSize(ctx(), 20.0f);
    }
    NVGcontext* ctx() { return ctx_.get(); }
    // Each recorded call is appended to the list nvgRecordedCalls returns, so its back is the call
    // just made.
    const NVGrecordedCall& last() { return nvgRecordedCalls(ctx()).back(); }

    RecordingContext ctx_;
    int sans_ = -1;
};

// At size 20 the ascender is 0.8 of the size (16), the descender -0.2 (-4) and the line height the
// size itself. With the default baseline alignment, "abcd" at (10, 50) spans x 10 to 10 + 4 × 10
// and y 50 − 16 to 50 + 4, and the returned advance is 40.
TEST_F(RecordingTest, FixedMetrics) {
    EXPECT_EQ(sans_, 0);
    float asc = 0, desc = 0, lineh = 0;
    nvgTextMetrics(ctx(), &asc, &desc, &lineh);
    EXPECT_FLOAT_EQ(asc, 16.0f);
    EXPECT_FLOAT_EQ(desc, -4.0f);
    EXPECT_FLOAT_EQ(lineh, 20.0f);
    float b[4];
    EXPECT_FLOAT_EQ(nvgTextBounds(ctx(), 10, 50, "abcd", nullptr, b), 40.0f);
    EXPECT_FLOAT_EQ(b[0], 10.0f);
    EXPECT_FLOAT_EQ(b[1], 34.0f);
    EXPECT_FLOAT_EQ(b[2], 50.0f);
    EXPECT_FLOAT_EQ(b[3], 54.0f);
}

// Each case places "abcd", 40 wide and 20 high, at (100, 50). Centre and middle shift it by half
// of each, giving 80 and 40; right and bottom shift it by the whole, giving 60 and 30; baseline
// lifts the top by the ascender, 50 − 16 = 34. Glyph positions take the same horizontal shift,
// with the fourth glyph 30 to the right of the first.
TEST_F(RecordingTest, BoundsHonourAlignment) {
    struct Case {
        int align;
        float x0, y0;
    };
    const Case cases[] = {
        {NVG_ALIGN_LEFT | NVG_ALIGN_TOP, 100, 50},
        {NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE, 80, 40},
        {NVG_ALIGN_RIGHT | NVG_ALIGN_BOTTOM, 60, 30},
        {NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE, 100, 34},
    };
    for (const Case& c : cases) {
        nvgTextAlign(ctx(), c.align);
        float b[4];
        nvgTextBounds(ctx(), 100, 50, "abcd", nullptr, b);
        EXPECT_FLOAT_EQ(b[0], c.x0) << c.align;
        EXPECT_FLOAT_EQ(b[1], c.y0) << c.align;
        EXPECT_FLOAT_EQ(b[2] - b[0], 40.0f);
        EXPECT_FLOAT_EQ(b[3] - b[1], 20.0f);
        NVGglyphPosition pos[8];
        ASSERT_EQ(nvgTextGlyphPositions(ctx(), 100, 50, "abcd", nullptr, pos, 8), 4);
        EXPECT_FLOAT_EQ(pos[0].x, c.x0);
        EXPECT_FLOAT_EQ(pos[3].x, c.x0 + 30);
    }
}

TEST_F(RecordingTest, GlyphPositionsStopAtTheCountAsked) {
    // The second character is a two-byte UTF-8 sequence, so the third glyph starts at byte 3 while
    // its x is only two glyphs in, 20. Only 3 of the 5 characters are reported because the array
    // holds 3.
    const char* text = "h\xC3\xA9llo";
    NVGglyphPosition pos[3];
    ASSERT_EQ(nvgTextGlyphPositions(ctx(), 0, 0, text, nullptr, pos, 3), 3);
    EXPECT_EQ(pos[1].str, text + 1);
    EXPECT_EQ(pos[2].str, text + 3);
    EXPECT_FLOAT_EQ(pos[2].x, 20.0f);
    // An end before the start, or at it, is an empty text.
    EXPECT_EQ(nvgTextGlyphPositions(ctx(), 0, 0, text + 3, text + 1, pos, 3), 0);
    EXPECT_FLOAT_EQ(nvgTextBounds(ctx(), 0, 0, text + 3, text + 1, nullptr), 0.0f);
    // An empty range draws nothing and returns the start x unchanged, 7.
    EXPECT_FLOAT_EQ(nvgText(ctx(), 7, 0, text + 3, text + 3), 7.0f);
}

TEST_F(RecordingTest, BreakLinesWrapsWordsAndSplitsLongOnes) {
    // 10 pixels a glyph at size 20.
    const std::string text = "aa bb cc\nabcdefgh";
    NVGtextRow rows[8];
    // With a 55-pixel limit, "aa bb" (50) fits but adding " cc" would reach 80, so the row breaks
    // at the space. The newline ends "cc", and the unbroken "abcdefgh" (80) is cut after five
    // glyphs. The last row's next points at the end of the text.
    const int n = nvgTextBreakLines(ctx(), text.c_str(), nullptr, 55, rows, 8);
    ASSERT_EQ(n, 4);
    auto rowText = [](const NVGtextRow& r) { return std::string(r.start, r.end); };
    EXPECT_EQ(rowText(rows[0]), "aa bb");
    EXPECT_FLOAT_EQ(rows[0].width, 50.0f);
    EXPECT_EQ(rowText(rows[1]), "cc");
    EXPECT_EQ(rowText(rows[2]), "abcde");
    EXPECT_EQ(rowText(rows[3]), "fgh");
    EXPECT_EQ(rows[3].next, text.c_str() + text.size());

    float b[4];
    nvgTextAlign(ctx(), NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
    nvgTextLineHeight(ctx(), 1.5f);
    // At line height 1.5 each row steps 30 pixels, so four rows from a top of 7 end at 7 + 3 × 30
    // + the last row's full 20. The right edge is 5 plus the widest row, 50.
    nvgTextBoxBounds(ctx(), 5, 7, 55, text.c_str(), nullptr, b);
    EXPECT_FLOAT_EQ(b[0], 5.0f);
    EXPECT_FLOAT_EQ(b[1], 7.0f);
    EXPECT_FLOAT_EQ(b[2], 55.0f);
    EXPECT_FLOAT_EQ(b[3], 7.0f + 3 * 30.0f + 20.0f);
}

TEST_F(RecordingTest, RecordsCallsWithTheirState) {
    nvgBeginFrame(ctx(), 640, 480, 1.0f);
    nvgTranslate(ctx(), -2, -2);
    nvgBeginPath(ctx());
    nvgRoundedRect(ctx(), 1, 2, 30, 40, 3);
    NVGpaint grad =
        nvgLinearGradient(ctx(), 0, 0, 0, 10, nvgRGBA(255, 0, 0, 255), nvgRGBA(0, 0, 255, 255));
    nvgFillPaint(ctx(), grad);
    nvgFill(ctx());
    // The recorded fill carries a copy of the state at that moment: the gradient kind, the
    // transform whose element 4 is the x translation, and a scissor extent of -1 because no
    // scissor was set.
    const NVGrecordedCall& fill = last();
    EXPECT_EQ(fill.name, "nvgFill");
    EXPECT_EQ(fill.fillPaint.kind, NVG_PAINT_LINEAR);
    EXPECT_FLOAT_EQ(fill.xform[4], -2.0f);
    EXPECT_FLOAT_EQ(fill.scissorExtent[0], -1.0f);
    nvgFontFace(ctx(), "sans");
    nvgFontBlur(ctx(), 2);
    nvgText(ctx(), 3, 4, "Title", nullptr);
    EXPECT_EQ(last().name, "nvgText");
    EXPECT_EQ(last().text, "Title");
    EXPECT_EQ(last().fontFace, "sans");
    EXPECT_FLOAT_EQ(last().fontBlur, 2.0f);
    nvgEndFrame(ctx());

    const auto& calls = nvgRecordedCalls(ctx());
    auto found = std::find_if(calls.begin(), calls.end(),
                              [](const NVGrecordedCall& c) { return c.name == "nvgRoundedRect"; });
    ASSERT_NE(found, calls.end());
    // Geometry calls keep their numeric arguments in call order.
    EXPECT_EQ(found->args, (std::vector<float>{1, 2, 30, 40, 3}));
    nvgClearRecording(ctx());
    // Clearing empties the list while the context stays usable.
    EXPECT_TRUE(nvgRecordedCalls(ctx()).empty());
}

TEST_F(RecordingTest, BeginFrameResetsTheState) {
    nvgBeginFrame(ctx(), 100, 100, 1);
    nvgTranslate(ctx(), 5, 5);
    nvgStrokeWidth(ctx(), 3);
    nvgGlobalAlpha(ctx(), 0.5f);
    nvgScissor(ctx(), 0, 0, 10, 10);
    nvgFontBlur(ctx(), 2);
    // The save is left unmatched, yet the next nvgBeginFrame must still start from the defaults.
    nvgSave(ctx());
    nvgEndFrame(ctx());
    nvgBeginFrame(ctx(), 100, 100, 1);
    nvgBeginPath(ctx());
    const NVGrecordedCall& c = last();
    // Everything set in the previous frame, and the fixture's face and size 20, must be back at
    // the defaults: identity transform, stroke width 1, full alpha, no scissor, no blur, size 16,
    // no face, left-baseline alignment, a fill paint with red 1 and a stroke paint with red 0.
    EXPECT_FLOAT_EQ(c.xform[4], 0.0f);
    EXPECT_FLOAT_EQ(c.strokeWidth, 1.0f);
    EXPECT_FLOAT_EQ(c.globalAlpha, 1.0f);
    EXPECT_FLOAT_EQ(c.scissorExtent[0], -1.0f);
    EXPECT_FLOAT_EQ(c.fontBlur, 0.0f);
    EXPECT_FLOAT_EQ(c.fontSize, 16.0f);
    EXPECT_EQ(c.fontFace, "");
    EXPECT_EQ(c.textAlign, NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE);
    EXPECT_FLOAT_EQ(c.fillPaint.innerColor.r, 1.0f);
    EXPECT_FLOAT_EQ(c.strokePaint.innerColor.r, 0.0f);
    nvgEndFrame(ctx());
}

TEST_F(RecordingTest, SaveAndRestoreNest) {
    for (int i = 0; i < 8; ++i) {
        nvgSave(ctx());
        nvgTranslate(ctx(), 1, 0);
    }
    // Eight nested saves each add one unit of translation, so before each restore the x
    // translation equals the number of saves still open.
    for (int i = 8; i > 0; --i) {
        float t[6];
        nvgCurrentTransform(ctx(), t);
        EXPECT_FLOAT_EQ(t[4], static_cast<float>(i));
        nvgRestore(ctx());
    }
    nvgRestore(ctx());  // one too many does nothing
    float t[6];
    nvgCurrentTransform(ctx(), t);
    // Once every save is popped, the base state's identity transform remains.
    EXPECT_FLOAT_EQ(t[4], 0.0f);
}

TEST_F(RecordingTest, ImageHandlesAreReusedLowestFirstAndStayBelow1024) {
    const unsigned char pixel[4] = {255, 255, 255, 255};
    std::vector<int> handles;
    for (int i = 0; i < NVG_MAX_IMAGES; ++i)
        handles.push_back(nvgCreateImageRGBA(ctx(), 1, 1, 0, pixel));
    // Handles start at 1, so 0 is free to mean failure, as the full table returns on the next
    // line.
    EXPECT_EQ(handles.front(), 1);
    EXPECT_EQ(handles.back(), 1023);
    EXPECT_EQ(nvgCreateImageRGBA(ctx(), 1, 1, 0, pixel), 0);
    nvgDeleteImage(ctx(), 7);
    nvgDeleteImage(ctx(), 3);
    // Freed handles are given out lowest first, 3 before 7, whatever order they were deleted in. A
    // null pixel pointer with a valid size still gets a handle, and its size is recorded.
    EXPECT_EQ(nvgCreateImageRGBA(ctx(), 2, 3, 0, nullptr), 3);
    int w = 0, h = 0;
    nvgImageSize(ctx(), 3, &w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(nvgCreateImageRGBA(ctx(), 1, 1, 0, pixel), 7);
    // An unknown handle reports a width of 0.
    nvgImageSize(ctx(), 5000, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(nvgCreateImage(ctx(), "/no/such/file.png", 0), 0);
    // A zero width fails like a missing file.
    EXPECT_EQ(nvgCreateImageRGBA(ctx(), 0, 4, 0, pixel), 0);
}

TEST_F(RecordingTest, FontCreationFailures) {
    // An empty path, a missing file and null memory each fail with -1 and leave the fixture's font
    // findable at id 0.
    EXPECT_EQ(nvgCreateFont(ctx(), "sans", ""), -1);
    EXPECT_EQ(nvgCreateFont(ctx(), "sans", "/no/such/font.ttf"), -1);
    EXPECT_EQ(nvgCreateFontMem(ctx(), "bold", nullptr, 0, 0), -1);
    EXPECT_EQ(nvgFindFont(ctx(), "sans"), 0);
    EXPECT_EQ(nvgFindFont(ctx(), "missing"), -1);
}

// With a null context, calls that draw or change state do nothing, and each query returns its
// failure value: a 0 advance, 0 glyphs, -1 for fonts, 0 for images, a width of 0 and an empty call
// list.
TEST(NullContext, EveryCallIsHarmless) {
    NVGcontext* ctx = nullptr;
    nvgBeginFrame(ctx, 10, 10, 1);
    nvgSave(ctx);
    nvgTranslate(ctx, 1, 1);
    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, 0, 0, 5, 5, 1);
    nvgFillPaint(ctx,
                 nvgBoxGradient(ctx, 0, 0, 5, 5, 1, 2, nvgRGBA(0, 0, 0, 255), nvgRGBA(0, 0, 0, 0)));
    nvgFill(ctx);
    nvgStroke(ctx);
    nvgScissor(ctx, 0, 0, 1, 1);
    nvgIntersectScissor(ctx, 0, 0, 1, 1);
    nvgText(ctx, 0, 0, "x", nullptr);
    nvgTextBox(ctx, 0, 0, 10, "x", nullptr);
    float b[4] = {1, 1, 1, 1};
    EXPECT_FLOAT_EQ(nvgTextBounds(ctx, 0, 0, "x", nullptr, b), 0.0f);
    NVGglyphPosition pos[2];
    EXPECT_EQ(nvgTextGlyphPositions(ctx, 0, 0, "x", nullptr, pos, 2), 0);
    EXPECT_EQ(nvgCreateFontMem(ctx, "sans", fontBytes, sizeof fontBytes, 0), -1);
    EXPECT_EQ(nvgCreateFont(ctx, "sans", "x.ttf"), -1);
    EXPECT_EQ(nvgCreateImageRGBA(ctx, 1, 1, 0, fontBytes), 0);
    int w = 5, h = 5;
    nvgImageSize(ctx, 1, &w, &h);
    EXPECT_EQ(w, 0);
    nvgRestore(ctx);
    nvgEndFrame(ctx);
    nvgDeleteGL3(ctx);
    EXPECT_TRUE(nvgRecordedCalls(ctx).empty());
}

// Hue wraps, so 1 gives the same red as 0 and −2/3 gives the same green as 1/3. Byte channels are
// divided by 255, so an alpha or a blue of 51 becomes 0.2.
TEST(Colours, HslWrapsAndBytesScale) {
    const NVGcolor red = nvgHSL(0, 1, 0.5f);
    const NVGcolor alsoRed = nvgHSL(1, 1, 0.5f);
    const NVGcolor negative = nvgHSL(-2.0f / 3.0f, 1, 0.5f);  // same as 1/3: green
    EXPECT_FLOAT_EQ(red.r, 1.0f);
    EXPECT_FLOAT_EQ(red.g, 0.0f);
    EXPECT_FLOAT_EQ(alsoRed.r, 1.0f);
    EXPECT_NEAR(negative.g, 1.0f, 1e-5);
    EXPECT_NEAR(negative.r, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(nvgHSLA(0.5f, 1, 0.5f, 51).a, 0.2f);
    EXPECT_FLOAT_EQ(nvgRGBA(255, 0, 51, 255).b, 0.2f);
}

}  // namespace
