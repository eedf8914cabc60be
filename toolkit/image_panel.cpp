/*
 * Implements the thumbnail grid. gridSize derives the column count from the width and the row
 * count from the number of images. preferredSize, indexForPosition and draw lay cells out from
 * that grid, one step of thumb size plus spacing apart, inside the margin. Mouse motion stores the
 * hovered index, which draw shows fully opaque. A press over a thumbnail runs the callback with
 * its index.
 */
#include "toolkit/image_panel.h"

#include <algorithm>
#include <cmath>

namespace panelkit {

ImagePanel::ImagePanel(Widget* parent) : Widget(parent) {}

ImagePanel::~ImagePanel() = default;

Vector2i ImagePanel::gridSize() const {
    const int step = mThumbSize + mSpacing;
    int columns = 1;
    if (step > 0) {
        // Width 300, margin 10, thumb 64 and spacing 10 give (300 - 20 - 64) / 74 = 2.9, so 3
        // columns.
        const float t = static_cast<float>(mSize.x() - 2 * mMargin - mThumbSize) / step;
        // There is at least one column even when the widget is narrower than a thumbnail.
        columns = 1 + std::max(0, static_cast<int>(t));
    }
    const int count = static_cast<int>(mImages.size());
    // Ceiling division: 7 images in 3 columns need 3 rows.
    return Vector2i(columns, (count + columns - 1) / columns);
}

Vector2i ImagePanel::preferredSize(NVGcontext*) const {
    const Vector2i grid = gridSize();
    // Three columns of 64 with spacing and margins 10 give a width of 64 * 3 + 2 * 10 + 20 = 232.
    return Vector2i(mThumbSize * grid.x() + (grid.x() - 1) * mSpacing + 2 * mMargin,
                    mThumbSize * grid.y() + (grid.y() - 1) * mSpacing + 2 * mMargin);
}

int ImagePanel::indexForPosition(const Vector2i& p) const {
    const int step = mThumbSize + mSpacing;
    if (step <= 0) return -1;
    const float fx = static_cast<float>(p.x() - mPosition.x() - mMargin) / step;
    const float fy = static_cast<float>(p.y() - mPosition.y() - mMargin) / step;
    // Left of or above the first cell is off the grid, not in column or row 0.
    if (fx < 0.0f || fy < 0.0f) return -1;
    const float cell = static_cast<float>(mThumbSize) / step;
    // A fractional part at or past thumb / step falls in the spacing gap; with 64 and 10 the limit
    // is 0.865.
    if (!(fx - std::floor(fx) < cell && fy - std::floor(fy) < cell)) return -1;
    const Vector2i grid = gridSize();
    const int column = static_cast<int>(fx), row = static_cast<int>(fy);
    // A point right of the last column or below the last row is off the grid.
    if (column >= grid.x() || row >= grid.y()) return -1;
    const int index = column + row * grid.x();
    // The last row may be partial, so an index past the image count is rejected.
    return index < static_cast<int>(mImages.size()) ? index : -1;
}

bool ImagePanel::mouseMotionEvent(const Vector2i& p, const Vector2i&, int, int) {
    mMouseIndex = indexForPosition(p);
    return true;
}

bool ImagePanel::mouseButtonEvent(const Vector2i& p, int, bool down, int) {
    const int index = indexForPosition(p);
    // Fires on press only, for any mouse button.
    if (index >= 0 && mCallback && down) mCallback(index);
    return true;
}

void ImagePanel::draw(NVGcontext* ctx) {
    const Vector2i grid = gridSize();
    const int step = mThumbSize + mSpacing;
    const float t = static_cast<float>(mThumbSize);
    for (size_t i = 0; i < mImages.size(); ++i) {
        const int index = static_cast<int>(i);
        const float cx = mPosition.x() + mMargin + (index % grid.x()) * step;
        const float cy = mPosition.y() + mMargin + (index / grid.x()) * step;

        int w = 0, h = 0;
        nvgImageSize(ctx, mImages[i].first, &w, &h);
        // An empty image has no shape to cover the square with; its cell stays empty.
        if (w <= 0 || h <= 0) continue;
        float patternW, patternH, offsetX, offsetY;
        // The shorter side is scaled to fill the square and the longer side is centred; a 200 by
        // 100 image at 64 gives a 128 by 64 pattern shifted left 32.
        if (w < h) {
            patternW = t;
            patternH = t * h / w;
            offsetX = 0.0f;
            offsetY = -(patternH - t) * 0.5f;
        } else {
            patternW = t * w / h;
            patternH = t;
            offsetX = -(patternW - t) * 0.5f;
            offsetY = 0.0f;
        }

        const NVGpaint image =
            nvgImagePattern(ctx, cx + offsetX, cy + offsetY, patternW, patternH, 0.0f,
                            mImages[i].first, index == mMouseIndex ? 1.0f : 0.7f);
        nvgBeginPath(ctx);
        nvgRoundedRect(ctx, cx, cy, t, t, 5);
        nvgFillPaint(ctx, image);
        nvgFill(ctx);

        const NVGpaint shadow = nvgBoxGradient(ctx, cx - 1, cy, t + 2, t + 2, 5, 3,
                                               nvgRGBA(0, 0, 0, 128), nvgRGBA(0, 0, 0, 0));
        nvgBeginPath(ctx);
        // An outer rectangle with a rounded hole confines the shadow to the area around the
        // thumbnail.
        nvgRect(ctx, cx - 5, cy - 5, t + 10, t + 10);
        nvgRoundedRect(ctx, cx, cy, t, t, 6);
        nvgPathWinding(ctx, NVG_HOLE);
        nvgFillPaint(ctx, shadow);
        nvgFill(ctx);

        nvgBeginPath(ctx);
        // The inset of half a pixel keeps the one pixel outline crisp.
        nvgRoundedRect(ctx, cx + 0.5f, cy + 0.5f, t - 1, t - 1, 3.5f);
        nvgStrokeWidth(ctx, 1.0f);
        nvgStrokeColor(ctx, nvgRGBA(255, 255, 255, 80));
        nvgStroke(ctx);
    }
}

}  // namespace panelkit
