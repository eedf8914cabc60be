#include "normalmap/png_writer.h"

#include <libdeflate.h>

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

// Appends one chunk: length, type, data and the CRC over type and data.
void appendChunk(std::string& png, const char* type, const unsigned char* data, size_t size) {
    unsigned char word[4];
    putBigEndian(word, static_cast<uint32_t>(size));
    png.append(reinterpret_cast<const char*>(word), 4);
    const size_t typeAt = png.size();
    png.append(type, 4);
    if (size > 0) png.append(reinterpret_cast<const char*>(data), size);
    const uint32_t crc = libdeflate_crc32(0, png.data() + typeAt, size + 4);
    putBigEndian(word, crc);
    png.append(reinterpret_cast<const char*>(word), 4);
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

std::string encodeRgbaPng(int width, int height, const unsigned char* rows, ptrdiff_t rowStride) {
    if (width <= 0 || height <= 0 || !rows) return std::string();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t filteredRow = rowBytes + 1;
    const size_t filteredSize = filteredRow * static_cast<size_t>(height);
    try {
        // Every row through the Up filter: the difference to the row above, which a normal
        // map's smooth rows turn into mostly small values.
        std::unique_ptr<unsigned char[]> filtered(new unsigned char[filteredSize]);
        cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& range) {
            for (int y = range.start; y < range.end; ++y) {
                unsigned char* out = filtered.get() + filteredRow * static_cast<size_t>(y);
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

        std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
            libdeflate_alloc_compressor(kCompressionLevel));
        if (!compressor) return std::string();
        const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filteredSize);
        std::unique_ptr<unsigned char[]> stream(new unsigned char[bound]);
        const size_t streamSize = libdeflate_zlib_compress(compressor.get(), filtered.get(),
                                                           filteredSize, stream.get(), bound);
        if (streamSize == 0) return std::string();
        filtered.reset();

        std::string png;
        png.reserve(8 + 25 + streamSize + 12 * (streamSize / kMaxChunkData + 1) + 12);
        png.append("\x89PNG\r\n\x1a\n", 8);
        unsigned char header[13];
        putBigEndian(header, static_cast<uint32_t>(width));
        putBigEndian(header + 4, static_cast<uint32_t>(height));
        header[8] = 8;   // bits per sample
        header[9] = 6;   // RGBA
        header[10] = 0;  // deflate
        header[11] = 0;  // adaptive filtering
        header[12] = 0;  // not interlaced
        appendChunk(png, "IHDR", header, sizeof header);
        for (size_t at = 0; at < streamSize; at += kMaxChunkData) {
            const size_t size = std::min(kMaxChunkData, streamSize - at);
            appendChunk(png, "IDAT", stream.get() + at, size);
        }
        appendChunk(png, "IEND", nullptr, 0);
        return png;
    } catch (const std::bad_alloc&) {
        return std::string();
    }
}

bool saveMatAsPng(const std::string& path, const cv::Mat& image) {
    if (image.empty() || image.type() != CV_8UC4) return false;
    // Image pixel (x, y) is element (x, y): the transpose runs image rows top first.
    cv::Mat upright;
    try {
        cv::transpose(image, upright);
    } catch (const cv::Exception&) {
        return false;
    }
    const std::string png = encodeRgbaPng(upright.cols, upright.rows, upright.data,
                                          static_cast<ptrdiff_t>(upright.step));
    if (png.empty()) return false;
    return writeBytesReplacing(path, png);
}

}  // namespace NMapTools
