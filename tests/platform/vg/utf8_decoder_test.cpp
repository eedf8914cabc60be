/*
 * Checks that vg::decodeUtf8 turns byte strings into code points and replaces malformed input with
 * U+FFFD. Each case is decoded in full and the whole list is compared.
 */
#include "platform/vg/utf8_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Utf8Case {
    std::string bytes;
    std::vector<std::uint32_t> codepoints;
};

std::vector<std::uint32_t> decodeAll(const std::string& s) {
    std::vector<std::uint32_t> out;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) out.push_back(vg::decodeUtf8(p, end));
    return out;
}

TEST(Utf8Decoder, DecodesValidAndReplacesInvalidSequences) {
    // The cases set the replacement policy. A byte that cannot start or continue a valid sequence
    // gives one U+FFFD and is skipped alone, so overlong, surrogate and out-of-range forms give
    // one replacement per byte. A valid lead cut short by the end or by a non-continuation byte
    // gives a single replacement, and decoding resumes at that next byte.
    const std::vector<Utf8Case> cases = {
        {"Ab", {'A', 'b'}},
        {"\xE2\x9C\x93", {0x2713}},
        {"\xE2\x9A\xA0", {0x26A0}},
        {"\xEE\x9D\xA2", {0xE762}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3\xA9x", {0xE9, 'x'}},
        {"\x80x", {0xFFFD, 'x'}},                                // lone continuation byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                          // overlong lead
        {"\xE0\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // overlong three-byte form
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // beyond U+10FFFF
        {"\xE2\x9C", {0xFFFD}},                                  // truncated at the end
        {"\xE2\x9Cx", {0xFFFD, 'x'}},                            // truncated inside
        {"\xFF", {0xFFFD}},
    };
    for (const Utf8Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.codepoints) << c.bytes;
}

}  // namespace
