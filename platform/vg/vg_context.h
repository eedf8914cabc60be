#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/vg/nanovg_layer.h"
#include "platform/vg/nanovg_recording.h"

struct NVGcontext;

namespace vg {

struct Scissor {
    float xform[6];
    float extent[2];  // half size; negative without a scissor
};

struct State {
    NVGpaint fill;
    NVGpaint stroke;
    float strokeWidth;
    float miterLimit;
    int lineJoin;
    int lineCap;
    float alpha;
    float xform[6];
    Scissor scissor;
    float fontSize;
    float letterSpacing;
    float lineHeight;
    float fontBlur;
    int textAlign;
    int fontId;
    bool shapeAntiAlias;
};

State defaultState();

enum class PathOp { MoveTo, LineTo, BezierTo, Close, Winding };

// Points are in device (frame) units: the transform is applied when they are added.
struct PathCommand {
    PathOp op;
    float p[6];
    int winding;
};

struct Path {
    std::vector<PathCommand> commands;
    float lastX = 0, lastY = 0;  // the current point, in device units
};

// Font metrics for a size of 1; the back end that made the face knows its real type.
class FontFace {
public:
    virtual ~FontFace() = default;
    virtual bool hasGlyph(std::uint32_t codepoint) const = 0;
    virtual float advance(std::uint32_t codepoint) const = 0;
    virtual float ascender() const = 0;
    virtual float descender() const = 0;
    virtual float lineHeight() const = 0;
};

struct Font {
    std::string name;
    std::unique_ptr<FontFace> face;
    std::vector<unsigned char> ownedData;  // file fonts
    unsigned char* freeData = nullptr;     // memory fonts handed over with freeData
    std::vector<int> fallbacks;
    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();
};

// Pixels are premultiplied ARGB32 in native byte order, tightly packed.
struct Image {
    int width = 0;
    int height = 0;
    int flags = 0;
    std::vector<std::uint32_t> pixels;
    std::uint64_t version = 0;  // bumped on every update so back ends can refresh their copies
};

// A glyph laid out on a line: pen x relative to the line's start, its advance and bytes.
struct PlacedGlyph {
    std::uint32_t codepoint;
    int font;  // index into the context's fonts
    float x;
    float advance;
    const char* start;
    const char* end;
};

struct VerticalMetrics {
    float ascender = 0;
    float descender = 0;
    float lineHeight = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Null when the data is not a font this back end can use.
    virtual std::unique_ptr<FontFace> createFace(const unsigned char* data, std::size_t size) = 0;
    virtual void beginFrame(NVGcontext& ctx, float width, float height, float ratio) = 0;
    virtual void cancelFrame(NVGcontext& ctx) = 0;
    virtual void endFrame(NVGcontext& ctx) = 0;
    virtual void fill(NVGcontext& ctx, const State& state) = 0;
    virtual void stroke(NVGcontext& ctx, const State& state) = 0;
    // Glyphs of one line, pen positions in user units relative to (x, baseline).
    virtual void glyphs(NVGcontext& ctx, const State& state, float x, float baseline,
                        const std::vector<PlacedGlyph>& line) = 0;
    virtual void imageDeleted(int /*handle*/) {}
};

}  // namespace vg

struct NVGcontext {
    std::vector<vg::State> states;
    vg::Path path;
    std::vector<std::unique_ptr<vg::Font>> fonts;
    std::vector<std::unique_ptr<vg::Image>> images;  // index = handle - 1; null when free
    std::unique_ptr<vg::Backend> backend;
    std::unique_ptr<std::vector<NVGrecordedCall>> recording;
    int flags = 0;
    bool inFrame = false;
    float frameWidth = 0, frameHeight = 0;
    float devicePixelRatio = 1;
};

namespace vg {

State& currentState(NVGcontext* ctx);

// Appends a call to the recording, if the context records.
void record(NVGcontext* ctx, const char* name, std::initializer_list<float> args,
            const std::string& text = std::string());
void recordPaint(NVGcontext* ctx, const char* name, std::initializer_list<float> args,
                 const NVGpaint& paint);

NVGcontext* createContext(std::unique_ptr<Backend> backend, int flags, bool recording);

// Image table.
const Image* findImage(const NVGcontext* ctx, int handle);

// Text: layout of one line with fallbacks resolved; the vertical metrics of the current font.
std::vector<PlacedGlyph> layoutLine(const NVGcontext* ctx, const State& state, const char* begin,
                                    const char* end);
float lineWidth(const std::vector<PlacedGlyph>& line, const State& state);
VerticalMetrics verticalMetrics(const NVGcontext* ctx, const State& state);

float averageScale(const float* xform);

}  // namespace vg
