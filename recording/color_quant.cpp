/*
 * Reduces RGB pixels to a palette of at most 255 colours by splitting boxes of colour space.
 * quantize clears the tables and counts each pixel into a 7-bit cell, along with its channel sums
 * and squared sum. It then turns every table in place into three-dimensional prefix sums, so any
 * box's totals take eight lookups. partition repeatedly splits the box with the largest variance
 * at its best cut. quantize then gives each box its mean colour and writes the box number into
 * every cell the box covers; the tables and the result are overwritten by each call.
 */
#include "recording/color_quant.h"

#include <algorithm>

namespace ColorQuant {
namespace {

constexpr int kPlane = WuColorQuant::kSide * WuColorQuant::kSide;
constexpr int kSide = WuColorQuant::kSide;

// Red selects a plane of 129 x 129 cells, green selects a row within it, and blue selects the cell
// in that row.
int at(int r, int g, int b) {
    return r * kPlane + g * kSide + b;
}

// Sums the cells with r0 < r <= r1, g0 < g <= g1 and b0 < b <= b1 by adding and subtracting eight
// prefix-sum corners; unsigned wrap-around cancels out in the differences.
template <typename T>
T volume(const WuColorQuant::Box& box, const std::vector<T>& t) {
    return t[at(box.r1, box.g1, box.b1)] - t[at(box.r1, box.g1, box.b0)] -
           t[at(box.r1, box.g0, box.b1)] + t[at(box.r1, box.g0, box.b0)] -
           t[at(box.r0, box.g1, box.b1)] + t[at(box.r0, box.g1, box.b0)] +
           t[at(box.r0, box.g0, box.b1)] - t[at(box.r0, box.g0, box.b0)];
}

// The cell count of the box; a volume of 1 is a single cell, which cannot be split.
void updateVolume(WuColorQuant::Box& box) {
    box.volume = (box.r1 - box.r0) * (box.g1 - box.g0) * (box.b1 - box.b0);
}

int& lower(WuColorQuant::Box& box, int axis) {
    return axis == 0 ? box.r0 : (axis == 1 ? box.g0 : box.b0);
}
int& upper(WuColorQuant::Box& box, int axis) {
    return axis == 0 ? box.r1 : (axis == 1 ? box.g1 : box.b1);
}

}  // namespace

WuColorQuant::WuColorQuant()
    : weights(kCellCount),
      redMoments(kCellCount),
      greenMoments(kCellCount),
      blueMoments(kCellCount),
      squareMoments(kCellCount),
      tags(kCellCount) {}

void WuColorQuant::clearTables() {
    std::fill(weights.begin(), weights.end(), 0u);
    std::fill(redMoments.begin(), redMoments.end(), 0u);
    std::fill(greenMoments.begin(), greenMoments.end(), 0u);
    std::fill(blueMoments.begin(), blueMoments.end(), 0u);
    std::fill(squareMoments.begin(), squareMoments.end(), 0.0);
    std::fill(tags.begin(), tags.end(), 0);
}

void WuColorQuant::buildHistogram(const unsigned char* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, pixels += 4) {
        const unsigned red = pixels[0];
        const unsigned green = pixels[1];
        const unsigned blue = pixels[2];
        // Each channel keeps its top 7 bits, shifted up by one, so values 0..255 fall in cells
        // 1..128 and index 0 stays empty.
        const int cell = cellIndex(pixels[0], pixels[1], pixels[2]);
        weights[cell] += 1;
        redMoments[cell] += red;
        greenMoments[cell] += green;
        blueMoments[cell] += blue;
        squareMoments[cell] += static_cast<double>(red * red + green * green + blue * blue);
    }
}

// Index 0 on each axis is never written and stays the zero border. Each cell becomes the sum of
// all cells at or below it on every axis. line accumulates along blue, area adds up the lines of
// the green rows so far for each blue, and the cell one red step down (previous) supplies
// everything with smaller red.
void WuColorQuant::buildCumulativeMoments() {
    std::uint32_t areaW[kSide], areaR[kSide], areaG[kSide], areaB[kSide];
    double areaS[kSide];
    for (int r = 1; r < kSide; ++r) {
        std::fill(areaW, areaW + kSide, 0u);
        std::fill(areaR, areaR + kSide, 0u);
        std::fill(areaG, areaG + kSide, 0u);
        std::fill(areaB, areaB + kSide, 0u);
        std::fill(areaS, areaS + kSide, 0.0);
        for (int g = 1; g < kSide; ++g) {
            std::uint32_t lineW = 0, lineR = 0, lineG = 0, lineB = 0;
            double lineS = 0.0;
            for (int b = 1; b < kSide; ++b) {
                const int cell = at(r, g, b);
                const int previous = cell - kPlane;
                lineW += weights[cell];
                lineR += redMoments[cell];
                lineG += greenMoments[cell];
                lineB += blueMoments[cell];
                lineS += squareMoments[cell];
                areaW[b] += lineW;
                areaR[b] += lineR;
                areaG[b] += lineG;
                areaB[b] += lineB;
                areaS[b] += lineS;
                weights[cell] = weights[previous] + areaW[b];
                redMoments[cell] = redMoments[previous] + areaR[b];
                greenMoments[cell] = greenMoments[previous] + areaG[b];
                blueMoments[cell] = blueMoments[previous] + areaB[b];
                squareMoments[cell] = squareMoments[previous] + areaS[b];
            }
        }
    }
}

WuColorQuant::Sums WuColorQuant::boxSums(const Box& box) const {
    return Sums{static_cast<double>(volume(box, weights)),
                static_cast<double>(volume(box, redMoments)),
                static_cast<double>(volume(box, greenMoments)),
                static_cast<double>(volume(box, blueMoments))};
}

// Sum of squares minus the squared channel sums divided by the pixel count, which is the variance
// times the weight.
double WuColorQuant::boxVariance(const Box& box) const {
    const Sums s = boxSums(box);
    const double square = volume(box, squareMoments);
    return square - (s.red * s.red + s.green * s.green + s.blue * s.blue) / s.weight;
}

// Tries every cut i from lower + 1 to upper - 1, splitting the box into (lower, i] and (i, upper].
// The sum of squares is fixed, so maximising |sums|^2 / weight over both halves minimises their
// combined variance. Halves without pixels are skipped, and cut stays -1 when no cut scores above
// 0.
double WuColorQuant::bestCut(const Box& box, int axis, const Sums& whole, int& cut) const {
    double best = 0.0;
    cut = -1;
    Box part = box;
    const int first = lower(part, axis) + 1;
    const int last = upper(part, axis) - 1;
    for (int i = first; i <= last; ++i) {
        upper(part, axis) = i;
        const Sums low = boxSums(part);
        if (low.weight == 0) continue;
        const Sums rest{whole.weight - low.weight, whole.red - low.red, whole.green - low.green,
                        whole.blue - low.blue};
        if (rest.weight == 0) continue;
        const double score =
            (low.red * low.red + low.green * low.green + low.blue * low.blue) / low.weight +
            (rest.red * rest.red + rest.green * rest.green + rest.blue * rest.blue) / rest.weight;
        if (score > best) {
            best = score;
            cut = i;
        }
    }
    return best;
}

bool WuColorQuant::cutBox(Box& first, Box& second) const {
    const Sums whole = boxSums(first);
    int cuts[3];
    const double red = bestCut(first, 0, whole, cuts[0]);
    const double green = bestCut(first, 1, whole, cuts[1]);
    const double blue = bestCut(first, 2, whole, cuts[2]);
    int axis;
    // Chooses the axis with the highest best score, with ties going to red and then green.
    if (red >= green && red >= blue) {
        axis = 0;
        if (cuts[0] < 0) return false;
    } else if (green >= red && green >= blue) {
        axis = 1;
    } else {
        axis = 2;
    }
    // first keeps the part up to the cut, and second takes the part above it.
    second = first;
    upper(first, axis) = cuts[axis];
    lower(second, axis) = cuts[axis];
    updateVolume(first);
    updateVolume(second);
    return true;
}

// In each round, box next is split into slot i, and next then becomes the box with the largest
// variance among those that exist.
int WuColorQuant::partition(std::vector<Box>& boxes) {
    // Every slot starts as the whole colour space, cells 1..128 on each axis.
    boxes.assign(kMaxColors, Box{0, 128, 0, 128, 0, 128, 0});
    updateVolume(boxes[0]);
    std::vector<double> variances(kMaxColors, 0.0);
    int next = 0;
    for (int i = 1; i < kMaxColors;) {
        const bool made = cutBox(boxes[next], boxes[i]);
        if (made) {
            variances[next] = boxes[next].volume > 1 ? boxVariance(boxes[next]) : 0.0;
            variances[i] = boxes[i].volume > 1 ? boxVariance(boxes[i]) : 0.0;
        } else {
            // A box that could not be split gets variance 0 so it is not chosen again, and slot i
            // is tried again with the next candidate.
            variances[next] = 0.0;
        }
        // Boxes 0 .. boxCount - 1 exist; a failed cut made none.
        const int boxCount = made ? i + 1 : i;
        next = 0;
        double best = variances[0];
        for (int k = 1; k < boxCount; ++k) {
            if (variances[k] > best) {
                best = variances[k];
                next = k;
            }
        }
        // When no box has positive variance left, partitioning stops with fewer colours.
        if (best <= 0.0) return boxCount;
        if (made) ++i;
    }
    return kMaxColors;
}

const QuantResult* WuColorQuant::quantize(const unsigned char* pixels, std::size_t byteCount) {
    clearTables();
    buildHistogram(pixels, byteCount / 4);
    buildCumulativeMoments();
    std::vector<Box> boxes;
    const int count = partition(boxes);

    // Replacing the result frees the previous palette, so a pointer from an earlier call is no
    // longer valid.
    result = std::make_unique<QuantResult>();
    result->palette.assign(static_cast<std::size_t>(count) * 4, 0);
    for (int k = 0; k < count; ++k) {
        const Box& box = boxes[k];
        // Lower bounds are exclusive, so cells r0 + 1 to r1 are tagged; the blue cells of one (r,
        // g) pair are contiguous and filled in one step.
        for (int r = box.r0 + 1; r <= box.r1; ++r)
            for (int g = box.g0 + 1; g <= box.g1; ++g)
                std::fill(tags.begin() + at(r, g, box.b0 + 1), tags.begin() + at(r, g, box.b1) + 1,
                          static_cast<unsigned char>(k));
        const Sums s = boxSums(box);
        unsigned char* entry = &result->palette[static_cast<std::size_t>(k) * 4];
        // The mean is truncated: pixels with red 10 and 21 give 15. A box with no pixels keeps the
        // black entry the palette was zero-filled with.
        if (s.weight != 0) {
            entry[0] = static_cast<unsigned char>(s.blue / s.weight);
            entry[1] = static_cast<unsigned char>(s.green / s.weight);
            entry[2] = static_cast<unsigned char>(s.red / s.weight);
        }
        entry[3] = 255;
    }
    return result.get();
}

}  // namespace ColorQuant
