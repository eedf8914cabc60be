/*
 * Turns a list of named integers and 8-bit or float matrices into one YAML text, in the form the
 * header says matches cv::FileStorage. formatYamlDocument first refuses the whole list if any
 * matrix is not fast-writable. It then builds each matrix's head and lays out its data: every
 * element's printed length is computed in parallel, and one sequential pass turns those lengths
 * into line wraps and into the output offset and column where each chunk of 65536 elements begins.
 * With the total size known, the buffer is allocated once and each chunk is formatted in parallel
 * straight into its place. The length functions and the writers must agree byte for byte, or
 * chunks overlap or leave gaps.
 */
#include "normalmap/yaml_matrix_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

namespace NMapTools {

namespace {

// A value goes onto a new line when the line up to its end would pass this column.
const int kWrapColumn = 71;
// Continuation lines start with this many spaces, so after a wrap the column restarts at 7 plus
// the element's length.
const int kContinuationIndent = 7;
const char kDataOpening[] = "   data: [";
// Ten characters; the column of the first element is counted from the end of this text.
const int kDataOpeningLength = sizeof(kDataOpening) - 1;
// Elements formatted by one task of the parallel pass.
const size_t kChunkElements = 1 << 16;

// Whole floats in the int range print as an integer and a point.
bool printsAsInteger(float value) {
    // The bounds are the int range [-2^31, 2^31): 3.0f passes, while 3.5f and 3e9f do not.
    return value >= -2147483648.0f && value < 2147483648.0f && value == std::trunc(value);
}

// Zero counts as one digit, so a 0 byte prints as "0".
int decimalDigits(unsigned value) {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// Adds one for the minus sign, so -42 gives 3; negating in long long keeps -2147483648 from
// overflowing.
int integerLength(long long value) {
    return decimalDigits(static_cast<unsigned>(value < 0 ? -value : value)) + (value < 0 ? 1 : 0);
}

// This must equal the number of characters writeFloat produces, because layoutData uses it. ".Nan"
// and ".Inf" are 4 and "-.Inf" is 5. A whole value is its digits plus the point, so -12.0f gives
// "-12." of 4. Anything else is d.dddddddde+XX, 14 characters, or 15 with a sign.
int floatLength(float value) {
    if (std::isnan(value)) return 4;
    if (std::isinf(value)) return value < 0 ? 5 : 4;
    if (printsAsInteger(value)) return integerLength(static_cast<long long>(value)) + 1;
    // "%.8e" of a float always has a two-digit exponent.
    return std::signbit(value) ? 15 : 14;
}

// Only the sign and digits are written; the 24-byte bound exceeds the 20 characters a long long
// can need.
char* writeInteger(char* out, long long value) {
    return std::to_chars(out, out + 24, value).ptr;
}

// Powers of ten as the nearest doubles, 10^-60 to 10^60.
const int kPowerOffset = 60;
// Index kPowerOffset + k holds 10^k, parsed from text by strtod so each entry is the nearest
// double. It is built once on first use, and C++ makes that first use thread-safe for the parallel
// writers.
const std::vector<double>& powersOfTen() {
    static const std::vector<double> table = [] {
        std::vector<double> powers;
        for (int k = -kPowerOffset; k <= kPowerOffset; ++k) {
            const std::string text = "1e" + std::to_string(k);
            powers.push_back(std::strtod(text.c_str(), nullptr));
        }
        return powers;
    }();
    return table;
}

const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Copies the two-character text of value, which must be below 100.
char* writePair(char* out, unsigned value) {
    std::memcpy(out, kDigitPairs + 2 * value, 2);
    return out + 2;
}

// "%.8e" of a finite float that is not zero, through one scaling in double precision. The
// scaled value is off by less than 3e-7, so only values that close to a rounding tie, or a
// scaling that misses the nine-digit range, take the exact library path.
char* writeScientific(char* out, float value) {
    // Worked example: 1.5f has magnitude 1.5 and exponent 0, scales to 150000000 with no fraction,
    // and prints as 1.50000000e+00.
    const double magnitude = std::fabs(static_cast<double>(value));
    const std::vector<double>& powers = powersOfTen();
    // log10 can land on the wrong side of an exact power, so the next two lines correct the
    // exponent against the table to get 10^exponent <= magnitude < 10^(exponent+1).
    int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    if (magnitude >= powers[kPowerOffset + exponent + 1]) ++exponent;
    if (magnitude < powers[kPowerOffset + exponent]) --exponent;
    // Brings nine significant digits in front of the point, so scaled should lie in [1e8, 1e9).
    const double scaled = magnitude * powers[kPowerOffset + 8 - exponent];
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // Falls back to std::to_chars with eight fraction digits when the scaling left that range, or
    // when the fraction is within 1e-6 of one half, where the scaling error could flip the
    // rounding.
    if (scaled < 1e8 || scaled >= 1e9 || std::fabs(fraction - 0.5) < 1e-6)
        return std::to_chars(out, out + 32, static_cast<double>(value),
                             std::chars_format::scientific, 8)
            .ptr;
    // Rounds up only on a clear excess over one half, since near-ties already went to the library
    // path.
    unsigned digits = static_cast<unsigned>(whole) + (fraction > 0.5 ? 1 : 0);
    // Rounding 999999999.7 up gives ten digits, which become 1.00000000 with the exponent raised
    // by one.
    if (digits == 1000000000u) {
        digits = 100000000u;
        ++exponent;
    }
    if (value < 0) *out++ = '-';
    *out++ = static_cast<char>('0' + digits / 100000000u);
    *out++ = '.';
    // The eight fraction digits are written as four pairs: 50000000 gives 50, 00, 00, 00.
    unsigned rest = digits % 100000000u;
    out = writePair(out, rest / 1000000u);
    out = writePair(out, rest / 10000u % 100u);
    out = writePair(out, rest / 100u % 100u);
    out = writePair(out, rest % 100u);
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    // Float exponents lie between about -45 and 38, so two digits always suffice, matching
    // floatLength's fixed length.
    return writePair(out, static_cast<unsigned>(exponent < 0 ? -exponent : exponent));
}

// Writes .Nan, .Inf or -.Inf, or a whole value as digits with a trailing point (7.0f gives "7."),
// or else scientific. Zero is whole, so writeScientific never sees it. Negative zero prints as
// "0." because the cast drops the sign.
char* writeFloat(char* out, float value) {
    if (std::isnan(value)) {
        std::memcpy(out, ".Nan", 4);
        return out + 4;
    }
    if (std::isinf(value)) {
        if (value < 0) *out++ = '-';
        std::memcpy(out, ".Inf", 4);
        return out + 4;
    }
    if (printsAsInteger(value)) {
        out = writeInteger(out, static_cast<long long>(value));
        *out++ = '.';
        return out;
    }
    return writeScientific(out, value);
}

// The element type's tag: "u" or "f", with the channel count in quotes for several channels.
std::string typeTag(int type) {
    // Any depth other than CV_32F is tagged u; formatYamlDocument admits only CV_8U and CV_32F.
    // Three float channels give "3f" in quotes.
    const char depth = CV_MAT_DEPTH(type) == CV_32F ? 'f' : 'u';
    const int channels = CV_MAT_CN(type);
    if (channels == 1) return std::string(1, depth);
    return "\"" + std::to_string(channels) + depth + "\"";
}

// The layout of one matrix's data: every element's printed length, and where each chunk of
// elements starts in the output and at which column, found by one sequential pass over the
// lengths.
struct dataLayout {
    // One byte per element, holding its printed length, which is at most 15.
    std::unique_ptr<unsigned char[]> lengths;
    // Byte position, counted from the end of the opening bracket, where each chunk's first
    // separator goes.
    std::vector<size_t> chunkOffset;
    // The line column just before that separator.
    std::vector<int> chunkColumn;
    size_t size = 0;  // bytes from the opening bracket's end to the closing bracket
};

// Whether the element of the given length after a comma at `column` starts a new line.
bool wrapsBefore(int column, int length) {
    // Example: after a comma at column 60, a 14-character float reaches 74, which is over 71, so
    // it wraps; a three-digit byte reaches 63 and stays on the line.
    return column + length > kWrapColumn && column + length - kContinuationIndent > 10;
}

template <typename Element, typename LengthOf>
dataLayout layoutData(const Element* elements, size_t count, LengthOf lengthOf) {
    dataLayout layout;
    layout.lengths.reset(new unsigned char[count]);
    unsigned char* lengths = layout.lengths.get();
    // Chunks are the unit of parallel work both here and in fillData, and the same boundaries
    // index chunkOffset and chunkColumn.
    const int chunks = static_cast<int>((count + kChunkElements - 1) / kChunkElements);
    cv::parallel_for_(cv::Range(0, chunks), [&](const cv::Range& range) {
        const size_t first = static_cast<size_t>(range.start) * kChunkElements;
        const size_t last = std::min(count, static_cast<size_t>(range.end) * kChunkElements);
        for (size_t i = first; i < last; ++i)
            lengths[i] = static_cast<unsigned char>(lengthOf(elements[i]));
    });
    // This pass is sequential because each wrap depends on the column left by all earlier
    // elements. Example with bytes 1 and 23: the first adds " 1" (offset 2, column 12), and the
    // second adds ", 23" (offset 6, column 16). The final space makes size 7, giving "data: [ 1,
    // 23 ]".
    size_t offset = 0;
    int column = kDataOpeningLength;
    for (size_t i = 0; i < count; ++i) {
        // Records the state before the chunk's first separator, so fillData can start the chunk
        // there without knowing earlier chunks.
        if (i % kChunkElements == 0) {
            layout.chunkOffset.push_back(offset);
            layout.chunkColumn.push_back(column);
        }
        const int length = lengths[i];
        // The first element follows the bracket after one space and never wraps.
        if (i == 0) {
            offset += 1 + length;
            column += 1 + length;
            continue;
        }
        ++column;  // the comma
        if (wrapsBefore(column, length)) {
            // Comma, newline, seven spaces and the text; the new column counts only the indent and
            // the text.
            offset += 2 + kContinuationIndent + length;
            column = kContinuationIndent + length;
        } else {
            offset += 2 + length;
            column += 1 + length;
        }
    }
    layout.size = offset + 1;  // the space before the closing bracket
    return layout;
}

template <typename Element, typename Write>
void fillData(const Element* elements, size_t count, const dataLayout& layout, char* out,
              Write write) {
    // Each chunk starts from its recorded offset and column and repeats layoutData's steps
    // exactly, so any change to the separators or the wrap rule must be made in both places.
    const int chunks = static_cast<int>(layout.chunkOffset.size());
    const unsigned char* lengths = layout.lengths.get();
    cv::parallel_for_(cv::Range(0, chunks), [&](const cv::Range& range) {
        for (int chunk = range.start; chunk < range.end; ++chunk) {
            const size_t first = static_cast<size_t>(chunk) * kChunkElements;
            const size_t last = std::min(count, first + kChunkElements);
            char* at = out + layout.chunkOffset[chunk];
            int column = layout.chunkColumn[chunk];
            for (size_t i = first; i < last; ++i) {
                const int length = lengths[i];
                if (i == 0) {
                    *at++ = ' ';
                    column += 1 + length;
                } else {
                    *at++ = ',';
                    ++column;
                    if (wrapsBefore(column, length)) {
                        *at++ = '\n';
                        std::memset(at, ' ', kContinuationIndent);
                        at += kContinuationIndent;
                        column = kContinuationIndent + length;
                    } else {
                        *at++ = ' ';
                        column += 1 + length;
                    }
                }
                // write must advance at by exactly lengths[i], or this chunk's end no longer meets
                // the next chunk's precomputed offset.
                at = write(at, elements[i]);
            }
        }
    });
    // The closing space is written after the parallel pass; writeMatrix appends the bracket
    // itself.
    out[layout.size - 1] = ' ';
}

// One matrix's text, its data part laid out first so the whole text is allocated once.
struct matrixText {
    std::string head;
    dataLayout layout;
    const cv::Mat* matrix = nullptr;
    // Either the matrix itself or a continuous copy of it, walked as one flat array by
    // writeMatrix.
    cv::Mat continuous;
};

void prepareMatrix(const documentValue& value, matrixText& part) {
    const cv::Mat& m = *value.matrix;
    part.head = value.name + ": !!opencv-matrix\n   rows: " + std::to_string(m.rows) +
                "\n   cols: " + std::to_string(m.cols) + "\n   dt: " + typeTag(m.type()) + "\n" +
                kDataOpening;
    // A non-continuous matrix, such as a region of a larger one, is cloned so that its elements
    // and channels form one run of total() * channels() values.
    part.continuous = m.isContinuous() ? m : m.clone();
    const size_t count = part.continuous.total() * part.continuous.channels();
    // An empty matrix keeps a layout of size 0 and is written as "data: []".
    if (count == 0) return;
    if (m.depth() == CV_32F)
        part.layout = layoutData(part.continuous.ptr<float>(), count, floatLength);
    else
        part.layout = layoutData(part.continuous.ptr<unsigned char>(), count,
                                 [](unsigned char v) { return decimalDigits(v); });
}

// Writes exactly head.size() + layout.size + 2 bytes, the amount formatYamlDocument reserved for
// it.
char* writeMatrix(const matrixText& part, char* out) {
    std::memcpy(out, part.head.data(), part.head.size());
    out += part.head.size();
    const cv::Mat& m = part.continuous;
    const size_t count = m.total() * m.channels();
    if (count > 0) {
        if (m.depth() == CV_32F)
            fillData(m.ptr<float>(), count, part.layout, out, writeFloat);
        else
            fillData(m.ptr<unsigned char>(), count, part.layout, out,
                     [](char* at, unsigned char v) { return writeInteger(at, v); });
        out += part.layout.size;
    }
    std::memcpy(out, "]\n", 2);
    return out + 2;
}

}  // namespace

// Any other matrix makes formatYamlDocument refuse the whole list.
bool fastWritableMatrix(const cv::Mat& matrix) {
    return matrix.dims <= 2 && (matrix.depth() == CV_8U || matrix.depth() == CV_32F) &&
           matrix.channels() <= 4;
}

// Every matrix is checked before any work is done, so a refusal leaves text untouched.
bool formatYamlDocument(const std::vector<documentValue>& values, textBuffer& text) {
    for (const documentValue& value : values)
        if (value.matrix && !fastWritableMatrix(*value.matrix)) return false;
    const std::string header = "%YAML:1.0\n---\n";
    // parts and integers are indexed like values; each slot is used by only one of the two kinds.
    std::vector<matrixText> parts(values.size());
    std::vector<std::string> integers(values.size());
    size_t total = header.size();
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].matrix) {
            prepareMatrix(values[i], parts[i]);
            // The 2 is the closing "]\n" that writeMatrix adds.
            total += parts[i].head.size() + parts[i].layout.size + 2;
        } else {
            integers[i] = values[i].name + ": " + std::to_string(values[i].integer) + "\n";
            total += integers[i].size();
        }
    }
    textBuffer result(total);
    // If the buffer sized to total tests false, nothing is written and text keeps its old content.
    if (!result) return false;
    char* out = result.data();
    std::memcpy(out, header.data(), header.size());
    out += header.size();
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].matrix) {
            out = writeMatrix(parts[i], out);
        } else {
            std::memcpy(out, integers[i].data(), integers[i].size());
            out += integers[i].size();
        }
    }
    text = std::move(result);
    return true;
}

// Formats into a textBuffer first and copies only on success, so the string is unchanged on
// failure.
bool formatYamlDocument(const std::vector<documentValue>& values, std::string& text) {
    textBuffer buffer;
    if (!formatYamlDocument(values, buffer)) return false;
    text.assign(buffer.data(), buffer.size());
    return true;
}

}  // namespace NMapTools
