/*
 * Encodes code points as UTF-8 byte arrays and cuts byte strings at code-point boundaries.
 */
#include "toolkit/utf8.h"

namespace panelkit {

std::array<char, 8> utf8(int codePoint) {
    std::array<char, 8> bytes{};
    unsigned int c = static_cast<unsigned int>(codePoint);
    int n = 6;
    if (c < 0x80)
        n = 1;
    else if (c < 0x800)
        n = 2;
    else if (c < 0x10000)
        n = 3;
    else if (c < 0x200000)
        n = 4;
    else if (c < 0x4000000)
        n = 5;
    bytes[n] = 0;
    if (n == 1) {
        bytes[0] = static_cast<char>(c);
        return bytes;
    }
    // For 0xE9, n = 2: bytes[1] = 0x80 | 0x29 = 0xA9, c becomes 3 and the lead byte is 0xC0 | 3 =
    // 0xC3.
    for (int i = n - 1; i >= 1; --i) {
        bytes[i] = static_cast<char>(0x80 | (c & 0x3F));
        c >>= 6;
    }
    static const unsigned int leads[] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    bytes[0] = static_cast<char>(c | leads[n]);
    return bytes;
}

std::string utf8Prefix(const std::string& text, std::size_t maxBytes) {
    if (maxBytes >= text.size()) return text;
    // text[end] is the first byte left out; for a two-byte character with maxBytes 1 it is a
    // continuation byte, so end falls to 0.
    std::size_t end = maxBytes;
    // Continuation bytes look like 10xxxxxx; step back over them to a lead byte.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace panelkit
