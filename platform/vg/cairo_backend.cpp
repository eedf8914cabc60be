/*
 * Draws the vector layer's frames into a Cairo ARGB32 image surface. beginFrame sizes or reuses
 * the surface and clears only what the previous frame drew. fill, stroke and glyphs each build a
 * device-space path or glyph run under the state's antialiasing and scissor, bound it with
 * deviceRect and hand it to paintWith. paintWith records the area in dirty_, sets the paint as
 * Cairo source and draws. endFrame presents dirty_ and keeps it for clearing next time, while
 * images are wrapped per handle, invalidated by version, with a few pre-scaled copies kept per
 * image.
 */
#include "platform/vg/cairo_backend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/vg/box_gradient.h"
#include "platform/vg/freetype_face.h"
#include "platform/vg/glyph_blur.h"
#include "platform/vg/nanovg_raster.h"
#include "platform/vg/path_geometry.h"

namespace vg {
namespace {

// Largest frame side accepted; bigger frames are cut to it.
constexpr int kMaxFrameSide = 16384;

// The six transform values come in the same order as cairo_matrix_init's xx, yx, xy, yy, x0, y0,
// so they pass straight through.
cairo_matrix_t toCairo(const float* t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t[0], t[1], t[2], t[3], t[4], t[5]);
    return m;
}

int frameSide(float size) {
    // The negated test also sends NaN to 0; otherwise the size is rounded up, so 100.2 gives 101,
    // then capped at 16384.
    if (!(size > 0)) return 0;
    return static_cast<int>(std::min<double>(std::ceil(size), kMaxFrameSide));
}

// Text is laid out by the layer, so Cairo must neither hint outlines nor round advances.
const cairo_font_options_t* fontOptions(bool antiAlias) {
    auto make = [](cairo_antialias_t aa) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, aa);
        return options;
    };
    // Both option sets are built once, on first use, and shared by every later call.
    static const cairo_font_options_t* smooth = make(CAIRO_ANTIALIAS_GRAY);
    static const cairo_font_options_t* sharp = make(CAIRO_ANTIALIAS_NONE);
    return antiAlias ? smooth : sharp;
}

void addStop(cairo_pattern_t* p, double offset, const NVGcolor& c, float alpha) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, c.a * alpha);
}

struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// A singular matrix would put Cairo into an error state for good, so such paints draw nothing.
bool invertible(const float* t) {
    // The determinant is taken in double so that products of large float entries do not overflow.
    const double det = static_cast<double>(t[0]) * t[3] - static_cast<double>(t[1]) * t[2];
    return std::isfinite(det) && std::fabs(det) > 1e-12 && std::isfinite(t[4]) &&
           std::isfinite(t[5]);
}

bool setPatternMatrix(cairo_pattern_t* p, const float* paintToDevice) {
    if (!invertible(paintToDevice)) return false;
    cairo_matrix_t m = toCairo(paintToDevice);
    // Cairo's pattern matrix maps user space to pattern space, and callers draw with an identity
    // user matrix, so the paint-to-device transform is inverted.
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return false;
    cairo_pattern_set_matrix(p, &m);
    return true;
}

}  // namespace

std::unique_ptr<FontFace> CairoBackend::createFace(const unsigned char* data, std::size_t size) {
    return FreeTypeFace::create(data, size);
}

void CairoBackend::beginFrame(NVGcontext&, float width, float height, float) {
    const int w = frameSide(width), h = frameSide(height);
    // The surface is rebuilt on the first frame, on a size change, or once the context is in an
    // error state. A new image surface starts at zero, so nothing from before needs clearing.
    if (!surface_ || w != width_ || h != height_ ||
        cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) {
        surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        cr_.reset(cairo_create(surface_.get()));
        width_ = w;
        height_ = h;
        previousDirty_.clear();
    } else {
        // Reuse relies on everything outside the previous frame's dirty rectangles being
        // transparent already, so clearing just those rectangles gives an empty frame.
        for (const PixelRect& r : previousDirty_.rects()) clearRect(r);
    }
    dirty_.clear();
    // Clip and matrix would otherwise carry over from whatever the last draw left on the context.
    cairo_reset_clip(cr_.get());
    cairo_identity_matrix(cr_.get());
}

void CairoBackend::cancelFrame(NVGcontext&) {
    if (!surface_) return;
    cairo_surface_flush(surface_.get());
    // A cancelled frame is not presented, but its pixels stay on the surface, so its area is kept
    // for clearing at the next beginFrame.
    previousDirty_ = dirty_;
}

void CairoBackend::endFrame(NVGcontext& ctx) {
    if (!surface_) return;
    cairo_surface_flush(surface_.get());
    present(dirty_, ctx.frameWidth, ctx.frameHeight);
    previousDirty_ = dirty_;
}

void CairoBackend::clearRect(const PixelRect& r) {
    if (r.empty()) return;
    // Pending Cairo drawing is flushed before its memory is overwritten; marking the rectangle
    // dirty afterwards tells Cairo the pixels changed behind its back.
    cairo_surface_flush(surface_.get());
    unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int s = stride();
    for (int y = r.y0; y < r.y1; ++y)
        std::memset(data + static_cast<std::ptrdiff_t>(y) * s + r.x0 * 4, 0, (r.x1 - r.x0) * 4);
    cairo_surface_mark_dirty_rectangle(surface_.get(), r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
}

const std::uint32_t* CairoBackend::pixels() const {
    if (!surface_) return nullptr;
    cairo_surface_flush(surface_.get());
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_.get()));
}

int CairoBackend::stride() const {
    return surface_ ? cairo_image_surface_get_stride(surface_.get()) : 0;
}

void CairoBackend::applyAntiAlias(const NVGcontext& ctx, const State& state) {
    const bool smooth = (ctx.flags & NVG_ANTIALIAS) && state.shapeAntiAlias;
    cairo_set_antialias(cr_.get(), smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CairoBackend::applyScissor(const State& state) {
    // A negative first extent means no scissor, and the clip stays as beginFrame left it.
    if (state.scissor.extent[0] < 0) return;
    cairo_t* cr = cr_.get();
    const float ex = state.scissor.extent[0], ey = state.scissor.extent[1];
    const float corners[4][2] = {{-ex, -ey}, {ex, -ey}, {ex, ey}, {-ex, ey}};
    cairo_new_path(cr);
    for (const auto& corner : corners) {
        float x, y;
        nvgTransformPoint(&x, &y, state.scissor.xform, corner[0], corner[1]);
        // A corner the transform sends to infinity or NaN is put at the origin so that Cairo
        // receives a finite path.
        if (!std::isfinite(x) || !std::isfinite(y)) x = y = 0;
        cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_clip(cr);
}

PixelRect CairoBackend::deviceRect(double x0, double y0, double x1, double y1) {
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr_.get(), &cx0, &cy0, &cx1, &cy1);
    // One pixel of margin per side covers antialiased edges; the result is then cut to the clip
    // and the frame. For extents x 10.3..20.7, y 5..8 on a 100-pixel frame with no clip, this
    // gives x 9..22, y 4..9 after rounding outward.
    x0 = std::max({x0 - 1, cx0, 0.0});
    y0 = std::max({y0 - 1, cy0, 0.0});
    x1 = std::min({x1 + 1, cx1, static_cast<double>(width_)});
    y1 = std::min({y1 + 1, cy1, static_cast<double>(height_)});
    PixelRect r;
    if (!(x1 > x0 && y1 > y0)) return r;
    r.x0 = static_cast<int>(std::floor(x0));
    r.y0 = static_cast<int>(std::floor(y0));
    r.x1 = static_cast<int>(std::ceil(x1));
    r.y1 = static_cast<int>(std::ceil(y1));
    return r;
}

cairo_surface_t* CairoBackend::imageSurface(const NVGcontext& ctx, int handle) {
    const Image* image = findImage(&ctx, handle);
    if (!image) return nullptr;
    // operator[] creates the cache entry on first use; only imageDeleted removes it.
    CachedImage& cached = images_[handle];
    // The surface wraps the image's own pixel storage without copying, with a stride of width * 4.
    // A changed version rebuilds it and drops the scaled copies made from the old pixels.
    if (!cached.surface || cached.version != image->version) {
        auto* data =
            reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image->pixels.data()));
        cached.surface.reset(cairo_image_surface_create_for_data(
            data, CAIRO_FORMAT_ARGB32, image->width, image->height, image->width * 4));
        cached.version = image->version;
        cached.scaled.clear();
    }
    return cached.surface.get();
}

cairo_surface_t* CairoBackend::scaledSurface(const NVGcontext& ctx, int handle, double sx,
                                             double sy) {
    cairo_surface_t* source = imageSurface(ctx, handle);
    if (!source) return nullptr;
    CachedImage& cached = images_[handle];
    // Scales are compared exactly, so a copy is reused only for identical factors.
    for (const ScaledImage& scaled : cached.scaled)
        if (scaled.scaleX == sx && scaled.scaleY == sy) return scaled.surface.get();
    const Image* image = findImage(&ctx, handle);
    // A 100 by 50 image at scale 1.5 gets a 150 by 75 copy.
    const double w = std::ceil(image->width * sx), h = std::ceil(image->height * sy);
    if (!(w >= 1 && h >= 1 && w <= kMaxFrameSide && h <= kMaxFrameSide)) return nullptr;
    SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h)));
    CairoPtr cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), sx, sy);
    cairo_set_source_surface(cr.get(), source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    // The context is released before the flush so that its drawing is complete when the surface
    // status is checked.
    cr.reset();
    cairo_surface_flush(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    // Only a few sizes of one image are ever drawn; an image drawn at ever new sizes keeps
    // the latest.
    constexpr std::size_t kMaxScaledImages = 4;
    // With four copies held, the oldest is dropped before the new one is added.
    if (cached.scaled.size() >= kMaxScaledImages) cached.scaled.erase(cached.scaled.begin());
    cached.scaled.push_back({sx, sy, std::move(surface)});
    return cached.scaled.back().surface.get();
}

void CairoBackend::imageDeleted(int handle) {
    images_.erase(handle);
}

template <typename Draw>
void CairoBackend::paintWith(const NVGcontext& ctx, const NVGpaint& paint, float alpha,
                             const PixelRect& area, Draw draw) {
    cairo_t* cr = cr_.get();
    // The area is recorded first, so it is cleared next frame even when the paint ends up drawing
    // nothing.
    dirty_.add(area);
    switch (paint.kind) {
        case NVG_PAINT_LINEAR:
        case NVG_PAINT_RADIAL: {
            // Pattern coordinates are paint space: the linear gradient runs along the paint's y
            // axis from 0 to extent[1], and the radial one runs from a circle of radius
            // paint.radius to one of radius paint.feather, negatives raised to 0.
            PatternPtr p(paint.kind == NVG_PAINT_LINEAR
                             ? cairo_pattern_create_linear(0, 0, 0, paint.extent[1])
                             : cairo_pattern_create_radial(0, 0, std::max(0.0f, paint.radius), 0, 0,
                                                           std::max(0.0f, paint.feather)));
            addStop(p.get(), 0, paint.innerColor, alpha);
            addStop(p.get(), 1, paint.outerColor, alpha);
            cairo_pattern_set_extend(p.get(), CAIRO_EXTEND_PAD);
            // A failed pattern or a singular paint transform leaves the source unset and skips
            // drawing.
            if (cairo_pattern_status(p.get()) != CAIRO_STATUS_SUCCESS ||
                !setPatternMatrix(p.get(), paint.xform))
                break;
            cairo_set_source(cr, p.get());
            draw();
            break;
        }
        case NVG_PAINT_BOX: {
            if (!invertible(paint.xform)) break;
            const int w = area.x1 - area.x0, h = area.y1 - area.y0;
            // The gradient is computed only for the painted area, so the temporary surface's pixel
            // (0, 0) is device (area.x0, area.y0), where it is placed as source.
            SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
            // Its bytes are written directly, so Cairo is flushed before and told of the change
            // with mark_dirty after.
            cairo_surface_flush(s.get());
            auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s.get()));
            if (!px) break;
            renderBoxGradient(paint, alpha, area.x0, area.y0, w, h, px,
                              cairo_image_surface_get_stride(s.get()) / 4);
            cairo_surface_mark_dirty(s.get());
            cairo_set_source_surface(cr, s.get(), area.x0, area.y0);
            draw();
            break;
        }
        case NVG_PAINT_IMAGE: {
            cairo_surface_t* image = imageSurface(ctx, paint.image);
            if (!image) break;
            const Image* data = findImage(&ctx, paint.image);
            float t[6];
            // t maps image pixels to device units: the image is first scaled to the paint's extent
            // (a 64-pixel-wide image with extent 128 is doubled), then the paint transform is
            // applied.
            nvgTransformScale(t, paint.extent[0] / data->width, paint.extent[1] / data->height);
            nvgTransformMultiply(t, paint.xform);
            const bool repeat = (data->flags & (NVG_IMAGE_REPEATX | NVG_IMAGE_REPEATY)) != 0;
            // Resampling is the costly part of a scaled image; drawn unrotated at whole-pixel
            // offsets, a copy resampled once gives the same pixels.
            if (!repeat && !(data->flags & NVG_IMAGE_NEAREST) && t[1] == 0 && t[2] == 0 &&
                t[0] > 0 && t[3] > 0 && (t[0] != 1 || t[3] != 1) && t[4] == std::floor(t[4]) &&
                t[5] == std::floor(t[5]) && std::fabs(t[4]) < kMaxFrameSide &&
                std::fabs(t[5]) < kMaxFrameSide) {
                // On success the copy already carries the scale, so only the whole-pixel
                // translation stays in t; on failure the original image is drawn with the full
                // transform.
                if (cairo_surface_t* scaled = scaledSurface(ctx, paint.image, t[0], t[3])) {
                    image = scaled;
                    t[0] = t[3] = 1;
                }
            }
            PatternPtr p(cairo_pattern_create_for_surface(image));
            if (!setPatternMatrix(p.get(), t)) break;
            cairo_pattern_set_extend(p.get(), repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
            cairo_pattern_set_filter(p.get(), (data->flags & NVG_IMAGE_NEAREST)
                                                  ? CAIRO_FILTER_NEAREST
                                                  : CAIRO_FILTER_GOOD);
            cairo_set_source(cr, p.get());
            const float a = paint.innerColor.a * alpha;
            if (a >= 1.0f) {
                draw();
                break;
            }
            // Partial alpha: draw into a group no larger than the area, then paint it faded.
            cairo_path_t* path = cairo_copy_path(cr);
            cairo_new_path(cr);
            cairo_rectangle(cr, area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
            cairo_clip(cr);
            cairo_append_path(cr, path);
            cairo_path_destroy(path);
            cairo_push_group(cr);
            draw();
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, std::max(0.0f, a));
            break;
        }
        default:
            cairo_set_source_rgba(cr, paint.innerColor.r, paint.innerColor.g, paint.innerColor.b,
                                  paint.innerColor.a * alpha);
            draw();
            break;
    }
}

void CairoBackend::fill(NVGcontext& ctx, const State& state) {
    if (!surface_) return;
    cairo_t* cr = cr_.get();
    cairo_save(cr);
    // With the identity matrix, path coordinates and pattern matrices are device units; save and
    // restore keep the clip and antialias setting from reaching the next draw.
    cairo_identity_matrix(cr);
    applyAntiAlias(ctx, state);
    applyScissor(state);
    cairo_new_path(cr);
    appendPath(cr, ctx.path, true);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    double x0, y0, x1, y1;
    // Extents are read before drawing, since cairo_fill consumes the path.
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    const PixelRect area = deviceRect(x0, y0, x1, y1);
    if (!area.empty()) paintWith(ctx, state.fill, state.alpha, area, [cr] { cairo_fill(cr); });
    // The path is not part of Cairo's saved state, so a path left undrawn by an empty area would
    // otherwise carry into the next operation.
    cairo_new_path(cr);
    cairo_restore(cr);
}

void CairoBackend::stroke(NVGcontext& ctx, const State& state) {
    if (!surface_) return;
    // The path is in device units, so the width is scaled too: strokeWidth 2 under an average
    // scale of 1.5 strokes 3 pixels wide; zero, negative or NaN widths draw nothing.
    const float width = state.strokeWidth * averageScale(state.xform);
    if (!(width > 0)) return;
    cairo_t* cr = cr_.get();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    applyAntiAlias(ctx, state);
    applyScissor(state);
    cairo_new_path(cr);
    appendPath(cr, ctx.path, false);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, state.lineCap == NVG_ROUND    ? CAIRO_LINE_CAP_ROUND
                           : state.lineCap == NVG_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                         : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, state.lineJoin == NVG_ROUND   ? CAIRO_LINE_JOIN_ROUND
                            : state.lineJoin == NVG_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                                          : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, state.miterLimit);
    double x0, y0, x1, y1;
    cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
    const PixelRect area = deviceRect(x0, y0, x1, y1);
    if (!area.empty()) paintWith(ctx, state.stroke, state.alpha, area, [cr] { cairo_stroke(cr); });
    cairo_new_path(cr);
    cairo_restore(cr);
}

void CairoBackend::glyphs(NVGcontext& ctx, const State& state, float x, float baseline,
                          const std::vector<PlacedGlyph>& line) {
    if (!surface_ || line.empty() || !(state.fontSize > 0) || !invertible(state.xform)) return;
    cairo_t* cr = cr_.get();
    const bool smooth = (ctx.flags & NVG_ANTIALIAS) != 0;
    const float deviceBlur = state.fontBlur * averageScale(state.xform);
    const cairo_matrix_t userToDevice = toCairo(state.xform);

    // A generous box around the line in user space, taken to device units; the glyphs are
    // clipped to it so that nothing lands outside the rectangle the frame clears and uploads.
    const float size = state.fontSize;
    // The box reaches two font sizes left, right and above, and one and a half below the baseline.
    // With size 10 and baseline 50, it spans y 30 to 65.
    const float ux0 = x + line.front().x - size * 2,
                ux1 = x + line.back().x + line.back().advance + size * 2;
    const float uy0 = baseline - size * 2, uy1 = baseline + size * 1.5f;
    float dx0 = 1e30f, dy0 = 1e30f, dx1 = -1e30f, dy1 = -1e30f;
    for (int i = 0; i < 4; ++i) {
        float px, py;
        // Bit 0 of i picks the right or left side and bit 1 the bottom or top, so all four corners
        // enter the device bounding box.
        nvgTransformPoint(&px, &py, state.xform, i & 1 ? ux1 : ux0, i & 2 ? uy1 : uy0);
        dx0 = std::min(dx0, px);
        dy0 = std::min(dy0, py);
        dx1 = std::max(dx1, px);
        dy1 = std::max(dy1, py);
    }
    // The device box is widened by the blur's reach so that blurred edges are not clipped.
    const int reach = blurReach(deviceBlur);

    std::size_t runStart = 0;
    while (runStart < line.size()) {
        const int font = line[runStart].font;
        std::size_t runEnd = runStart;
        std::vector<cairo_glyph_t> run;
        const auto* face = static_cast<const FreeTypeFace*>(ctx.fonts[font]->face.get());
        // Consecutive glyphs with the same font form one run and one cairo_show_glyphs call; the
        // first glyph always matches, so runStart always advances.
        for (; runEnd < line.size() && line[runEnd].font == font; ++runEnd) {
            const std::uint32_t cp = line[runEnd].codepoint;
            const unsigned long index = face->glyphIndex(cp);
            // A face without a space glyph still advances over spaces but draws no box.
            if (cp < 0x20 || (index == 0 && (cp == ' ' || cp == 0xA0 || cp == '\t'))) continue;
            run.push_back({index, x + line[runEnd].x, baseline});
        }
        runStart = runEnd;
        if (run.empty()) continue;

        auto showRun = [&](cairo_t* target) {
            cairo_set_font_face(target, face->cairoFace());
            cairo_set_font_size(target, face->emSize(size));
            cairo_set_font_options(target, fontOptions(smooth));
            cairo_show_glyphs(target, run.data(), static_cast<int>(run.size()));
        };

        cairo_save(cr);
        cairo_identity_matrix(cr);
        applyAntiAlias(ctx, state);
        applyScissor(state);
        const PixelRect area = deviceRect(dx0 - reach, dy0 - reach, dx1 + reach, dy1 + reach);
        if (area.empty()) {
            cairo_restore(cr);
            continue;
        }
        cairo_new_path(cr);
        cairo_rectangle(cr, area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
        cairo_clip(cr);
        if (reach == 0) {
            paintWith(ctx, state.fill, state.alpha, area, [&] {
                // Cairo fixes a pattern to the user space in effect when it is set, so the glyph
                // transform is applied only here, after paintWith set the source under the
                // identity matrix, leaving gradients and images in device space.
                cairo_set_matrix(cr, &userToDevice);
                showRun(cr);
            });
        } else {
            // Blurred text: the glyph mask is drawn alone, blurred, then used to paint.
            const int w = area.x1 - area.x0, h = area.y1 - area.y0;
            // Translating by the area's corner and then applying the user transform puts each
            // glyph at the same device position in the mask as it would have on the frame.
            SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
            {
                // The scoped context is destroyed before the flush so that the glyphs are fully
                // drawn when the mask bytes are blurred.
                CairoPtr m(cairo_create(mask.get()));
                cairo_translate(m.get(), -area.x0, -area.y0);
                cairo_transform(m.get(), &userToDevice);
                cairo_set_source_rgba(m.get(), 0, 0, 0, 1);
                showRun(m.get());
            }
            cairo_surface_flush(mask.get());
            if (unsigned char* data = cairo_image_surface_get_data(mask.get())) {
                blurMask(data, w, h, cairo_image_surface_get_stride(mask.get()), deviceBlur);
                cairo_surface_mark_dirty(mask.get());
                paintWith(ctx, state.fill, state.alpha, area,
                          [&] { cairo_mask_surface(cr, mask.get(), area.x0, area.y0); });
            }
        }
        cairo_restore(cr);
    }
}

}  // namespace vg

// Every context made here renders through its own new CairoBackend, with the caller's flags, such
// as NVG_ANTIALIAS, passed through.
NVGcontext* nvgCreateRaster(int flags) {
    return vg::createContext(std::make_unique<vg::CairoBackend>(), flags, false);
}

NVGrasterView nvgRasterView(NVGcontext* ctx) {
    NVGrasterView view;
    if (!ctx) return view;
    // The cast picks out contexts made by nvgCreateRaster; a null context, another backend or one
    // without a frame yet yields a default view.
    auto* raster = dynamic_cast<vg::CairoBackend*>(ctx->backend.get());
    if (!raster || !raster->hasFrame()) return view;
    view.pixels = raster->pixels();
    view.width = raster->width();
    view.height = raster->height();
    view.stride = raster->stride();
    view.dirtyX0 = raster->dirty().x0;
    view.dirtyY0 = raster->dirty().y0;
    view.dirtyX1 = raster->dirty().x1;
    view.dirtyY1 = raster->dirty().y1;
    return view;
}
