#pragma once

#include <cstddef>
#include <vector>

namespace vg {

struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    void add(const PixelRect& other);
    long long area() const { return empty() ? 0 : 1LL * (x1 - x0) * (y1 - y0); }
};

// What a frame drew, as a few rectangles that never overlap: a rectangle that overlaps another, or
// whose union with it covers no more than the two did apart, is merged with it, and past the
// limit the two whose merge adds the least area are merged. Panels, an icon row and a corner hint
// stay apart, so a frame uploads and composites only them.
class DirtyRegion {
public:
    static constexpr std::size_t kMaxRects = 8;

    void add(const PixelRect& r);
    void clear() { rects_.clear(); }
    bool empty() const { return rects_.empty(); }
    const std::vector<PixelRect>& rects() const { return rects_; }
    PixelRect bounds() const;

private:
    std::vector<PixelRect> rects_;
};

}  // namespace vg
