#include "normalmap/png_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <opencv2/core.hpp>

#include "normalmap/atomic_write.h"

namespace NMapTools {

namespace {

// The fastest level keeps an edit's rewrite of a map short; the files grow about a fifth.
const int kCompressionLevel = 1;
const unsigned char kFilterUp = 2;
// Largest chunk length a PNG allows.
const size_t kMaxChunkData = 0x7fffffffu;

void putBigEndian(unsigned char* out, uint32_t value) {
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}

// Writes one chunk at `out` whose data is already in place after its length and type: length,
// type and the CRC over type and data. Returns the end of the chunk.
unsigned char* finishChunk(unsigned char* out, const char* type, size_t size) {
    putBigEndian(out, static_cast<uint32_t>(size));
    std::memcpy(out + 4, type, 4);
    putBigEndian(out + 8 + size, libdeflate_crc32(0, out + 4, size + 4));
    return out + 12 + size;
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// A buffer that keeps its memory between uses. Each thread keeps its own two: at 4096² a fresh
// allocation of the filtered rows and of the file costs more in page faults than compressing.
class Scratch {
public:
    unsigned char* get(size_t size) {
        if (size > capacity_) {
            data_.reset();
            capacity_ = 0;
            data_.reset(new unsigned char[size]);
            capacity_ = size;
        }
        return data_.get();
    }

private:
    std::unique_ptr<unsigned char[]> data_;
    size_t capacity_ = 0;
};

thread_local Scratch filteredScratch;
thread_local Scratch fileScratch;

// Encodes width x height pixels whose filtered rows `filterRows` writes into a buffer of
// height rows of (1 + 4 * width) bytes. The file is in fileScratch; its size, or 0 when the
// size is not drawable, memory runs out or the stream is too long for one chunk.
template <typename FilterRows>
size_t encodeFiltered(int width, int height, FilterRows filterRows) {
    if (width <= 0 || height <= 0) return 0;
    const size_t filteredSize = (static_cast<size_t>(width) * 4 + 1) * static_cast<size_t>(height);
    try {
        unsigned char* filtered = filteredScratch.get(filteredSize);
        filterRows(filtered);

        std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
            libdeflate_alloc_compressor(kCompressionLevel));
        if (!compressor) return 0;
        const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filteredSize);
        // Signature, IHDR chunk, IDAT length and type, the stream, IDAT CRC, IEND chunk.
        const size_t streamAt = 8 + 25 + 8;
        unsigned char* png = fileScratch.get(streamAt + bound + 4 + 12);
        const size_t streamSize = libdeflate_zlib_compress(compressor.get(), filtered, filteredSize,
                                                           png + streamAt, bound);
        if (streamSize == 0 || streamSize > kMaxChunkData) return 0;

        std::memcpy(png, "\x89PNG\r\n\x1a\n", 8);
        unsigned char* header = png + 8 + 8;
        putBigEndian(header, static_cast<uint32_t>(width));
        putBigEndian(header + 4, static_cast<uint32_t>(height));
        header[8] = 8;   // bits per sample
        header[9] = 6;   // RGBA
        header[10] = 0;  // deflate
        header[11] = 0;  // adaptive filtering
        header[12] = 0;  // not interlaced
        unsigned char* end = finishChunk(png + 8, "IHDR", 13);
        end = finishChunk(end, "IDAT", streamSize);
        end = finishChunk(end, "IEND", 0);
        return static_cast<size_t>(end - png);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Output rows handled together by the transposing filter: each source row gives a cache line
// of pixels to as many output rows.
const int kTransposeBlock = 16;

}  // namespace

std::string encodeRgbaPng(int width, int height, const unsigned char* rows, ptrdiff_t rowStride) {
    if (!rows) return std::string();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t filteredRow = rowBytes + 1;
    // Every row through the Up filter: the difference to the row above, which a normal map's
    // smooth rows turn into mostly small values.
    const size_t size = encodeFiltered(width, height, [&](unsigned char* filtered) {
        cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& range) {
            for (int y = range.start; y < range.end; ++y) {
                unsigned char* out = filtered + filteredRow * static_cast<size_t>(y);
                const unsigned char* row = rows + rowStride * y;
                out[0] = kFilterUp;
                if (y == 0) {
                    std::memcpy(out + 1, row, rowBytes);
                } else {
                    const unsigned char* above = row - rowStride;
                    for (size_t i = 0; i < rowBytes; ++i)
                        out[1 + i] = static_cast<unsigned char>(row[i] - above[i]);
                }
            }
        });
    });
    if (size == 0) return std::string();
    return std::string(reinterpret_cast<const char*>(fileScratch.get(0)), size);
}

bool saveMatAsPng(const std::string& path, const cv::Mat& image) {
    if (image.empty() || image.type() != CV_8UC4) return false;
    // Image pixel (x, y) is element (x, y): image row y is matrix column y, so the filter reads
    // the matrix transposed, a block of image rows at a time.
    const int width = image.rows, height = image.cols;
    const size_t filteredRow = static_cast<size_t>(width) * 4 + 1;
    const size_t size = encodeFiltered(width, height, [&](unsigned char* filtered) {
        const int blocks = (height + kTransposeBlock - 1) / kTransposeBlock;
        cv::parallel_for_(cv::Range(0, blocks), [&](const cv::Range& range) {
            for (int block = range.start; block < range.end; ++block) {
                const int y0 = block * kTransposeBlock;
                const int count = std::min(kTransposeBlock, height - y0);
                unsigned char* out = filtered + filteredRow * static_cast<size_t>(y0);
                for (int k = 0; k < count; ++k) out[filteredRow * k] = kFilterUp;
                for (int x = 0; x < width; ++x) {
                    const unsigned char* column = image.ptr<unsigned char>(x) + 4 * y0;
                    unsigned char* pixel = out + 1 + 4 * static_cast<size_t>(x);
                    for (int k = 0; k < count; ++k, pixel += filteredRow) {
                        const unsigned char* here = column + 4 * k;
                        if (y0 + k == 0) {
                            std::memcpy(pixel, here, 4);
                        } else {
                            for (int c = 0; c < 4; ++c)
                                pixel[c] = static_cast<unsigned char>(here[c] - here[c - 4]);
                        }
                    }
                }
            }
        });
    });
    if (size == 0) return false;
    return writeBytesReplacing(path, reinterpret_cast<const char*>(fileScratch.get(0)), size);
}

}  // namespace NMapTools
