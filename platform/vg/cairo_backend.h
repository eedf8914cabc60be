#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/vg/dirty_region.h"
#include "platform/vg/vg_context.h"

namespace vg {

// Device pixels drawn into: x0, y0 inclusive, x1, y1 exclusive.
struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;

// Draws each frame with Cairo into a premultiplied ARGB32 surface of the frame's size; only the
// part drawn in the previous frame is cleared when the next one begins.
class CairoBackend : public Backend {
public:
    std::unique_ptr<FontFace> createFace(const unsigned char* data, std::size_t size) override;
    void beginFrame(NVGcontext& ctx, float width, float height, float ratio) override;
    void cancelFrame(NVGcontext& ctx) override;
    void endFrame(NVGcontext& ctx) override;
    void fill(NVGcontext& ctx, const State& state) override;
    void stroke(NVGcontext& ctx, const State& state) override;
    void glyphs(NVGcontext& ctx, const State& state, float x, float baseline,
                const std::vector<PlacedGlyph>& line) override;
    void imageDeleted(int handle) override;

    const std::uint32_t* pixels() const;
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const;
    // The bounds of what the current frame drew, and its rectangles.
    PixelRect dirty() const { return dirty_.bounds(); }
    const DirtyRegion& dirtyRegion() const { return dirty_; }
    bool hasFrame() const { return surface_ != nullptr; }

protected:
    // Called at the end of a frame with the rectangles drawn into.
    virtual void present(const DirtyRegion& /*dirty*/, float /*frameWidth*/,
                         float /*frameHeight*/) {}

private:
    // An image resampled once to a size it is drawn at without rotation.
    struct ScaledImage {
        double scaleX = 0, scaleY = 0;
        SurfacePtr surface;
    };
    struct CachedImage {
        std::uint64_t version = 0;
        SurfacePtr surface;
        std::vector<ScaledImage> scaled;
    };

    void applyScissor(const State& state);
    void applyAntiAlias(const NVGcontext& ctx, const State& state);
    // Clip-limited device rectangle of the given user-space extents.
    PixelRect deviceRect(double x0, double y0, double x1, double y1);
    // Draws the current Cairo path (or glyphs through `draw`) with the paint.
    template <typename Draw>
    void paintWith(const NVGcontext& ctx, const NVGpaint& paint, float alpha, const PixelRect& area,
                   Draw draw);
    cairo_surface_t* imageSurface(const NVGcontext& ctx, int handle);
    // The image filtered to scale (sx, sy), made on first use and kept while the image is
    // unchanged; null when it cannot be made.
    cairo_surface_t* scaledSurface(const NVGcontext& ctx, int handle, double sx, double sy);
    void clearRect(const PixelRect& r);

    SurfacePtr surface_;
    CairoPtr cr_;
    int width_ = 0, height_ = 0;
    DirtyRegion dirty_, previousDirty_;
    std::map<int, CachedImage> images_;
};

}  // namespace vg
