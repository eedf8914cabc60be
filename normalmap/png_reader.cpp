#include "normalmap/png_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Larger images are left to the toolkit, whose reader has limits of its own.
const uint32_t kMaxSide = 65535;
const uint64_t kMaxPixels = uint64_t(1) << 27;
// The toolkit's reader refuses chunks of more than a few megabytes, IDAT chunks only when they
// are also longer than the compressed image can be.
const uint32_t kMaxChunkLength = 1u << 20;
// Ancillary chunks that leave the pixels alone.
const char* const kHarmlessChunks[] = {"tEXt", "zTXt", "iTXt", "tIME",
                                       "pHYs", "gAMA", "sBIT", "bKGD"};
// Bytes readable and writable past every row and past the whole buffer, for 4-byte pixel moves.
const size_t kSlack = 16;

uint32_t bigEndian(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Memory a thread keeps between reads, given back after a large one so that one big image does
// not hold its size for the rest of the run.
class ReusedBuffer {
public:
    unsigned char* reserve(size_t size) {
        if (size > capacity_) {
            bytes_.reset(new (std::nothrow) unsigned char[size]);
            capacity_ = bytes_ ? size : 0;
        }
        return bytes_.get();
    }
    void trim() {
        if (capacity_ > kKeptBufferBytes) {
            bytes_.reset();
            capacity_ = 0;
        }
    }

private:
    static constexpr size_t kKeptBufferBytes = size_t(64) << 20;
    std::unique_ptr<unsigned char[]> bytes_;
    size_t capacity_ = 0;
};

thread_local ReusedBuffer fileBuffer;
// The joined data of several IDAT chunks.
thread_local ReusedBuffer joinedStream;

// Reads up to size bytes; fewer only at the end of the file or on an error.
size_t readUpTo(int fd, unsigned char* out, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

// The file's bytes for the length of a decode, read rather than mapped: a file that another
// program truncates or rewrites meanwhile then reads as damaged instead of faulting. Empty when
// the first bytes are not a PNG signature, or when the file is not as long as it was at the open.
class FileBytes {
public:
    explicit FileBytes(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat info;
        unsigned char signature[sizeof kSignature];
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<uint64_t>(info.st_size) >= sizeof kSignature &&
            readUpTo(fd, signature, sizeof signature) == sizeof signature &&
            std::memcmp(signature, kSignature, sizeof kSignature) == 0)
            readRest(fd, static_cast<size_t>(info.st_size));
        close(fd);
    }
    ~FileBytes() { fileBuffer.trim(); }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    void readRest(int fd, size_t size) {
        unsigned char* bytes = fileBuffer.reserve(size);
        if (!bytes) return;
        std::memcpy(bytes, kSignature, sizeof kSignature);
        const size_t rest = size - sizeof kSignature;
        unsigned char beyond = 0;
        if (readUpTo(fd, bytes + sizeof kSignature, rest) != rest || readUpTo(fd, &beyond, 1) != 0)
            return;
        data_ = bytes;
        size_ = size;
    }

    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

struct PngLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 0;
    std::vector<std::pair<const unsigned char*, size_t>> streamParts;

    size_t rowBytes() const { return static_cast<size_t>(width) * channels; }
    size_t filteredSize() const { return (rowBytes() + 1) * height; }
};

bool isType(const unsigned char* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

bool isHarmless(const unsigned char* type) {
    for (const char* name : kHarmlessChunks)
        if (isType(type, name)) return true;
    return false;
}

bool readHeader(const unsigned char* data, PngLayout& layout) {
    layout.width = bigEndian(data);
    layout.height = bigEndian(data + 4);
    if (layout.width == 0 || layout.height == 0 || layout.width > kMaxSide ||
        layout.height > kMaxSide ||
        static_cast<uint64_t>(layout.width) * layout.height > kMaxPixels)
        return false;
    // 8 bits, RGB or RGBA, deflate, adaptive filters, not interlaced.
    if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[10] != 0 || data[11] != 0 ||
        data[12] != 0)
        return false;
    layout.channels = data[9] == 6 ? 4 : 3;
    return true;
}

// Walks the chunks: the header first, then harmless ancillary chunks, one run of IDAT chunks and
// an empty IEND that ends the file, every CRC right.
bool readLayout(const unsigned char* file, size_t size, PngLayout& layout) {
    if (size < sizeof kSignature || std::memcmp(file, kSignature, sizeof kSignature) != 0)
        return false;
    size_t at = sizeof kSignature;
    bool headerRead = false, streamEnded = false;
    for (;;) {
        if (size - at < 12) return false;
        const uint32_t length = bigEndian(file + at);
        if (length > size - at - 12) return false;
        const unsigned char* type = file + at + 4;
        const unsigned char* data = type + 4;
        if (libdeflate_crc32(0, type, length + 4) != bigEndian(data + length)) return false;
        at += 12 + static_cast<size_t>(length);
        if (!headerRead) {
            if (!isType(type, "IHDR") || length != 13 || !readHeader(data, layout)) return false;
            headerRead = true;
        } else if (isType(type, "IDAT")) {
            if (streamEnded || length > longestImageDataChunk(layout.filteredSize())) return false;
            layout.streamParts.emplace_back(data, length);
        } else {
            streamEnded = !layout.streamParts.empty();
            if (isType(type, "IEND")) return length == 0 && streamEnded && at == size;
            if (length > kMaxChunkLength || !isHarmless(type)) return false;
        }
    }
}

// Inflates the zlib stream into exactly the filtered rows; false for a stream that is damaged,
// ends early, runs on or has data after it, or that a reader with the window the stream
// declares would refuse.
bool inflateRows(const PngLayout& layout, unsigned char* out) {
    const unsigned char* stream = layout.streamParts[0].first;
    size_t streamSize = layout.streamParts[0].second;
    if (layout.streamParts.size() > 1) {
        streamSize = 0;
        for (const auto& part : layout.streamParts) streamSize += part.second;
        unsigned char* joined = joinedStream.reserve(streamSize);
        if (!joined) return false;
        size_t at = 0;
        for (const auto& part : layout.streamParts) {
            std::memcpy(joined + at, part.first, part.second);
            at += part.second;
        }
        stream = joined;
    }
    // Deflate with the full 32 KiB window and no preset dictionary.
    if (streamSize < 2 || stream[0] != 0x78 || (stream[1] & 0x20) != 0) return false;
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> decompressor(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!decompressor) return false;
    size_t used = 0;
    return libdeflate_zlib_decompress_ex(decompressor.get(), stream, streamSize, out,
                                         layout.filteredSize(), &used,
                                         nullptr) == LIBDEFLATE_SUCCESS &&
           used == streamSize;
}

// A buffer for the decoded image, freed with std::free; large ones aligned to and backed by
// huge pages, since a page fault per 4 KiB costs more than the decode itself.
unsigned char* allocatePixels(size_t size) {
    const size_t hugePage = size_t(2) << 20;
    if (size < 2 * hugePage) return static_cast<unsigned char*>(std::malloc(size + kSlack));
    const size_t rounded = (size + kSlack + hugePage - 1) / hugePage * hugePage;
    void* memory = std::aligned_alloc(hugePage, rounded);
    if (memory) madvise(memory, rounded, MADV_HUGEPAGE);
    return static_cast<unsigned char*>(memory);
}

#if defined(__SSE2__)
// Pixels of 3 or 4 bytes are moved as 4: a 3-byte pixel's fourth byte belongs to the next one,
// which is written after it.
__m128i loadPixel(const unsigned char* p) {
    int32_t value;
    std::memcpy(&value, p, 4);
    return _mm_cvtsi32_si128(value);
}

void storePixel(unsigned char* p, __m128i value) {
    const int32_t bytes = _mm_cvtsi128_si32(value);
    std::memcpy(p, &bytes, 4);
}

__m128i absolute(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

__m128i choose(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The filters that depend on the pixel to the left, a pixel at a time with 16-bit channels.
template <typename Predict>
void unfilterLeftDependent(const unsigned char* in, const unsigned char* above, unsigned char* out,
                           size_t bytes, int bpp, Predict predict) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowByte = _mm_set1_epi16(0xff);
    __m128i left = zero, upLeft = zero;
    for (size_t x = 0; x < bytes; x += bpp) {
        const __m128i up = _mm_unpacklo_epi8(loadPixel(above + x), zero);
        const __m128i difference = _mm_unpacklo_epi8(loadPixel(in + x), zero);
        // Adding and masking in 16 bits keeps the packing off the chain from pixel to pixel.
        left = _mm_and_si128(_mm_add_epi16(predict(left, up, upLeft), difference), lowByte);
        storePixel(out + x, _mm_packus_epi16(left, left));
        upLeft = up;
    }
}

void unfilterSub(const unsigned char* in, const unsigned char* above, unsigned char* out,
                 size_t bytes, int bpp) {
    unfilterLeftDependent(in, above, out, bytes, bpp,
                          [](__m128i a, __m128i, __m128i) { return a; });
}

void unfilterAverage(const unsigned char* in, const unsigned char* above, unsigned char* out,
                     size_t bytes, int bpp) {
    unfilterLeftDependent(in, above, out, bytes, bpp, [](__m128i a, __m128i b, __m128i) {
        return _mm_srli_epi16(_mm_add_epi16(a, b), 1);
    });
}

void unfilterPaeth(const unsigned char* in, const unsigned char* above, unsigned char* out,
                   size_t bytes, int bpp) {
    unfilterLeftDependent(in, above, out, bytes, bpp, [](__m128i a, __m128i b, __m128i c) {
        const __m128i fromA = _mm_sub_epi16(b, c);
        const __m128i fromB = _mm_sub_epi16(a, c);
        const __m128i pa = absolute(fromA);
        const __m128i pb = absolute(fromB);
        const __m128i pc = absolute(_mm_add_epi16(fromA, fromB));
        const __m128i least = _mm_min_epi16(_mm_min_epi16(pa, pb), pc);
        // Ties go to a, then b.
        return choose(_mm_cmpeq_epi16(pa, least), a, choose(_mm_cmpeq_epi16(pb, least), b, c));
    });
}
#else
template <typename Predict>
void unfilterLeftDependent(const unsigned char* in, const unsigned char* above, unsigned char* out,
                           size_t bytes, int bpp, Predict predict) {
    for (size_t i = 0; i < bytes; ++i) {
        const int a = i >= static_cast<size_t>(bpp) ? out[i - bpp] : 0;
        const int c = i >= static_cast<size_t>(bpp) ? above[i - bpp] : 0;
        out[i] = static_cast<unsigned char>(in[i] + predict(a, above[i], c));
    }
}

void unfilterSub(const unsigned char* in, const unsigned char* above, unsigned char* out,
                 size_t bytes, int bpp) {
    unfilterLeftDependent(in, above, out, bytes, bpp, [](int a, int, int) { return a; });
}

void unfilterAverage(const unsigned char* in, const unsigned char* above, unsigned char* out,
                     size_t bytes, int bpp) {
    unfilterLeftDependent(in, above, out, bytes, bpp,
                          [](int a, int b, int) { return (a + b) >> 1; });
}

void unfilterPaeth(const unsigned char* in, const unsigned char* above, unsigned char* out,
                   size_t bytes, int bpp) {
    unfilterLeftDependent(in, above, out, bytes, bpp, [](int a, int b, int c) {
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    });
}
#endif

// Undoes one row's filter; false for a filter type that does not exist.
bool unfilterRow(unsigned char filter, const unsigned char* in, const unsigned char* above,
                 unsigned char* out, size_t bytes, int bpp) {
    switch (filter) {
        case 0:
            std::memcpy(out, in, bytes);
            return true;
        case 1:
            unfilterSub(in, above, out, bytes, bpp);
            return true;
        case 2:
            for (size_t i = 0; i < bytes; ++i)
                out[i] = static_cast<unsigned char>(in[i] + above[i]);
            return true;
        case 3:
            unfilterAverage(in, above, out, bytes, bpp);
            return true;
        case 4:
            unfilterPaeth(in, above, out, bytes, bpp);
            return true;
        default:
            return false;
    }
}

// RGB pixels as opaque RGBA.
void expandRgb(const unsigned char* row, unsigned char* out, uint32_t count) {
    for (uint32_t x = 0; x < count; ++x, row += 3, out += 4) {
        std::memcpy(out, row, 3);
        out[3] = 255;
    }
}

// Decodes the file into RGBA rows written by writeRow(row, out, width, channels), where row
// holds the unfiltered row of 3 or 4 bytes a pixel.
template <typename WriteRow>
unsigned char* decodePng(const std::string& path, int& width, int& height, WriteRow writeRow) {
    width = height = 0;
    const FileBytes file(path);
    PngLayout layout;
    if (!file.data() || !readLayout(file.data(), file.size(), layout)) return nullptr;
    const size_t rowBytes = layout.rowBytes();
    const size_t outRow = static_cast<size_t>(layout.width) * 4;
    const size_t outSize = outRow * layout.height;
    const size_t filteredSize = layout.filteredSize();
    // The filtered rows are inflated into the output buffer itself, placed so that writing an
    // output row never reaches filtered rows not yet read.
    const size_t bufferSize = std::max(outSize, filteredSize);
    std::unique_ptr<unsigned char, decltype(&std::free)> pixels(allocatePixels(bufferSize),
                                                                &std::free);
    if (!pixels) return nullptr;
    unsigned char* filtered = pixels.get() + (bufferSize - filteredSize);
    const bool inflated = inflateRows(layout, filtered);
    joinedStream.trim();
    if (!inflated) return nullptr;

    std::vector<unsigned char> rows(2 * (rowBytes + kSlack));
    unsigned char* above = rows.data();
    unsigned char* row = above + rowBytes + kSlack;
    for (uint32_t y = 0; y < layout.height; ++y) {
        const unsigned char* in = filtered + (rowBytes + 1) * y;
        if (!unfilterRow(in[0], in + 1, above, row, rowBytes, layout.channels)) return nullptr;
        writeRow(row, pixels.get() + outRow * y, layout.width, layout.channels);
        std::swap(above, row);
    }
    width = static_cast<int>(layout.width);
    height = static_cast<int>(layout.height);
    return pixels.release();
}

}  // namespace

size_t longestImageDataChunk(size_t filteredSize) {
    return std::max<size_t>(kMaxChunkLength, filteredSize + filteredSize / 1024 + 1024);
}

unsigned char* readPngPremultiplied(const std::string& path, int& width, int& height,
                                    const unsigned char* products) {
    return decodePng(
        path, width, height,
        [products](const unsigned char* row, unsigned char* out, uint32_t count, int channels) {
            if (channels == 3) {
                expandRgb(row, out, count);
                return;
            }
            for (uint32_t x = 0; x < count; ++x, row += 4, out += 4) {
                const unsigned a = row[3];
                if (a == 255) {
                    std::memcpy(out, row, 4);
                } else {
                    const unsigned char* times = products + a * 256;
                    out[0] = times[row[0]];
                    out[1] = times[row[1]];
                    out[2] = times[row[2]];
                    out[3] = static_cast<unsigned char>(a);
                }
            }
        });
}

unsigned char* readPngStraight(const std::string& path, int& width, int& height) {
    return decodePng(
        path, width, height,
        [](const unsigned char* row, unsigned char* out, uint32_t count, int channels) {
            if (channels == 3)
                expandRgb(row, out, count);
            else
                std::memcpy(out, row, static_cast<size_t>(count) * 4);
        });
}
