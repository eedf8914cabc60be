/*
 * Tests the JSON reader. parseJSONText is run over a table of texts with their return codes, end
 * offsets and resulting trees. The test also covers the tagged number encoding and its single NaN
 * form, member lookup and array conversion, and the zone allocator the parser draws its nodes
 * from. describe prints any parsed value as compact text, so each tree can be compared as a
 * string. Every parse gets a NUL-terminated char buffer and a fresh JSONZoneAllocator.
 */
#include "animation/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace TarviqueModule;

namespace {

// Recursive printer. Numbers use %g, so 2500 prints as "2500" and an overflow as "inf". Strings
// are quoted but object keys are not, which yields forms like "{a:1}".
std::string describe(JSONValue v) {
    switch (getJSONTag(v)) {
        case JSONTag::Number: {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%g", getJSONNumber(v));
            return buffer;
        }
        case JSONTag::String:
            return std::string("\"") + getJSONString(v) + "\"";
        case JSONTag::Bool:
            return v == JSONTrue ? "true" : "false";
        case JSONTag::Null:
            return "null";
        case JSONTag::Array: {
            std::string out = "[";
            for (const JSONElementNode* e = getJSONElements(v); e; e = e->next)
                out += describe(e->value) + (e->next ? "," : "");
            return out + "]";
        }
        case JSONTag::Object: {
            std::string out = "{";
            for (const JSONMemberNode* m = getJSONMembers(v); m; m = m->next)
                out += std::string(m->key) + ":" + describe(m->value) + (m->next ? "," : "");
            return out + "}";
        }
    }
    // Reached only for a tag that the switch does not handle.
    return "?";
}

// code is the parser's return value, with 0 meaning success. end is the end pointer's offset from
// the start of the buffer.
struct ParseCase {
    std::string text;
    int code;
    std::string value;  // the root, or "untouched" after an error
    long end;
};

// Preset into root. If it is still there after parsing, the case reports "untouched".
constexpr JSONValue Sentinel = 0x1234;

}  // namespace

TEST(JSONReader, ParsesTheTableOfTexts) {
    // 32 levels of nesting parse, while the 33rd opening bracket fails with code 4 at offset 32.
    const std::string deep32 = std::string(32, '[') + std::string(32, ']');
    const std::string deep33 = std::string(33, '[') + std::string(33, ']');
    // The table shows what is accepted: trailing commas, missing separators ("[1 2]", "{\"a\"
    // 1}"), "01", "-.5", "1." and "1e". It shows what is rejected: leading or doubled commas, a
    // leading "." or "+", and a literal that is cut short or followed by letters. A huge exponent
    // gives inf and a tiny one gives 0. On success, end stops right after the root value and
    // ignores any trailing text. The codes seen are 1 for numbers, 2 for strings, 3 for literals,
    // 4 for depth, 5 and 6 for stray or mismatched closers, 7 for unexpected characters, 8 for
    // non-string keys and 9 for early end.
    const std::vector<ParseCase> cases = {
        {"[1,2,]", 0, "[1,2]", 6},
        {"[,1]", 7, "untouched", 1},
        {"[1,,2]", 7, "untouched", 3},
        {"[1 2]", 0, "[1,2]", 5},
        {"{\"a\" 1}", 0, "{a:1}", 7},
        {"{\"a\":1,}", 0, "{a:1}", 8},
        {"{\"a\"::1}", 7, "untouched", 5},
        {"[1:2]", 7, "untouched", 2},
        {"01", 0, "1", 2},
        {"-.5", 0, "-0.5", 3},
        {"1.", 0, "1", 2},
        {"1e", 0, "1", 2},
        {"2E-2", 0, "0.02", 4},
        {"2.5e+3 ", 0, "2500", 6},
        {".5", 7, "untouched", 0},
        {"+1", 7, "untouched", 0},
        {"-x", 1, "untouched", 1},
        {"12a", 1, "untouched", 2},
        {"1e99999999999999999999999", 0, "inf", 25},
        {"1e-99999999999999999999999", 0, "0", 26},
        {"tru", 3, "untouched", 3},
        {"{\"a\":nul}", 3, "untouched", 8},
        {"nan", 3, "untouched", 1},
        {"truex", 3, "untouched", 4},
        {"true]", 0, "true", 4},
        {"[false,null]", 0, "[false,null]", 12},
        {deep32, 0, std::string(32, '[') + std::string(32, ']'), 64},
        {deep33, 4, "untouched", 32},
        {"]", 5, "untouched", 0},
        {"[}", 6, "untouched", 1},
        {"{]", 6, "untouched", 1},
        {"{1:2}", 8, "untouched", 1},
        {"{\"a\"}", 7, "untouched", 4},
        {"", 9, "untouched", 0},
        {"  \t\r\n", 9, "untouched", 5},
        {"[1", 9, "untouched", 2},
        {"{\"a\":[1,{}]", 9, "untouched", 11},
        {"  {} trailing words", 0, "{}", 4},
        {"\"\\u00e9\\u20AC\"", 0, "\"\xC3\xA9\xE2\x82\xAC\"", 14},
        {"\"\\ud83d\\ude00\"", 0, "\"\xED\xA0\xBD\xED\xB8\x80\"", 14},
        {"\"a\\\"b\\/\\\\\\n\"", 0, "\"a\"b/\\\n\"", 12},
        {"\"\\u0000x\"", 0, "\"\"", 9},
        {"\"a\tb\"", 2, "untouched", 2},
        {"\"\\q\"", 2, "untouched", 2},
        {"\"\\u12g4\"", 2, "untouched", 5},
        {"\"\\u12", 2, "untouched", 5},
        {"\"ab\"x", 2, "untouched", 4},
        {"\"abc", 2, "untouched", 4},
        {"\"ab\\", 2, "untouched", 4},
        {"\x7F", 7, "untouched", 0},
        {"\"\x7F\"", 2, "untouched", 1},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<char> buffer(c.text.begin(), c.text.end());
        // The parser takes a char* and needs the terminator to find the end of the text.
        buffer.push_back('\0');
        JSONZoneAllocator zones;
        char* end = nullptr;
        JSONValue root = Sentinel;
        EXPECT_EQ(parseJSONText(buffer.data(), &end, &root, zones), c.code);
        EXPECT_EQ(end - buffer.data(), c.end);
        EXPECT_EQ(root == Sentinel ? "untouched" : describe(root), c.value);
    }
}

TEST(JSONReader, NumbersAndNaNHaveOneForm) {
    const char* end = nullptr;
    // Parsing stops at the first character that cannot continue a number and points end at it:
    // −12.25 × 10 = −122.5.
    EXPECT_DOUBLE_EQ(parseJSONNumber("-12.25e1x", &end), -122.5);
    EXPECT_EQ(*end, 'x');
    double payloadNaN;
    const std::uint64_t bits = 0x7FF8000000000123ULL;
    std::memcpy(&payloadNaN, &bits, sizeof bits);
    // A NaN with payload bits and a negative quiet NaN must both encode to one and the same value.
    for (double nan : {payloadNaN, -std::numeric_limits<double>::quiet_NaN()}) {
        const JSONValue v = makeJSONNumber(nan);
        EXPECT_EQ(v, 0x7FF8000000000000ULL);
        EXPECT_TRUE(isJSONNumber(v));
        EXPECT_TRUE(std::isnan(getJSONNumber(v)));
    }
    // 0 × 10^400 is 0 × infinity: a NaN, stored as a number.
    std::vector<char> text = {'[', '0', 'e', '4', '0', '0', ']', '\0'};
    JSONZoneAllocator zones;
    char* parsedEnd = nullptr;
    JSONValue root = JSONNull;
    ASSERT_EQ(parseJSONText(text.data(), &parsedEnd, &root, zones), 0);
    EXPECT_EQ(getJSONElements(root)->value, 0x7FF8000000000000ULL);
}

// The key "a" appears twice, with 1 and then 2, and "ab" checks that lookup matches whole keys
// rather than prefixes.
TEST(JSONReader, LookupsAndArrayReads) {
    std::string text = "{\"a\":1,\"b\":{},\"a\":2,\"n\":[1.5,-2.7,3e9,\"x\"],\"ab\":3}";
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    JSONZoneAllocator zones;
    char* end = nullptr;
    JSONValue root = JSONNull;
    ASSERT_EQ(parseJSONText(buffer.data(), &end, &root, zones), 0);
    const JSONMemberNode* a = FindJSONMember(root, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(getJSONNumber(a->value), 1.0);
    // FindJSONMember returns the first match. Searching again from a->next with FindJSONNode finds
    // the duplicate.
    EXPECT_EQ(getJSONNumber(FindJSONNode(a->next, "a")->value), 2.0);
    EXPECT_EQ(getJSONNumber(FindJSONMember(root, "ab")->value), 3.0);
    EXPECT_EQ(FindJSONMember(root, "c"), nullptr);
    const JSONValue empty = FindJSONMember(root, "b")->value;
    EXPECT_EQ(FindJSONMember(empty, "a"), nullptr);
    EXPECT_EQ(FindJSONNode(getJSONMembers(empty), "a"), nullptr);

    const JSONValue numbers = FindJSONMember(root, "n")->value;
    // Integers truncate toward zero (1.5 → 1, −2.7 → −2), 3e9 clamps to the int maximum, and the
    // string element gives 0.
    const std::vector<int> ints = ReadJSONIntArray(numbers);
    EXPECT_EQ(ints, (std::vector<int>{1, -2, std::numeric_limits<int>::max(), 0}));
    const std::vector<float> floats = ReadJSONFloatArray(numbers);
    ASSERT_EQ(floats.size(), 4u);
    EXPECT_EQ(floats[1], -2.7f);
    // The same string element reads as NaN in the float version.
    EXPECT_TRUE(std::isnan(floats[3]));
}

TEST(JSONReader, ZoneAllocatorServesSmallBlocksFromTheHead) {
    JSONZoneAllocator zones;
    // A 3-byte request is rounded up to 8, so the next block starts 8 bytes later and both stay
    // 8-aligned.
    void* first = zones.allocate(3);
    void* second = zones.allocate(8);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 8, 0u);
    EXPECT_EQ(static_cast<char*>(second) - static_cast<char*>(first), 8);
    EXPECT_EQ(zones.zoneCount(), 1u);
    // A large request gets a zone of its own, and the head zone keeps serving small requests.
    void* large = zones.allocate(10000);
    ASSERT_NE(large, nullptr);
    std::memset(large, 0, 10000);
    EXPECT_EQ(zones.zoneCount(), 2u);
    // The head still serves the next small request.
    EXPECT_EQ(static_cast<char*>(zones.allocate(8)) - static_cast<char*>(second), 8);
    // 600 blocks of 16 bytes fill the head and two more zones, four in all. deallocate then frees
    // every zone.
    for (int i = 0; i < 600; ++i) zones.allocate(16);
    EXPECT_EQ(zones.zoneCount(), 4u);
    zones.deallocate();
    EXPECT_EQ(zones.zoneCount(), 0u);
}
