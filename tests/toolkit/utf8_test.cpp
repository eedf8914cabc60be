/*
 * Checks the two UTF-8 helpers. utf8 turns a code point into a zero-terminated byte buffer, and
 * utf8Prefix cuts a string to at most a given byte count without splitting a multi-byte sequence.
 */
#include "toolkit/utf8.h"

#include <gtest/gtest.h>

#include <string>

using panelkit::utf8;
using panelkit::utf8Prefix;

TEST(Utf8, EncodesCodePoints) {
    struct Case {
        int codePoint;
        std::string bytes;
    };
    // The table runs from one-byte ASCII up to a six-byte form, so each sequence length from one
    // to six bytes is exercised.
    const Case cases[] = {
        {65, "A"},
        {0xE9, "\xC3\xA9"},
        {9888, "\xE2\x9A\xA0"},
        {10003, "\xE2\x9C\x93"},
        {59234, "\xEE\x9D\xA2"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x200000, "\xF8\x88\x80\x80\x80"},
        {0x4000000, "\xFC\x84\x80\x80\x80\x80"},
    };
    for (const Case& c : cases) {
        auto encoded = utf8(c.codePoint);
        EXPECT_EQ(std::string(encoded.data()), c.bytes) << c.codePoint;
        // The byte just past the encoding must be zero so that data() reads as a C string of
        // exactly that length.
        EXPECT_EQ(encoded[c.bytes.size()], 0) << c.codePoint;
    }
}

TEST(Utf8, PrefixEndsOnCodePointBoundary) {
    EXPECT_EQ(utf8Prefix("Load Ref Normal Map", 6), "Load R");
    // A count past the end returns the whole string, and a count of zero returns an empty one.
    EXPECT_EQ(utf8Prefix("abc", 10), "abc");
    EXPECT_EQ(utf8Prefix("abc", 0), "");
    // "a" then the three bytes of U+26A0: a cut inside the sequence steps back before it.
    const std::string text = "a\xE2\x9A\xA0z";
    EXPECT_EQ(utf8Prefix(text, 1), "a");
    EXPECT_EQ(utf8Prefix(text, 2), "a");
    EXPECT_EQ(utf8Prefix(text, 3), "a");
    EXPECT_EQ(utf8Prefix(text, 4), "a\xE2\x9A\xA0");
}
