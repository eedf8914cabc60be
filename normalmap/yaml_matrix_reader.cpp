#include "normalmap/yaml_matrix_reader.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <set>

namespace NMapTools {

namespace {

const int kContinuationIndent = 7;
// Bytes of element text handled by one task of the parallel passes.
const size_t kChunkBytes = 1 << 20;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A cursor over the document text that matches the writer's fixed pieces.
struct textCursor {
    const char* at;
    const char* end;

    bool literal(const char* piece) {
        const size_t length = std::strlen(piece);
        if (static_cast<size_t>(end - at) < length || std::memcmp(at, piece, length) != 0)
            return false;
        at += length;
        return true;
    }

    bool name(std::string& out) {
        const char* start = at;
        while (at < end && (isDigit(*at) || (*at >= 'A' && *at <= 'Z') ||
                            (*at >= 'a' && *at <= 'z') || *at == '_'))
            ++at;
        out.assign(start, at);
        return at > start;
    }

    // A decimal int as the writer prints it: no plus sign, no leading zeros.
    bool integer(int& value) {
        const char* start = at;
        const bool negative = at < end && *at == '-';
        const char* digits = start + (negative ? 1 : 0);
        if (digits >= end || !isDigit(*digits) || (*digits == '0' && negative)) return false;
        if (*digits == '0' && digits + 1 < end && isDigit(digits[1])) return false;
        const auto result = std::from_chars(start, end, value);
        if (result.ec != std::errc()) return false;
        at = result.ptr;
        return true;
    }
};

bool readTypeTag(textCursor& cursor, int& type) {
    int channels = 1;
    const bool quoted = cursor.literal("\"");
    if (quoted) {
        if (cursor.at >= cursor.end || *cursor.at < '2' || *cursor.at > '4') return false;
        channels = *cursor.at++ - '0';
    }
    if (cursor.literal("f"))
        type = CV_MAKETYPE(CV_32F, channels);
    else if (cursor.literal("u"))
        type = CV_MAKETYPE(CV_8U, channels);
    else
        return false;
    return !quoted || cursor.literal("\"");
}

// Powers of ten that doubles hold exactly.
const double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The float of a checked "d.dddddddde+XX" text, rounded to the nearest double first as the
// library's reader does. Nine digits times or over an exact power of ten round once, so they
// give the correctly rounded double; other exponents take the library path.
float scientificValue(const char* start, const char* digits, const char* point, bool negative) {
    unsigned mantissa = static_cast<unsigned>(digits[0] - '0');
    for (int k = 1; k <= 8; ++k) mantissa = mantissa * 10 + static_cast<unsigned>(point[k] - '0');
    const int magnitude = (point[11] - '0') * 10 + (point[12] - '0');
    const int scale = (point[10] == '-' ? -magnitude : magnitude) - 8;
    double parsed;
    if (scale >= 0 && scale <= 22) {
        parsed = static_cast<double>(mantissa) * kExactPowers[scale];
    } else if (scale < 0 && scale >= -22) {
        parsed = static_cast<double>(mantissa) / kExactPowers[-scale];
    } else {
        std::from_chars(start, point + 13, parsed, std::chars_format::scientific);
        return static_cast<float>(parsed);
    }
    return static_cast<float>(negative ? -parsed : parsed);
}

// One float element as the writer prints it; false for anything else.
bool parseFloat(const char*& at, const char* end, float& value) {
    const char* start = at;
    const bool negative = *at == '-';
    const char* p = at + (negative ? 1 : 0);
    if (p < end && *p == '.') {
        if (!negative && end - p >= 4 && std::memcmp(p, ".Nan", 4) == 0) {
            // The bits cv::FileStorage gives every NaN.
            const std::uint32_t bits = 0xffffffffu;
            std::memcpy(&value, &bits, sizeof value);
        } else if (end - p >= 4 && std::memcmp(p, ".Inf", 4) == 0) {
            value = negative ? -std::numeric_limits<float>::infinity()
                             : std::numeric_limits<float>::infinity();
        } else {
            return false;
        }
        at = p + 4;
        return true;
    }
    const char* digits = p;
    while (p < end && isDigit(*p)) ++p;
    const ptrdiff_t count = p - digits;
    if (count == 0 || p >= end || *p != '.') return false;
    if (p + 1 < end && isDigit(p[1])) {
        // "%.8e": one digit, the point, eight digits, "e", a sign and two digits.
        if (count != 1 || end - p < 13 || p[9] != 'e' || (p[10] != '+' && p[10] != '-'))
            return false;
        for (int k = 1; k <= 8; ++k)
            if (!isDigit(p[k])) return false;
        if (!isDigit(p[11]) || !isDigit(p[12])) return false;
        value = scientificValue(start, digits, p, negative);
        at = p + 13;
        return true;
    }
    // A whole value: "%d." without leading zeros or a negative zero.
    if (count > 10 || (*digits == '0' && (count > 1 || negative))) return false;
    long long whole = 0;
    std::from_chars(digits, p, whole);
    if (negative) whole = -whole;
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return false;
    value = static_cast<float>(static_cast<double>(whole));
    at = p + 1;
    return true;
}

bool parseByte(const char*& at, const char* end, unsigned char& value) {
    const char* p = at;
    while (p < end && isDigit(*p) && p - at < 4) ++p;
    const ptrdiff_t count = p - at;
    if (count == 0 || count > 3 || (*at == '0' && count > 1)) return false;
    int parsed = 0;
    std::from_chars(at, p, parsed);
    if (parsed > 255) return false;
    value = static_cast<unsigned char>(parsed);
    at = p;
    return true;
}

// The writer's separator after a comma: a space, or a new line and the continuation indent.
bool skipSeparator(const char*& at, const char* end) {
    if (at < end && *at == ' ') {
        ++at;
        return true;
    }
    if (end - at < 1 + kContinuationIndent || *at != '\n') return false;
    for (int k = 1; k <= kContinuationIndent; ++k)
        if (at[k] != ' ') return false;
    at += 1 + kContinuationIndent;
    return true;
}

// The first `wanted` byte in [begin, end), or null; long texts are searched in parallel pieces.
const char* findFirst(const char* begin, const char* end, char wanted) {
    const size_t kPieceBytes = size_t(1) << 20;
    const size_t size = static_cast<size_t>(end - begin);
    if (size <= 2 * kPieceBytes) return static_cast<const char*>(std::memchr(begin, wanted, size));
    const int pieces = static_cast<int>((size + kPieceBytes - 1) / kPieceBytes);
    std::vector<const char*> found(pieces, nullptr);
    cv::parallel_for_(cv::Range(0, pieces), [&](const cv::Range& range) {
        for (int piece = range.start; piece < range.end; ++piece) {
            const size_t at = static_cast<size_t>(piece) * kPieceBytes;
            found[piece] = static_cast<const char*>(
                std::memchr(begin + at, wanted, std::min(kPieceBytes, size - at)));
        }
    });
    for (const char* hit : found)
        if (hit) return hit;
    return nullptr;
}

// Element text split into byte chunks that each begin just after a comma.
std::vector<const char*> chunkStarts(const char* begin, const char* end) {
    std::vector<const char*> starts{begin};
    const size_t size = static_cast<size_t>(end - begin);
    size_t next = kChunkBytes;
    while (next < size) {
        const void* comma = std::memchr(begin + next, ',', size - next);
        if (!comma) break;
        const size_t after = static_cast<size_t>(static_cast<const char*>(comma) - begin) + 1;
        starts.push_back(begin + after);
        next = after + kChunkBytes;
    }
    starts.push_back(end);
    return starts;
}

// Parses the elements between "[ " and " ]" into the matrix; false on any other text.
template <typename Element, typename Parse>
bool parseElements(const std::vector<const char*>& starts, const std::vector<size_t>& firstIndex,
                   const char* end, Element* out, Parse parse) {
    std::atomic<bool> ok{true};
    const int chunks = static_cast<int>(starts.size()) - 1;
    cv::parallel_for_(cv::Range(0, chunks), [&](const cv::Range& range) {
        for (int chunk = range.start; chunk < range.end && ok.load(std::memory_order_relaxed);
             ++chunk) {
            const char* at = starts[chunk];
            const char* stop = starts[chunk + 1];
            Element* target = out + firstIndex[chunk];
            bool good = true, endReached = false;
            while (good && at < stop) {
                good = (at == starts[0] || skipSeparator(at, stop)) && parse(at, stop, *target++);
                if (good && at == end) {
                    endReached = true;
                    break;
                }
                good = good && at < stop && *at == ',';
                ++at;
            }
            // Every comma is followed by an element, the last one by the closing bracket.
            if (!good || (stop == end && !endReached)) ok.store(false, std::memory_order_relaxed);
        }
    });
    return ok.load();
}

// The data sequence of a matrix whose header has been read; the cursor ends after its line.
fastReadResult readData(textCursor& cursor, int rows, int cols, int type, parsedValue& value) {
    const size_t expected = static_cast<size_t>(rows) * cols * CV_MAT_CN(type);
    if (cursor.literal("[]\n")) {
        if (expected != 0) return fastReadResult::otherForm;
        value.data = cv::Mat(rows, cols, type);
        return fastReadResult::read;
    }
    if (expected == 0 || !cursor.literal("[ ")) return fastReadResult::otherForm;
    const char* begin = cursor.at;
    const char* close = findFirst(begin, cursor.end, ']');
    if (!close || close - begin < 2 || close[-1] != ' ') return fastReadResult::otherForm;
    const char* end = close - 1;
    cursor.at = close + 1;
    if (!cursor.literal("\n")) return fastReadResult::otherForm;

    const std::vector<const char*> starts = chunkStarts(begin, end);
    const int chunks = static_cast<int>(starts.size()) - 1;
    std::vector<size_t> commas(chunks);
    cv::parallel_for_(cv::Range(0, chunks), [&](const cv::Range& range) {
        for (int chunk = range.start; chunk < range.end; ++chunk)
            commas[chunk] = std::count(starts[chunk], starts[chunk + 1], ',');
    });
    std::vector<size_t> firstIndex(chunks + 1, 0);
    for (int chunk = 0; chunk < chunks; ++chunk)
        firstIndex[chunk + 1] = firstIndex[chunk] + commas[chunk];
    // The count is known before the matrix is allocated.
    if (firstIndex[chunks] + 1 != expected) return fastReadResult::otherForm;
    if (rows > kMaxMatrixSide || cols > kMaxMatrixSide) {
        value.type = parsedValue::refusedMatrix;
        return fastReadResult::read;
    }

    cv::Mat data(rows, cols, type);
    const bool parsed =
        CV_MAT_DEPTH(type) == CV_32F
            ? parseElements(starts, firstIndex, end, data.ptr<float>(), parseFloat)
            : parseElements(starts, firstIndex, end, data.ptr<unsigned char>(), parseByte);
    if (!parsed) return fastReadResult::otherForm;
    value.data = data;
    return fastReadResult::read;
}

fastReadResult readMatrixNode(textCursor& cursor, parsedValue& value) {
    value.type = parsedValue::matrix;
    int rows = 0, cols = 0, type = 0;
    if (!cursor.literal("   rows: ") || !cursor.integer(rows) || !cursor.literal("\n   cols: ") ||
        !cursor.integer(cols) || !cursor.literal("\n   dt: ") || !readTypeTag(cursor, type) ||
        !cursor.literal("\n   data: "))
        return fastReadResult::otherForm;
    if (rows < 0 || cols < 0) return fastReadResult::otherForm;
    return readData(cursor, rows, cols, type, value);
}

}  // namespace

fastReadResult readYamlDocument(const char* text, size_t size, std::vector<parsedValue>& values) {
    values.clear();
    textCursor cursor{text, text + size};
    if (!cursor.literal("%YAML:1.0\n---\n")) return fastReadResult::otherForm;
    std::set<std::string> names;
    while (cursor.at < cursor.end) {
        parsedValue value;
        if (!cursor.name(value.name) || !cursor.literal(": ")) return fastReadResult::otherForm;
        if (!names.insert(value.name).second) return fastReadResult::otherForm;
        if (cursor.literal("!!opencv-matrix\n")) {
            if (readMatrixNode(cursor, value) != fastReadResult::read)
                return fastReadResult::otherForm;
        } else if (!cursor.integer(value.number) || !cursor.literal("\n")) {
            return fastReadResult::otherForm;
        }
        values.push_back(std::move(value));
    }
    return fastReadResult::read;
}

int documentNesting(const char* text, size_t size, int limit) {
    const char* at = text;
    const char* end = text + size;
    // Block levels open at the current line, by column. Lines inside flow brackets are counted
    // too: that can only count more levels than there are.
    std::vector<size_t> indents;
    int flow = 0, elements = 0, deepest = 0;
    bool lineStart = true;
    const char* tagClose = text;  // the next '>', searched again only once passed
    const auto note = [&] {
        deepest = std::max({deepest, static_cast<int>(indents.size()) + flow, elements});
    };
    while (at < end && deepest <= limit) {
        if (lineStart) {
            lineStart = false;
            const char* content = at;
            while (content < end && *content == ' ') ++content;
            if (content >= end || *content == '\n' || *content == '\r' || *content == '#') {
                at = content;
                continue;
            }
            const size_t column = static_cast<size_t>(content - at);
            while (!indents.empty() && indents.back() > column) indents.pop_back();
            if (indents.empty() || indents.back() < column) indents.push_back(column);
            // Each "- " opens one more block level on the same line.
            while (content + 1 < end && *content == '-' &&
                   (content[1] == ' ' || content[1] == '\n')) {
                ++content;
                while (content < end && *content == ' ') ++content;
                indents.push_back(static_cast<size_t>(content - at));
            }
            note();
            at = content;
            continue;
        }
        const char previous = at > text ? at[-1] : '\n';
        const bool afterSpace = previous == ' ' || previous == '\n';
        const char c = *at++;
        switch (c) {
            case '\n':
                lineStart = true;
                break;
            case '[':
            case '{':
                ++flow;
                note();
                break;
            case ']':
            case '}':
                if (flow > 0) --flow;
                break;
            case '"':
            case '\'':
                // Only a quote that opens a value starts a quoted text; brackets inside it do
                // not nest.
                if (afterSpace || previous == '[' || previous == '{' || previous == ',' ||
                    previous == ':') {
                    while (at < end && *at != c) {
                        if (c == '"' && *at == '\\' && at + 1 < end) ++at;
                        ++at;
                    }
                    if (at < end) ++at;
                }
                break;
            case '#':
                if (afterSpace)
                    while (at < end && *at != '\n') ++at;
                break;
            case '<':
                // XML elements nest on their own count: an opening tag, a closing one, or
                // neither.
                if (at < end && *at == '/') {
                    if (elements > 0) --elements;
                } else if (at < end && *at != '?' && *at != '!') {
                    if (tagClose && tagClose < at)
                        tagClose = static_cast<const char*>(std::memchr(at, '>', end - at));
                    if (!tagClose || tagClose[-1] != '/') {
                        ++elements;
                        note();
                    }
                }
                break;
            default:
                break;
        }
    }
    return std::min(deepest, limit + 1);
}

}  // namespace NMapTools
