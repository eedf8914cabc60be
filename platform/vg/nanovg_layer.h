#pragma once

// The program's vector-drawing layer: paths, paints, images, scissors, transforms and text with
// the usual nvg... calls. Every call is harmless on a null context. Frames are drawn with Cairo
// into a premultiplied surface and composited over the current OpenGL framebuffer at the end of
// the frame; see nanovg_recording.h and nanovg_raster.h for the back ends used by the tests.

struct NVGcontext;

struct NVGcolor {
    union {
        float rgba[4];
        struct {
            float r, g, b, a;
        };
    };
};

// What a paint draws; the fields below are read according to it.
enum NVGpaintKind {
    NVG_PAINT_COLOR = 0,
    NVG_PAINT_LINEAR = 1,
    NVG_PAINT_BOX = 2,
    NVG_PAINT_RADIAL = 3,
    NVG_PAINT_IMAGE = 4,
};

// A paint lives in its own space, mapped to user space by xform (taken with the transform in
// effect when it fills). Linear: from (0, 0) to (0, extent[1]). Box: a rounded rectangle centred
// on the origin with half-size extent, corner radius and feather. Radial: inner radius `radius`,
// outer radius `feather`. Image: the image stretched over (0, 0, extent), alpha in innerColor.a.
struct NVGpaint {
    float xform[6];
    float extent[2];
    float radius;
    float feather;
    NVGcolor innerColor;
    NVGcolor outerColor;
    int image;
    int kind;
};

enum NVGwinding {
    NVG_CCW = 1,  // solid shapes
    NVG_CW = 2,   // holes
};

enum NVGsolidity {
    NVG_SOLID = 1,
    NVG_HOLE = 2,
};

enum NVGlineCap {
    NVG_BUTT,
    NVG_ROUND,
    NVG_SQUARE,
    NVG_BEVEL,
    NVG_MITER,
};

enum NVGalign {
    NVG_ALIGN_LEFT = 1 << 0,
    NVG_ALIGN_CENTER = 1 << 1,
    NVG_ALIGN_RIGHT = 1 << 2,
    NVG_ALIGN_TOP = 1 << 3,
    NVG_ALIGN_MIDDLE = 1 << 4,
    NVG_ALIGN_BOTTOM = 1 << 5,
    NVG_ALIGN_BASELINE = 1 << 6,
};

enum NVGimageFlags {
    NVG_IMAGE_GENERATE_MIPMAPS = 1 << 0,
    NVG_IMAGE_REPEATX = 1 << 1,
    NVG_IMAGE_REPEATY = 1 << 2,
    NVG_IMAGE_FLIPY = 1 << 3,
    NVG_IMAGE_PREMULTIPLIED = 1 << 4,
    NVG_IMAGE_NEAREST = 1 << 5,
};

enum NVGcreateFlags {
    NVG_ANTIALIAS = 1 << 0,
    NVG_STENCIL_STROKES = 1 << 1,
    NVG_DEBUG = 1 << 2,
};

// Image handles are 1 to 1023; 0 means none.
constexpr int NVG_MAX_IMAGES = 1023;

struct NVGglyphPosition {
    const char* str;  // start of the glyph in the string
    float x;          // pen position of the glyph
    float minx, maxx;
};

struct NVGtextRow {
    const char* start;  // first byte of the row
    const char* end;    // one past the last byte drawn on the row
    const char* next;   // where the next row starts
    float width;        // advance of the row
    float minx, maxx;
};

// Contexts. Creation needs a current OpenGL context with GLEW initialised and returns null when
// the composite cannot be set up; deletion needs the same OpenGL context current.
NVGcontext* nvgCreateGL3(int flags);
// Deletes a context of any back end (GL, raster or recording).
void nvgDeleteGL3(NVGcontext* ctx);

// Frames. The ratio is a quality hint only: geometry is in frame units.
void nvgBeginFrame(NVGcontext* ctx, float windowWidth, float windowHeight, float devicePixelRatio);
void nvgCancelFrame(NVGcontext* ctx);
void nvgEndFrame(NVGcontext* ctx);

// Colours: components 0 to 1 (floats) or 0 to 255 (bytes), straight alpha.
NVGcolor nvgRGB(unsigned char r, unsigned char g, unsigned char b);
NVGcolor nvgRGBf(float r, float g, float b);
NVGcolor nvgRGBA(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
NVGcolor nvgRGBAf(float r, float g, float b, float a);
NVGcolor nvgLerpRGBA(NVGcolor c0, NVGcolor c1, float u);
NVGcolor nvgTransRGBA(NVGcolor c, unsigned char a);
NVGcolor nvgTransRGBAf(NVGcolor c, float a);
// Hue in turns (wraps, negative too), saturation and lightness 0 to 1.
NVGcolor nvgHSL(float h, float s, float l);
NVGcolor nvgHSLA(float h, float s, float l, unsigned char a);

// State: a stack of at least 32 entries; restore without a save does nothing.
void nvgSave(NVGcontext* ctx);
void nvgRestore(NVGcontext* ctx);
void nvgReset(NVGcontext* ctx);

void nvgShapeAntiAlias(NVGcontext* ctx, int enabled);
void nvgStrokeColor(NVGcontext* ctx, NVGcolor color);
void nvgStrokePaint(NVGcontext* ctx, NVGpaint paint);
void nvgFillColor(NVGcontext* ctx, NVGcolor color);
void nvgFillPaint(NVGcontext* ctx, NVGpaint paint);
void nvgMiterLimit(NVGcontext* ctx, float limit);
void nvgStrokeWidth(NVGcontext* ctx, float size);
void nvgLineCap(NVGcontext* ctx, int cap);
void nvgLineJoin(NVGcontext* ctx, int join);
void nvgGlobalAlpha(NVGcontext* ctx, float alpha);

// Transforms: [a b c d e f] maps (x, y) to (a x + c y + e, b x + d y + f).
void nvgResetTransform(NVGcontext* ctx);
void nvgTransform(NVGcontext* ctx, float a, float b, float c, float d, float e, float f);
void nvgTranslate(NVGcontext* ctx, float x, float y);
void nvgRotate(NVGcontext* ctx, float angle);
void nvgSkewX(NVGcontext* ctx, float angle);
void nvgSkewY(NVGcontext* ctx, float angle);
void nvgScale(NVGcontext* ctx, float x, float y);
void nvgCurrentTransform(NVGcontext* ctx, float* xform);

void nvgTransformIdentity(float* dst);
void nvgTransformTranslate(float* dst, float tx, float ty);
void nvgTransformScale(float* dst, float sx, float sy);
void nvgTransformRotate(float* dst, float a);
void nvgTransformSkewX(float* dst, float a);
void nvgTransformSkewY(float* dst, float a);
// dst = dst then src (src applied after dst).
void nvgTransformMultiply(float* dst, const float* src);
// dst = src then dst.
void nvgTransformPremultiply(float* dst, const float* src);
// Returns 1 on success, 0 when src is not invertible (dst becomes the identity).
int nvgTransformInverse(float* dst, const float* src);
void nvgTransformPoint(float* dstx, float* dsty, const float* xform, float srcx, float srcy);

float nvgDegToRad(float deg);
float nvgRadToDeg(float rad);

// Images. RGBA data is straight unless NVG_IMAGE_PREMULTIPLIED is given; files are PNG (or any
// format stb_image reads), straight. Returns the handle, 0 on failure or when all are taken.
int nvgCreateImage(NVGcontext* ctx, const char* filename, int imageFlags);
int nvgCreateImageMem(NVGcontext* ctx, int imageFlags, unsigned char* data, int ndata);
int nvgCreateImageRGBA(NVGcontext* ctx, int w, int h, int imageFlags, const unsigned char* data);
void nvgUpdateImage(NVGcontext* ctx, int image, const unsigned char* data);
// Unknown handles give 0 × 0.
void nvgImageSize(NVGcontext* ctx, int image, int* w, int* h);
void nvgDeleteImage(NVGcontext* ctx, int image);

// Paints, in user space at the time they fill.
NVGpaint nvgLinearGradient(NVGcontext* ctx, float sx, float sy, float ex, float ey, NVGcolor icol,
                           NVGcolor ocol);
NVGpaint nvgBoxGradient(NVGcontext* ctx, float x, float y, float w, float h, float r, float f,
                        NVGcolor icol, NVGcolor ocol);
NVGpaint nvgRadialGradient(NVGcontext* ctx, float cx, float cy, float inr, float outr,
                           NVGcolor icol, NVGcolor ocol);
NVGpaint nvgImagePattern(NVGcontext* ctx, float ox, float oy, float ex, float ey, float angle,
                         int image, float alpha);

// Scissor: a rectangle in the current transform; fractional edges give partial coverage.
void nvgScissor(NVGcontext* ctx, float x, float y, float w, float h);
void nvgIntersectScissor(NVGcontext* ctx, float x, float y, float w, float h);
void nvgResetScissor(NVGcontext* ctx);

// Paths: points are transformed when added; the path survives fill and stroke.
void nvgBeginPath(NVGcontext* ctx);
void nvgMoveTo(NVGcontext* ctx, float x, float y);
void nvgLineTo(NVGcontext* ctx, float x, float y);
void nvgBezierTo(NVGcontext* ctx, float c1x, float c1y, float c2x, float c2y, float x, float y);
void nvgQuadTo(NVGcontext* ctx, float cx, float cy, float x, float y);
void nvgArcTo(NVGcontext* ctx, float x1, float y1, float x2, float y2, float radius);
void nvgClosePath(NVGcontext* ctx);
// NVG_SOLID / NVG_CCW or NVG_HOLE / NVG_CW for the current sub-path.
void nvgPathWinding(NVGcontext* ctx, int dir);
// Angles in radians; NVG_CW increases the angle (clockwise on screen). Joined to the current
// point by a line when the path has one.
void nvgArc(NVGcontext* ctx, float cx, float cy, float r, float a0, float a1, int dir);
void nvgRect(NVGcontext* ctx, float x, float y, float w, float h);
void nvgRoundedRect(NVGcontext* ctx, float x, float y, float w, float h, float r);
void nvgRoundedRectVarying(NVGcontext* ctx, float x, float y, float w, float h, float radTopLeft,
                           float radTopRight, float radBottomRight, float radBottomLeft);
void nvgEllipse(NVGcontext* ctx, float cx, float cy, float rx, float ry);
void nvgCircle(NVGcontext* ctx, float cx, float cy, float r);
void nvgFill(NVGcontext* ctx);
void nvgStroke(NVGcontext* ctx);

// Fonts. Memory fonts are not copied (freed with free() at deletion when freeData is not 0).
// Return the font id, -1 on failure (always on a null context).
int nvgCreateFont(NVGcontext* ctx, const char* name, const char* filename);
int nvgCreateFontMem(NVGcontext* ctx, const char* name, unsigned char* data, int ndata,
                     int freeData);
int nvgFindFont(NVGcontext* ctx, const char* name);
int nvgAddFallbackFontId(NVGcontext* ctx, int baseFont, int fallbackFont);
int nvgAddFallbackFont(NVGcontext* ctx, const char* baseFont, const char* fallbackFont);

// Text state. The size is the height from descender to ascender in pixels.
void nvgFontSize(NVGcontext* ctx, float size);
void nvgFontBlur(NVGcontext* ctx, float blur);
void nvgTextLetterSpacing(NVGcontext* ctx, float spacing);
// Rows of a text box advance by line height × the font's line height.
void nvgTextLineHeight(NVGcontext* ctx, float lineHeight);
void nvgTextAlign(NVGcontext* ctx, int align);
void nvgFontFaceId(NVGcontext* ctx, int font);
void nvgFontFace(NVGcontext* ctx, const char* font);

// Text is UTF-8; end may be null (up to the terminating zero). An invalid sequence is U+FFFD.
// Returns the x where the text ends.
float nvgText(NVGcontext* ctx, float x, float y, const char* string, const char* end);
// Rows broken at breakRowWidth, each aligned inside it, advancing by the line height.
void nvgTextBox(NVGcontext* ctx, float x, float y, float breakRowWidth, const char* string,
                const char* end);
// Returns the advance; bounds (xmin, ymin, xmax, ymax) may be null.
float nvgTextBounds(NVGcontext* ctx, float x, float y, const char* string, const char* end,
                    float* bounds);
void nvgTextBoxBounds(NVGcontext* ctx, float x, float y, float breakRowWidth, const char* string,
                      const char* end, float* bounds);
// At most maxPositions glyphs; returns how many were written.
int nvgTextGlyphPositions(NVGcontext* ctx, float x, float y, const char* string, const char* end,
                          NVGglyphPosition* positions, int maxPositions);
// Ascender (positive), descender (negative) and line height of the current font and size.
void nvgTextMetrics(NVGcontext* ctx, float* ascender, float* descender, float* lineh);
int nvgTextBreakLines(NVGcontext* ctx, const char* string, const char* end, float breakRowWidth,
                      NVGtextRow* rows, int maxRows);
