#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ColorQuant {

// A quantised palette: per colour the mean blue, green, red and 255, in that byte order.
class QuantResult {
public:
    virtual ~QuantResult() = default;
    int colorCount() const { return static_cast<int>(palette.size() / 4); }

    std::vector<unsigned char> palette;
};

// Wu's variance-minimising colour quantiser over 7-bit channels (128 levels per axis, tables
// of 129 x 129 x 129 cells whose index 0 is the empty border of the cumulative sums).
class WuColorQuant {
public:
    static constexpr int kSide = 129;
    static constexpr int kCellCount = kSide * kSide * kSide;
    static constexpr int kMaxColors = 255;

    WuColorQuant();
    virtual ~WuColorQuant() = default;
    WuColorQuant(const WuColorQuant&) = delete;
    WuColorQuant& operator=(const WuColorQuant&) = delete;

    // Quantises byteCount / 4 pixels (bytes red, green, blue, ignored) to at most 255 colours
    // and fills the cell table; the result is owned by the quantiser.
    const QuantResult* quantize(const unsigned char* pixels, std::size_t byteCount);

    // The box number of every cell; a pixel's palette entry is cellTable()[cellIndex(...)].
    const unsigned char* cellTable() const { return tags.data(); }
    static int cellIndex(unsigned char red, unsigned char green, unsigned char blue) {
        return ((red >> 1) + 1) * kSide * kSide + ((green >> 1) + 1) * kSide + (blue >> 1) + 1;
    }

    struct Box {
        int r0, r1, g0, g1, b0, b1;
        int volume;
    };

private:
    struct Sums {
        double weight, red, green, blue;
    };

    void clearTables();
    void buildHistogram(const unsigned char* pixels, std::size_t count);
    void buildCumulativeMoments();
    Sums boxSums(const Box& box) const;
    double boxVariance(const Box& box) const;
    double bestCut(const Box& box, int axis, const Sums& whole, int& cut) const;
    bool cutBox(Box& first, Box& second) const;
    int partition(std::vector<Box>& boxes);

    // Unsigned sums wrap instead of overflowing; box sums stay exact below 2^32.
    std::vector<std::uint32_t> weights;
    std::vector<std::uint32_t> redMoments;
    std::vector<std::uint32_t> greenMoments;
    std::vector<std::uint32_t> blueMoments;
    std::vector<double> squareMoments;
    std::vector<unsigned char> tags;
    std::unique_ptr<QuantResult> result;
};

}  // namespace ColorQuant
