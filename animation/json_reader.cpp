/*
 * Parses NUL-terminated JSON text in place into a tree of 64-bit NaN-boxed values, and frees that
 * tree's nodes in bulk. parseJSONText reads one token per loop turn and keeps open arrays and
 * objects on a fixed stack of Level records. Each finished value is appended to the innermost open
 * container through a circular list, which is opened into a plain list when its bracket closes.
 * Strings are decoded over their own bytes, so string and key pointers point into the caller's
 * buffer, while element and member nodes come from a JSONZoneAllocator; both must outlive the
 * tree. The lookup and array helpers at the end walk those lists.
 */
#include "animation/json_reader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace TarviqueModule {

namespace {

// Nesting limit of parseJSONText: the 33rd open bracket without a close returns JSONStackOverflow.
constexpr int MaxDepth = 32;
// Exponents beyond this give infinity or zero anyway; saturating keeps the digit loop bounded.
constexpr unsigned MaxExponent = 1000000;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isDelimiter(char c) {
    return isSpace(c) || c == '\0' || c == ',' || c == ':' || c == ']' || c == '}';
}
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Encodes a code point as 1 to 3 UTF-8 bytes and returns the position after them; callers pass at
// most four hex digits, so values stay below 0x10000. For example 0xE9 takes the second branch and
// becomes 0xC3 0xA9.
char* writeUtf8(char* out, unsigned codePoint) {
    if (codePoint < 0x80) {
        *out++ = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// Decodes the string whose opening quote is at s; returns 0 and sets s past the closing quote.
int readString(char*& s, char** end) {
    // Decoded bytes are written behind the read position; each escape of 2 or 6 input characters
    // yields 1 to 3 bytes, so write never passes read.
    char* read = s + 1;
    char* write = read;
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(*read);
        if (c == '"') break;
        // Raw control characters and DEL are rejected inside a string; they must be escaped.
        if (c < 32 || c == 127) {
            *end = read;
            return JSONBadString;
        }
        if (c != '\\') {
            *write++ = *read++;
            continue;
        }
        ++read;
        switch (*read) {
            case '"':
                *write++ = '"';
                break;
            case '/':
                *write++ = '/';
                break;
            case '\\':
                *write++ = '\\';
                break;
            case 'b':
                *write++ = '\b';
                break;
            case 'f':
                *write++ = '\f';
                break;
            case 'n':
                *write++ = '\n';
                break;
            case 'r':
                *write++ = '\r';
                break;
            case 't':
                *write++ = '\t';
                break;
            case 'u': {
                unsigned codePoint = 0;
                for (int i = 1; i <= 4; ++i) {
                    const int h = hexValue(read[i]);
                    if (h < 0) {
                        *end = read + i;
                        return JSONBadString;
                    }
                    codePoint = codePoint * 16 + static_cast<unsigned>(h);
                }
                // Together with the ++read after the switch this moves past all four digits.
                read += 4;
                write = writeUtf8(write, codePoint);
                break;
            }
            default:
                *end = read;
                return JSONBadString;
        }
        ++read;
    }
    // The terminator goes at the write position, at or before the closing quote, so the quote
    // itself may be overwritten while the character after it stays intact for the delimiter check.
    char* after = read + 1;
    *write = '\0';
    // A string must be followed by whitespace, the end, or punctuation, so a quoted string
    // directly followed by a letter fails here.
    if (!isDelimiter(*after)) {
        *end = after;
        return JSONBadString;
    }
    s = after;
    return JSONOk;
}

// The caller's switch already matched the first letter, so comparison starts at index 1; "nul"
// fails at index 3 because the NUL does not equal 'l', and "nullx" fails the delimiter check.
int readWord(char*& s, char** end, const char* word, JSONValue value, JSONValue* out) {
    const std::size_t length = std::strlen(word);
    for (std::size_t i = 1; i < length; ++i) {
        if (s[i] != word[i]) {
            *end = s + i;
            return JSONBadIdentifier;
        }
    }
    if (!isDelimiter(s[length])) {
        *end = s + length;
        return JSONBadIdentifier;
    }
    s += length;
    *out = value;
    return JSONOk;
}

// One open array or object: tail is the last node appended (null while empty) and, for objects,
// pendingKey holds a key whose value has not arrived yet.
struct Level {
    bool isObject;
    void* tail;
    const char* pendingKey;
};

// Keeps the children in a ring whose tail links to the head, so appending is constant time and
// keeps source order: after A then B the tail is B and B->next is A.
template <typename Node>
void appendToRing(Level& level, Node* node) {
    Node* tail = static_cast<Node*>(level.tail);
    if (tail) {
        node->next = tail->next;
        tail->next = node;
    } else {
        node->next = node;
    }
    level.tail = node;
}

// Breaks the ring after the tail and returns the head as the payload; an empty container yields 0,
// which getJSONElements and getJSONMembers turn into a null pointer.
template <typename Node>
std::uint64_t closeRing(Level& level) {
    Node* tail = static_cast<Node*>(level.tail);
    if (!tail) return 0;
    Node* head = tail->next;
    tail->next = nullptr;
    return reinterpret_cast<std::uint64_t>(head);
}

}  // namespace

// Every NaN is folded to JSONNaNBoxBase, the largest bit pattern isJSONNumber accepts, so no
// parsed NaN can carry a tag. Negative numbers have the sign bit set and compare below it as
// signed integers, and both infinities also fall below it.
JSONValue makeJSONNumber(double number) {
    if (std::isnan(number)) return JSONNaNBoxBase;
    JSONValue bits;
    std::memcpy(&bits, &number, sizeof bits);
    return bits;
}

double getJSONNumber(JSONValue v) {
    double number;
    std::memcpy(&number, &v, sizeof number);
    return number;
}

JSONZoneAllocator::~JSONZoneAllocator() {
    deallocate();
}

JSONZoneAllocator::JSONZoneAllocator(JSONZoneAllocator&& other) noexcept : head_(other.head_) {
    other.head_ = nullptr;
}

JSONZoneAllocator& JSONZoneAllocator::operator=(JSONZoneAllocator&& other) noexcept {
    if (this != &other) {
        deallocate();
        head_ = other.head_;
        other.head_ = nullptr;
    }
    return *this;
}

// Rounding up to a multiple of 8 keeps blocks 8-byte aligned, so 20 bytes take 24; the limit above
// keeps the rounding and the header addition from overflowing.
void* JSONZoneAllocator::allocate(std::size_t size) {
    if (size > std::numeric_limits<std::size_t>::max() / 2) return nullptr;
    size = (size + 7) & ~static_cast<std::size_t>(7);
    if (head_ && head_->used + size <= ZoneSize) {
        void* block = reinterpret_cast<char*>(head_) + head_->used;
        head_->used += size;
        return block;
    }
    // A request that does not fit the head gets a new zone of ZoneSize bytes, or exactly header
    // plus block when that is larger; used counts the header, so the first block starts at
    // HeaderSize.
    const std::size_t total = size + HeaderSize;
    Zone* zone = static_cast<Zone*>(std::malloc(total > ZoneSize ? total : ZoneSize));
    if (!zone) return nullptr;
    zone->used = total;
    if (total > ZoneSize && head_) {
        // A large block goes behind the head, which keeps serving small requests.
        zone->next = head_->next;
        head_->next = zone;
    } else {
        zone->next = head_;
        head_ = zone;
    }
    return reinterpret_cast<char*>(zone) + HeaderSize;
}

// Frees every zone, so every node handed out before becomes invalid; strings live in the parsed
// text and are unaffected. head_ ends null, so the allocator can be used again.
void JSONZoneAllocator::deallocate() {
    while (head_) {
        Zone* next = head_->next;
        std::free(head_);
        head_ = next;
    }
}

std::size_t JSONZoneAllocator::zoneCount() const {
    std::size_t count = 0;
    for (const Zone* zone = head_; zone; zone = zone->next) ++count;
    return count;
}

// Reads an optional sign, digits, an optional fraction and an optional exponent, and stops at the
// first character that does not fit, storing it in end. For "2.5e-3" the integer part gives 2, the
// fraction adds 0.5, and exponent 3 with base 0.1 builds power 0.1 then 0.001 by repeated
// squaring, giving 0.0025.
double parseJSONNumber(const char* s, const char** end) {
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    double result = 0;
    while (isDigit(*s)) result = result * 10 + (*s++ - '0');
    if (*s == '.') {
        ++s;
        double factor = 1;
        while (isDigit(*s)) {
            // Each further fraction digit is scaled by one more factor of 0.1.
            factor *= 0.1;
            result += (*s++ - '0') * factor;
        }
    }
    if (*s == 'e' || *s == 'E') {
        ++s;
        double base = 10;
        if (*s == '+') {
            ++s;
        } else if (*s == '-') {
            base = 0.1;
            ++s;
        }
        unsigned exponent = 0;
        while (isDigit(*s)) {
            exponent = exponent * 10 + static_cast<unsigned>(*s++ - '0');
            // Before this step exponent is at most MaxExponent, so the multiply stays far below
            // the unsigned limit.
            if (exponent > MaxExponent) exponent = MaxExponent;
        }
        double power = 1;
        while (exponent != 0) {
            if (exponent & 1) power *= base;
            exponent >>= 1;
            base *= base;
        }
        result *= power;
    }
    *end = s;
    return negative ? -result : result;
}

// Each turn skips whitespace and reads one token. Brackets, commas and colons change the nesting
// state and continue; scalars and closing brackets produce a value that goes on to the attach
// step. separator is true right after an open bracket, comma or colon, so a comma or colon in that
// state is rejected.
int parseJSONText(char* s, char** end, JSONValue* root, JSONZoneAllocator& allocator) {
    Level stack[MaxDepth];
    int depth = 0;
    bool separator = false;
    for (;;) {
        while (isSpace(*s)) ++s;
        if (*s == '\0') {
            *end = s;
            return JSONUnexpectedEnd;
        }
        char* start = s;
        JSONValue value = JSONNull;
        int error = JSONOk;
        switch (*s) {
            case '"':
                error = readString(s, end);
                // The payload points at the decoded bytes just after the opening quote; if
                // readString failed, the check after the switch returns its error.
                value = makeJSONValue(JSONTag::String, reinterpret_cast<std::uint64_t>(start + 1));
                break;
            case '-':
                // A minus must be followed by a digit or a point, so "-x" fails here while "-.5"
                // is read as -0.5.
                if (!isDigit(s[1]) && s[1] != '.') {
                    *end = s + 1;
                    return JSONBadNumber;
                }
                [[fallthrough]];
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9': {
                const char* after = s;
                value = makeJSONNumber(parseJSONNumber(s, &after));
                s = const_cast<char*>(after);
                if (!isDelimiter(*s)) {
                    *end = s;
                    return JSONBadNumber;
                }
                break;
            }
            case 't':
                error = readWord(s, end, "true", JSONTrue, &value);
                break;
            case 'f':
                error = readWord(s, end, "false", JSONFalse, &value);
                break;
            case 'n':
                error = readWord(s, end, "null", JSONNull, &value);
                break;
            case '[':
            case '{':
                if (depth == MaxDepth) {
                    *end = s;
                    return JSONStackOverflow;
                }
                stack[depth++] = Level{*s == '{', nullptr, nullptr};
                separator = true;
                ++s;
                continue;
            case ']':
            case '}': {
                if (depth == 0) {
                    *end = s;
                    return JSONStackUnderflow;
                }
                Level& top = stack[depth - 1];
                if (top.isObject != (*s == '}')) {
                    *end = s;
                    return JSONMismatchBracket;
                }
                // A key without its value, as in {"a"} or {"a":}, cannot close the object.
                if (top.isObject && top.pendingKey) {
                    *end = s;
                    return JSONUnexpectedCharacter;
                }
                value = top.isObject
                            ? makeJSONValue(JSONTag::Object, closeRing<JSONMemberNode>(top))
                            : makeJSONValue(JSONTag::Array, closeRing<JSONElementNode>(top));
                --depth;
                ++s;
                break;
            }
            case ',':
                // Also rejects a comma right after a key, as in {"a",1}.
                if (separator || (depth > 0 && stack[depth - 1].pendingKey)) {
                    *end = s;
                    return JSONUnexpectedCharacter;
                }
                separator = true;
                ++s;
                continue;
            case ':':
                if (separator || depth == 0 || !stack[depth - 1].pendingKey) {
                    *end = s;
                    return JSONUnexpectedCharacter;
                }
                separator = true;
                ++s;
                continue;
            default:
                *end = s;
                return JSONUnexpectedCharacter;
        }
        if (error != JSONOk) return error;
        separator = false;
        // A value outside any container is the whole document; end marks the next character and
        // any text after it is left to the caller.
        if (depth == 0) {
            *root = value;
            *end = s;
            return JSONOk;
        }
        Level& top = stack[depth - 1];
        if (top.isObject) {
            // In an object values alternate: the first of each pair must be a string and becomes
            // the pending key, the second is stored with it.
            if (!top.pendingKey) {
                if (!isJSONString(value)) {
                    *end = start;
                    return JSONUnquotedKey;
                }
                top.pendingKey = getJSONString(value);
                continue;
            }
            auto* node = static_cast<JSONMemberNode*>(allocator.allocate(sizeof(JSONMemberNode)));
            // An allocation failure is reported with the same code as a premature end of text.
            if (!node) {
                *end = start;
                return JSONUnexpectedEnd;
            }
            node->value = value;
            node->key = top.pendingKey;
            top.pendingKey = nullptr;
            appendToRing(top, node);
        } else {
            auto* node = static_cast<JSONElementNode*>(allocator.allocate(sizeof(JSONElementNode)));
            if (!node) {
                *end = start;
                return JSONUnexpectedEnd;
            }
            node->value = value;
            appendToRing(top, node);
        }
    }
}

// Linear search with strcmp; with duplicate keys the first in source order wins.
const JSONMemberNode* FindJSONNode(const JSONMemberNode* node, const char* name) {
    for (; node; node = node->next)
        if (std::strcmp(node->key, name) == 0) return node;
    return nullptr;
}

const JSONMemberNode* FindJSONMember(JSONValue object, const char* name) {
    return FindJSONNode(getJSONMembers(object), name);
}

std::vector<float> ReadJSONFloatArray(JSONValue array) {
    std::vector<float> values;
    // countJSONElements walks the list once so the vector is sized before the second walk.
    values.reserve(countJSONElements(array));
    for (const JSONElementNode* e = getJSONElements(array); e; e = e->next)
        values.push_back(static_cast<float>(getJSONNumber(e->value)));
    return values;
}

std::vector<int> ReadJSONIntArray(JSONValue array) {
    std::vector<int> values;
    values.reserve(countJSONElements(array));
    for (const JSONElementNode* e = getJSONElements(array); e; e = e->next) {
        const double d = getJSONNumber(e->value);
        int i = 0;
        // Clamps out-of-range values and maps NaN to 0, since only NaN fails the self-comparison;
        // 3e9 gives INT_MAX and -2.7 truncates to -2.
        if (d >= static_cast<double>(std::numeric_limits<int>::max()))
            i = std::numeric_limits<int>::max();
        else if (d <= static_cast<double>(std::numeric_limits<int>::min()))
            i = std::numeric_limits<int>::min();
        else if (d == d)
            i = static_cast<int>(d);
        values.push_back(i);
    }
    return values;
}

std::size_t countJSONElements(JSONValue array) {
    std::size_t count = 0;
    for (const JSONElementNode* e = getJSONElements(array); e; e = e->next) ++count;
    return count;
}

}  // namespace TarviqueModule
