/*
 * Provides the NanoVG-style text calls. Fonts are read from a file or taken from memory, given a
 * face by the back end and kept in the context's font list, whose indices serve as font ids.
 * vg::layoutLine turns a UTF-8 range into glyphs with pen positions, choosing a fallback font per
 * code point. Every measuring, wrapping and drawing call works from that layout plus the current
 * state's size, spacing and alignment. Drawing hands one line at a time to the back end, and only
 * while a frame is open; setters record the call before changing the current state.
 */
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/vg/utf8_decoder.h"
#include "platform/vg/vg_context.h"

using vg::currentState;
using vg::record;

namespace {

// Masks for the horizontal and vertical groups of alignment bits, so nvgTextBox can keep one group
// of the state's alignment and replace the other.
constexpr int kHorizontalAlign = NVG_ALIGN_LEFT | NVG_ALIGN_CENTER | NVG_ALIGN_RIGHT;
constexpr int kVerticalAlign =
    NVG_ALIGN_TOP | NVG_ALIGN_MIDDLE | NVG_ALIGN_BOTTOM | NVG_ALIGN_BASELINE;

// An end before the start is an empty text.
const char* textEnd(const char* string, const char* end) {
    // A null end means the text is NUL-terminated, so its length is taken with strlen.
    if (!end) return string + std::strlen(string);
    return end < string ? string : end;
}

// Copies the text for the recording; a null string gives an empty copy.
std::string textOf(const char* string, const char* end) {
    if (!string) return std::string();
    return std::string(string, textEnd(string, end));
}

// A font id is valid only as an index into the context's font list, so -1, used for no font, fails
// the check.
bool validFont(const NVGcontext* ctx, int font) {
    return font >= 0 && font < static_cast<int>(ctx->fonts.size());
}

// Takes over the font object. When the back end gives no face, it returns -1 and the object is
// destroyed here, releasing its owned file bytes or the memory it was handed. On success the id is
// the new font's index, which is the list size before the push.
int addFont(NVGcontext* ctx, const char* name, const unsigned char* data, std::size_t size,
            std::unique_ptr<vg::Font> font) {
    font->face = ctx->backend->createFace(data, size);
    if (!font->face) return -1;
    font->name = name;
    ctx->fonts.push_back(std::move(font));
    return static_cast<int>(ctx->fonts.size()) - 1;
}

// Baseline relative to the y given, for the vertical alignment bits.
float baselineOffset(int align, const vg::VerticalMetrics& m) {
    // TOP is tested first, so with several vertical bits set it wins, then MIDDLE, then BOTTOM;
    // BASELINE or no vertical bit leaves y on the baseline. With TOP, baseline minus ascender (the
    // top used by the bounds calls) equals y.
    if (align & NVG_ALIGN_TOP) return m.ascender;
    if (align & NVG_ALIGN_MIDDLE) return (m.ascender + m.descender) * 0.5f;
    if (align & NVG_ALIGN_BOTTOM) return m.descender;
    return 0.0f;
}

// Shifts the line's start so that x becomes its centre or right end; CENTER is tested before
// RIGHT, and LEFT or no bit gives 0. Example: width 40 centred gives -20.
float horizontalOffset(int align, float width) {
    if (align & NVG_ALIGN_CENTER) return -width * 0.5f;
    if (align & NVG_ALIGN_RIGHT) return -width;
    return 0.0f;
}

// Word separators for breakLines; they are skipped at a row start and never count as overflowing.
bool isSpace(std::uint32_t c) {
    return c == ' ' || c == '\t' || c == 0x00A0;
}
// A CR, LF or CR LF pair ends a row, and breakLines consumes the pair as one break.
bool isNewline(std::uint32_t c) {
    return c == '\n' || c == '\r';
}

// Greedy word wrap; words longer than the width are split between glyphs.
std::vector<NVGtextRow> breakLines(const NVGcontext* ctx, const vg::State& state,
                                   const char* string, const char* end, float breakWidth,
                                   int maxRows) {
    std::vector<NVGtextRow> rows;
    // The whole range is laid out once as a single line. Row widths come from differences of pen
    // x, so letter spacing between glyphs of a row is counted and spacing after its last glyph is
    // not.
    const std::vector<vg::PlacedGlyph> g = vg::layoutLine(ctx, state, string, end);
    const std::size_t n = g.size();
    auto rightOf = [&](std::size_t j) { return g[j].x + g[j].advance; };
    // Builds a row from glyphs [first, last) with its next row at glyph next. An index at n maps
    // to the end of the text, and an empty range gives a zero-width row whose end equals its
    // start.
    auto addRow = [&](std::size_t first, std::size_t last, std::size_t next) {
        NVGtextRow row;
        row.start = first < n ? g[first].start : end;
        row.end = last > first ? g[last - 1].end : row.start;
        row.next = next < n ? g[next].start : end;
        row.width = last > first ? rightOf(last - 1) - g[first].x : 0.0f;
        // minx and maxx are relative to the row's own start and span its width.
        row.minx = 0.0f;
        row.maxx = row.width;
        rows.push_back(row);
    };
    // Each pass adds at most one row, so the result never holds more than maxRows rows even if
    // text remains.
    std::size_t i = 0;
    while (i < n && static_cast<int>(rows.size()) < maxRows) {
        while (i < n && isSpace(g[i].codepoint)) ++i;
        // Spaces after the last break produce no row.
        if (i >= n) break;
        // A break right at the row start, after any skipped spaces, gives an empty row, so blank
        // lines keep their place.
        if (isNewline(g[i].codepoint)) {
            std::size_t next = i + 1;
            if (g[i].codepoint == '\r' && next < n && g[next].codepoint == '\n') ++next;
            addRow(i, i, next);
            i = next;
            continue;
        }
        // Overflow is measured from this row's first glyph, because pen x keeps counting from the
        // start of the text.
        const float startX = g[i].x;
        // wordStart is the first glyph of the current or last word, wordEnd the glyph after the
        // last word closed by a space, and contentEnd one past the last non-space glyph, so rows
        // drop trailing spaces.
        std::size_t wordStart = i, wordEnd = i, contentEnd = i;
        bool inWord = false;
        std::size_t j = i;
        bool done = false;
        for (; j < n; ++j) {
            const std::uint32_t c = g[j].codepoint;
            if (isNewline(c)) {
                std::size_t next = j + 1;
                if (c == '\r' && next < n && g[next].codepoint == '\n') ++next;
                // A break inside the row ends it at its last non-space glyph, and the next row
                // starts after the break characters.
                addRow(i, contentEnd, next);
                i = next;
                done = true;
                break;
            }
            // Spaces never trigger a wrap, so spaces at a row's end may overhang the width without
            // starting a new row.
            if (isSpace(c)) {
                if (inWord) wordEnd = j;
                inWord = false;
                continue;
            }
            if (!inWord) wordStart = j;
            inWord = true;
            // j > i keeps at least one glyph per row, so a width narrower than one glyph still
            // makes progress.
            if (rightOf(j) - startX > breakWidth && j > i) {
                // Example: glyphs 10 wide, width 35, text "ab cd". At c the right edge 40 exceeds
                // 35 and wordEnd is 2, so the row is "ab" with width 20 and the next row starts at
                // c.
                if (wordEnd > i) {
                    addRow(i, wordEnd, wordStart);
                    i = wordStart;
                } else {
                    // No space has closed a word in this row yet, so the word is cut before glyph
                    // j, which starts the next row.
                    addRow(i, j, j);
                    i = j;
                }
                done = true;
                break;
            }
            contentEnd = j + 1;
        }
        // The end of the text was reached without a break or overflow, so the rest becomes the
        // last row and its next is the end of the text.
        if (!done) {
            addRow(i, contentEnd, n);
            i = n;
        }
    }
    return rows;
}

void drawLine(NVGcontext* ctx, const vg::State& state, float x, float y, const char* string,
              const char* end) {
    // Lays the range out again so that a sub-range, such as one row of nvgTextBox, is placed from
    // its own start at pen x 0.
    const std::vector<vg::PlacedGlyph> line = vg::layoutLine(ctx, state, string, end);
    const vg::VerticalMetrics m = vg::verticalMetrics(ctx, state);
    const float width = vg::lineWidth(line, state);
    // Alignment shifts the start left by part of the width; the back end receives pen positions
    // relative to this start and the aligned baseline.
    const float startX = x + horizontalOffset(state.textAlign, width);
    // Outside a frame nothing is drawn, although callers still measure and record.
    if (ctx->inFrame && !line.empty())
        ctx->backend->glyphs(*ctx, state, startX, y + baselineOffset(state.textAlign, m), line);
}

}  // namespace

namespace vg {

std::vector<PlacedGlyph> layoutLine(const NVGcontext* ctx, const State& state, const char* begin,
                                    const char* end) {
    std::vector<PlacedGlyph> line;
    // Null text or an invalid current font gives an empty line, which measures as zero width and
    // draws nothing.
    if (!begin || !validFont(ctx, state.fontId)) return line;
    const Font& base = *ctx->fonts[state.fontId];
    float x = 0.0f;
    const char* p = begin;
    // decodeUtf8 moves p forward by at least one byte and never past end, so the loop ends; each
    // glyph keeps its source bytes [start, p).
    while (p < end) {
        const char* start = p;
        const std::uint32_t cp = decodeUtf8(p, end);
        int font = state.fontId;
        // When the chosen font lacks the code point, its fallbacks are tried in the order they
        // were added and the first that has it is used. If none has it, the base font is kept.
        if (!base.face->hasGlyph(cp)) {
            for (int fallback : base.fallbacks) {
                if (ctx->fonts[fallback]->face->hasGlyph(cp)) {
                    font = fallback;
                    break;
                }
            }
        }
        // Face advances are for size 1, so they scale with fontSize, and letter spacing is added
        // to the pen after each glyph. Example: size 16, advances 0.5 and spacing 2 give pen x of
        // 0, 10 and 20.
        const float advance = ctx->fonts[font]->face->advance(cp) * state.fontSize;
        line.push_back({cp, font, x, advance, start, p});
        x += advance + state.letterSpacing;
    }
    return line;
}

// Spans from the first glyph's pen x to the last glyph's right edge, so the spacing after the last
// glyph is not counted; the state is not used.
float lineWidth(const std::vector<PlacedGlyph>& line, const State&) {
    if (line.empty()) return 0.0f;
    return line.back().x + line.back().advance - line.front().x;
}

VerticalMetrics verticalMetrics(const NVGcontext* ctx, const State& state) {
    VerticalMetrics m;
    // Without a valid font all three metrics stay 0.
    if (!validFont(ctx, state.fontId)) return m;
    const FontFace& face = *ctx->fonts[state.fontId]->face;
    // Face metrics are for size 1 and scale with the font size.
    m.ascender = face.ascender() * state.fontSize;
    m.descender = face.descender() * state.fontSize;
    m.lineHeight = face.lineHeight() * state.fontSize;
    return m;
}

}  // namespace vg

int nvgCreateFont(NVGcontext* ctx, const char* name, const char* filename) {
    if (!ctx) return -1;
    // The call is recorded before the arguments are checked, so failed loads appear in the
    // recording too; name and filename are joined by a newline.
    record(ctx, "nvgCreateFont", {},
           std::string(name ? name : "") + "\n" + (filename ? filename : ""));
    if (!name || !filename) return -1;
    std::ifstream in(filename, std::ios::binary);
    // A file that cannot be opened, or that turns out empty below, returns -1.
    if (!in) return -1;
    auto font = std::make_unique<vg::Font>();
    // The whole file is read into the font's own buffer. The face gets a pointer into it, which
    // stays valid because the vector is not changed again and lives as long as the font.
    font->ownedData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (font->ownedData.empty()) return -1;
    const unsigned char* data = font->ownedData.data();
    const std::size_t size = font->ownedData.size();
    return addFont(ctx, name, data, size, std::move(font));
}

int nvgCreateFontMem(NVGcontext* ctx, const char* name, unsigned char* data, int ndata,
                     int freeData) {
    if (!ctx) return -1;
    record(ctx, "nvgCreateFontMem", {static_cast<float>(ndata), static_cast<float>(freeData)},
           name ? name : "");
    auto font = std::make_unique<vg::Font>();
    if (freeData) font->freeData = data;  // handed over: freed with the font, or now on failure
    if (!name || !data || ndata <= 0) return -1;
    return addFont(ctx, name, data, static_cast<std::size_t>(ndata), std::move(font));
}

int nvgFindFont(NVGcontext* ctx, const char* name) {
    if (!ctx || !name) return -1;
    // Linear search; with duplicate names, the font added first wins.
    for (std::size_t i = 0; i < ctx->fonts.size(); ++i) {
        if (ctx->fonts[i]->name == name) return static_cast<int>(i);
    }
    return -1;
}

int nvgAddFallbackFontId(NVGcontext* ctx, int baseFont, int fallbackFont) {
    // Both ids must name existing fonts, otherwise the result is 0 and nothing is recorded.
    // Duplicates are not checked, so the same fallback can be listed twice.
    if (!ctx || !validFont(ctx, baseFont) || !validFont(ctx, fallbackFont)) return 0;
    record(ctx, "nvgAddFallbackFontId",
           {static_cast<float>(baseFont), static_cast<float>(fallbackFont)});
    ctx->fonts[baseFont]->fallbacks.push_back(fallbackFont);
    return 1;
}

int nvgAddFallbackFont(NVGcontext* ctx, const char* baseFont, const char* fallbackFont) {
    // An unknown name turns into -1, which nvgAddFallbackFontId rejects with 0.
    return nvgAddFallbackFontId(ctx, nvgFindFont(ctx, baseFont), nvgFindFont(ctx, fallbackFont));
}

void nvgFontSize(NVGcontext* ctx, float size) {
    if (!ctx) return;
    record(ctx, "nvgFontSize", {size});
    currentState(ctx).fontSize = size;
}

void nvgFontBlur(NVGcontext* ctx, float blur) {
    if (!ctx) return;
    record(ctx, "nvgFontBlur", {blur});
    currentState(ctx).fontBlur = blur;
}

void nvgTextLetterSpacing(NVGcontext* ctx, float spacing) {
    if (!ctx) return;
    record(ctx, "nvgTextLetterSpacing", {spacing});
    currentState(ctx).letterSpacing = spacing;
}

void nvgTextLineHeight(NVGcontext* ctx, float lineHeight) {
    if (!ctx) return;
    record(ctx, "nvgTextLineHeight", {lineHeight});
    // A multiplier on the font's own line height, used as the row step by the text box calls.
    currentState(ctx).lineHeight = lineHeight;
}

void nvgTextAlign(NVGcontext* ctx, int align) {
    if (!ctx) return;
    record(ctx, "nvgTextAlign", {static_cast<float>(align)});
    // Horizontal and vertical bits are stored as given; horizontalOffset and baselineOffset decide
    // which bit wins when several are set.
    currentState(ctx).textAlign = align;
}

void nvgFontFaceId(NVGcontext* ctx, int font) {
    if (!ctx) return;
    record(ctx, "nvgFontFaceId", {static_cast<float>(font)});
    // An out-of-range id sets the font to -1, after which text calls lay out nothing.
    currentState(ctx).fontId = validFont(ctx, font) ? font : -1;
}

void nvgFontFace(NVGcontext* ctx, const char* font) {
    if (!ctx) return;
    record(ctx, "nvgFontFace", {}, font ? font : "");
    // A null or unknown name also gives -1.
    currentState(ctx).fontId = nvgFindFont(ctx, font);
}

float nvgText(NVGcontext* ctx, float x, float y, const char* string, const char* end) {
    // Without text the pen stays at x.
    if (!ctx || !string) return x;
    end = textEnd(string, end);
    record(ctx, "nvgText", {x, y}, textOf(string, end));
    const vg::State& state = currentState(ctx);
    const std::vector<vg::PlacedGlyph> line = vg::layoutLine(ctx, state, string, end);
    const float width = vg::lineWidth(line, state);
    drawLine(ctx, state, x, y, string, end);
    // Returns the right end of the drawn text: x shifted by the alignment, plus the width.
    // Example: width 40 centred at x 100 draws from 80 and returns 120.
    return x + horizontalOffset(state.textAlign, width) + width;
}

void nvgTextBox(NVGcontext* ctx, float x, float y, float breakRowWidth, const char* string,
                const char* end) {
    if (!ctx || !string) return;
    end = textEnd(string, end);
    record(ctx, "nvgTextBox", {x, y, breakRowWidth}, textOf(string, end));
    // Works on a copy, so forcing the alignment below does not change the context's state.
    vg::State state = currentState(ctx);
    const int halign = state.textAlign & kHorizontalAlign;
    // The row step is the font's line height times the state's multiplier, for example 20 × 1.5 =
    // 30.
    const float lineStep = vg::verticalMetrics(ctx, state).lineHeight * state.lineHeight;
    // Each row is aligned inside the box here, so drawLine must not shift it again. Only the
    // vertical bits are passed on, and they apply to each row's y.
    state.textAlign = NVG_ALIGN_LEFT | (state.textAlign & kVerticalAlign);
    // 1 << 30 serves as no row limit.
    for (const NVGtextRow& row : breakLines(ctx, state, string, end, breakRowWidth, 1 << 30)) {
        float rx = x;
        if (halign & NVG_ALIGN_CENTER) {
            // Example: at x 10, a box of 100 and a row of 40 centred starts at 10 + 50 - 20 = 40.
            rx = x + breakRowWidth * 0.5f - row.width * 0.5f;
        } else if (halign & NVG_ALIGN_RIGHT) {
            rx = x + breakRowWidth - row.width;
        }
        drawLine(ctx, state, rx, y, row.start, row.end);
        y += lineStep;
    }
}

float nvgTextBounds(NVGcontext* ctx, float x, float y, const char* string, const char* end,
                    float* bounds) {
    if (!ctx || !string) {
        // Without a context or text, the box is zeroed and the width is 0.
        if (bounds) bounds[0] = bounds[1] = bounds[2] = bounds[3] = 0.0f;
        return 0.0f;
    }
    end = textEnd(string, end);
    const vg::State& state = currentState(ctx);
    const std::vector<vg::PlacedGlyph> line = vg::layoutLine(ctx, state, string, end);
    const float width = vg::lineWidth(line, state);
    if (bounds) {
        const vg::VerticalMetrics m = vg::verticalMetrics(ctx, state);
        const float startX = x + horizontalOffset(state.textAlign, width);
        // The box spans the aligned line horizontally and runs from baseline minus ascender to
        // baseline minus descender, using the font's metrics rather than the glyphs drawn.
        const float baseline = y + baselineOffset(state.textAlign, m);
        bounds[0] = startX;
        bounds[1] = baseline - m.ascender;
        bounds[2] = startX + width;
        bounds[3] = baseline - m.descender;
    }
    // The width is returned whether or not bounds is given, and without alignment applied.
    return width;
}

void nvgTextBoxBounds(NVGcontext* ctx, float x, float y, float breakRowWidth, const char* string,
                      const char* end, float* bounds) {
    if (!bounds) return;
    // Without a context, text or rows, the bounds stay an empty box at (x, y).
    bounds[0] = bounds[2] = x;
    bounds[1] = bounds[3] = y;
    if (!ctx || !string) return;
    end = textEnd(string, end);
    const vg::State& state = currentState(ctx);
    const vg::VerticalMetrics m = vg::verticalMetrics(ctx, state);
    const float lineStep = m.lineHeight * state.lineHeight;
    const float baseline = baselineOffset(state.textAlign, m);
    // Each row's vertical extent relative to its y, placed by the vertical alignment as in
    // nvgTextBounds.
    const float top = baseline - m.ascender, bottom = baseline - m.descender;
    const int halign = state.textAlign & kHorizontalAlign;
    const std::vector<NVGtextRow> rows =
        breakLines(ctx, state, string, end, breakRowWidth, 1 << 30);
    if (rows.empty()) return;
    // Sentinels that the first row replaces.
    float minx = 1e30f, maxx = -1e30f, miny = 1e30f, maxy = -1e30f;
    for (const NVGtextRow& row : rows) {
        // Rows are placed with the same horizontal rule as nvgTextBox.
        float rx = x;
        if (halign & NVG_ALIGN_CENTER) {
            rx = x + breakRowWidth * 0.5f - row.width * 0.5f;
        } else if (halign & NVG_ALIGN_RIGHT) {
            rx = x + breakRowWidth - row.width;
        }
        minx = std::min(minx, rx);
        maxx = std::max(maxx, rx + row.width);
        miny = std::min(miny, y + top);
        maxy = std::max(maxy, y + bottom);
        y += lineStep;
    }
    bounds[0] = minx;
    bounds[1] = miny;
    bounds[2] = maxx;
    bounds[3] = maxy;
}

int nvgTextGlyphPositions(NVGcontext* ctx, float x, float y, const char* string, const char* end,
                          NVGglyphPosition* positions, int maxPositions) {
    (void)y;
    // y does not affect the positions, which are horizontal only; a zero or negative maxPositions
    // gives 0.
    if (!ctx || !string || !positions || maxPositions <= 0) return 0;
    end = textEnd(string, end);
    const vg::State& state = currentState(ctx);
    const std::vector<vg::PlacedGlyph> line = vg::layoutLine(ctx, state, string, end);
    // Positions follow the horizontal alignment of the whole line.
    const float startX = x + horizontalOffset(state.textAlign, vg::lineWidth(line, state));
    int count = 0;
    for (const vg::PlacedGlyph& g : line) {
        // Output stops at maxPositions, so the returned count is at most that.
        if (count >= maxPositions) break;
        NVGglyphPosition& pos = positions[count++];
        pos.str = g.start;
        pos.x = startX + g.x;
        // Each glyph's extent is its advance from its pen x, and letter spacing falls in the gap
        // to the next glyph.
        pos.minx = pos.x;
        pos.maxx = pos.x + g.advance;
    }
    return count;
}

void nvgTextMetrics(NVGcontext* ctx, float* ascender, float* descender, float* lineh) {
    vg::VerticalMetrics m;
    // With no context or no valid font, all three outputs are 0; null output pointers are skipped.
    if (ctx) m = vg::verticalMetrics(ctx, currentState(ctx));
    if (ascender) *ascender = m.ascender;
    if (descender) *descender = m.descender;
    if (lineh) *lineh = m.lineHeight;
}

int nvgTextBreakLines(NVGcontext* ctx, const char* string, const char* end, float breakRowWidth,
                      NVGtextRow* rows, int maxRows) {
    if (!ctx || !string || !rows || maxRows <= 0) return 0;
    end = textEnd(string, end);
    const std::vector<NVGtextRow> found =
        breakLines(ctx, currentState(ctx), string, end, breakRowWidth, maxRows);
    for (std::size_t i = 0; i < found.size(); ++i) rows[i] = found[i];
    return static_cast<int>(found.size());
}
