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

bool intersect(const PixelRect& a, const PixelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Rectangles are uploaded and blended one by one, so an area two of them share would be
// blended twice: those always merge, and so do two whose union covers no more than they do.
bool worthMerging(const PixelRect& a, const PixelRect& b) {
    return intersect(a, b) || unionOf(a, b).area() <= a.area() + b.area();
}

// Merges r into rects, and the grown rectangle with any other it is then worth merging with.
void insertMerged(std::vector<PixelRect>& rects, PixelRect r) {
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            if (!worthMerging(rects[i], r)) continue;
            r = unionOf(rects[i], r);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
            again = true;
            break;
        }
    }
    rects.push_back(r);
}

}  // namespace

void DirtyRegion::add(const PixelRect& r) {
    if (r.empty()) return;
    insertMerged(rects_, r);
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
        // The forced union may now cross a third rectangle: insert it like a new one.
        const PixelRect both = unionOf(rects_[bestA], rects_[bestB]);
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestB));
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestA));
        insertMerged(rects_, both);
    }
}

PixelRect DirtyRegion::bounds() const {
    PixelRect all;
    for (const PixelRect& r : rects_) all.add(r);
    return all;
}

}  // namespace vg
