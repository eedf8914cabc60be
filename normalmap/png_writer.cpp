#include "normalmap/png_writer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <opencv2/core.hpp>
#include <vector>

#include "normalmap/atomic_write.h"
#include "normalmap/png_reader.h"

namespace NMapTools {

namespace {

// The fastest level keeps an edit's rewrite of a map short; the files grow about a third.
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

// A buffer that keeps its memory between uses: at 4096² a fresh allocation of the filtered rows
// or of the file costs more in page faults than compressing them.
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

// A raw deflate stream per worker thread, reset for every strip.
class StripDeflater {
public:
    ~StripDeflater() {
        if (ready_) deflateEnd(&stream_);
    }
    z_stream* get() {
        if (ready_) {
            if (deflateReset(&stream_) != Z_OK) return nullptr;
        } else {
            stream_ = z_stream{};
            if (deflateInit2(&stream_, kCompressionLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) !=
                Z_OK)
                return nullptr;
            ready_ = true;
        }
        return &stream_;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

// One strip of filtered rows compressed on its own: a sync flush ends it on a byte boundary
// (the last strip finishes the stream), so the strips join into one deflate stream.
struct StripOutput {
    Scratch data;
    size_t size = 0;
    uint32_t adler = 1;
    size_t inputSize = 0;
};

thread_local StripDeflater stripDeflater;
thread_local Scratch filteredScratch;
thread_local Scratch fileScratch;
thread_local std::vector<StripOutput> stripScratch;

const int kStrips = 32;

bool compressStrip(const unsigned char* input, size_t size, bool last, StripOutput& out) {
    out.inputSize = size;
    out.adler = static_cast<uint32_t>(libdeflate_adler32(1, input, size));
    z_stream* stream = stripDeflater.get();
    if (!stream) return false;
    if (size > 0x7fffffffu) return false;
    const size_t capacity = deflateBound(stream, static_cast<uLong>(size)) + 64;
    if (capacity > 0xffffffffu) return false;
    stream->next_in = const_cast<unsigned char*>(input);
    stream->avail_in = static_cast<uInt>(size);
    stream->next_out = out.data.get(capacity);
    stream->avail_out = static_cast<uInt>(capacity);
    const int result = deflate(stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (last ? result != Z_STREAM_END : (result != Z_OK || stream->avail_out == 0)) return false;
    if (stream->avail_in != 0) return false;
    out.size = capacity - stream->avail_out;
    return true;
}

// Encodes width x height pixels whose filtered rows `filterRows(filtered, first, last)` writes
// for image rows [first, last) into a buffer of height rows of (1 + 4 * width) bytes, laid out
// from row 0. The strips are filtered and compressed in parallel. The file is in fileScratch;
// its size, or 0 when the size is not drawable, memory runs out or the stream is longer than
// the reader takes in one chunk.
template <typename FilterRows>
size_t encodeFiltered(int width, int height, FilterRows filterRows) {
    if (width <= 0 || height <= 0) return 0;
    const size_t filteredRow = static_cast<size_t>(width) * 4 + 1;
    const size_t filteredSize = filteredRow * static_cast<size_t>(height);
    try {
        unsigned char* filtered = filteredScratch.get(filteredSize);
        const int stripRows = (height + kStrips - 1) / kStrips;
        const int strips = (height + stripRows - 1) / stripRows;
        std::vector<StripOutput>& outputs = stripScratch;
        if (outputs.size() < static_cast<size_t>(strips)) outputs.resize(strips);
        std::atomic<bool> failed(false);
        cv::parallel_for_(cv::Range(0, strips), [&](const cv::Range& range) {
            for (int s = range.start; s < range.end; ++s) {
                const int first = s * stripRows;
                const int last = std::min(height, first + stripRows);
                unsigned char* input = filtered + filteredRow * static_cast<size_t>(first);
                try {
                    filterRows(filtered, first, last);
                    if (!compressStrip(input, filteredRow * static_cast<size_t>(last - first),
                                       s == strips - 1, outputs[s]))
                        failed = true;
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
            }
        });
        if (failed) return 0;

        size_t streamSize = 2 + 4;
        uint32_t adler = 1;
        for (int s = 0; s < strips; ++s) {
            streamSize += outputs[s].size;
            adler = static_cast<uint32_t>(adler32_combine(
                adler, outputs[s].adler, static_cast<z_off_t>(outputs[s].inputSize)));
        }
        if (streamSize > kMaxChunkData || streamSize > longestImageDataChunk(filteredSize))
            return 0;
        // Signature, IHDR chunk, IDAT length and type, the stream, IDAT CRC, IEND chunk.
        const size_t streamAt = 8 + 25 + 8;
        unsigned char* png = fileScratch.get(streamAt + streamSize + 4 + 12);
        unsigned char* stream = png + streamAt;
        // Deflate with a 32 KiB window, fastest level.
        stream[0] = 0x78;
        stream[1] = 0x01;
        size_t at = 2;
        for (int s = 0; s < strips; ++s) {
            std::memcpy(stream + at, outputs[s].data.get(0), outputs[s].size);
            at += outputs[s].size;
        }
        putBigEndian(stream + at, adler);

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
    const size_t size =
        encodeFiltered(width, height, [&](unsigned char* filtered, int first, int last) {
            for (int y = first; y < last; ++y) {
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
    if (size == 0) return std::string();
    return std::string(reinterpret_cast<const char*>(fileScratch.get(0)), size);
}

bool saveMatAsPng(const std::string& path, const cv::Mat& image) {
    if (image.empty() || image.type() != CV_8UC4) return false;
    // Image pixel (x, y) is element (x, y): image row y is matrix column y, so the filter reads
    // the matrix transposed, a block of image rows at a time.
    const int width = image.rows, height = image.cols;
    const size_t filteredRow = static_cast<size_t>(width) * 4 + 1;
    const size_t size =
        encodeFiltered(width, height, [&](unsigned char* filtered, int first, int last) {
            for (int y0 = first; y0 < last; y0 += kTransposeBlock) {
                const int count = std::min(kTransposeBlock, last - y0);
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
    if (size == 0) return false;
    return writeBytesReplacing(path, reinterpret_cast<const char*>(fileScratch.get(0)), size);
}

}  // namespace NMapTools
