#include "platform/vg/dirty_region.h"

#include <algorithm>

namespace vg {

void PixelRect::add(const PixelRect& other) {
    if (other.empty()) return;
    if (empty()) {
        *this = other;
        return;
    }
    x0 = std::min(x0, other.x0);
    y0 = std::min(y0, other.y0);
    x1 = std::max(x1, other.x1);
    y1 = std::max(y1, other.y1);
}

namespace {

PixelRect unionOf(PixelRect a, const PixelRect& b) {
    a.add(b);
    return a;
}

}  // namespace

void DirtyRegion::add(const PixelRect& r) {
    if (r.empty()) return;
    PixelRect merged = r;
    // A merge can make the grown rectangle worth merging with another: repeat until none is.
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            const PixelRect both = unionOf(rects_[i], merged);
            if (both.area() <= rects_[i].area() + merged.area()) {
                merged = both;
                rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
                again = true;
                break;
            }
        }
    }
    rects_.push_back(merged);
    while (rects_.size() > kMaxRects) {
        std::size_t bestA = 0, bestB = 1;
        long long bestGrowth = -1;
        for (std::size_t a = 0; a < rects_.size(); ++a)
            for (std::size_t b = a + 1; b < rects_.size(); ++b) {
                const long long growth =
                    unionOf(rects_[a], rects_[b]).area() - rects_[a].area() - rects_[b].area();
                if (bestGrowth < 0 || growth < bestGrowth) {
                    bestGrowth = growth;
                    bestA = a;
                    bestB = b;
                }
            }
        rects_[bestA] = unionOf(rects_[bestA], rects_[bestB]);
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
}

PixelRect DirtyRegion::bounds() const {
    PixelRect all;
    for (const PixelRect& r : rects_) all.add(r);
    return all;
}

}  // namespace vg
