/*
 * Decodes one UTF-8 code point per call for text layout, checking each byte against the ranges
 * well-formed UTF-8 allows.
 */
#include "platform/vg/utf8_decoder.h"

namespace vg {

std::uint32_t decodeUtf8(const char*& p, const char* end) {
    // The lead byte is read before any bound check, hence p < end is required.
    const auto lead = static_cast<unsigned char>(*p++);
    if (lead < 0x80) return lead;
    int length = 0;
    std::uint32_t cp = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // C0, C1, stray continuation bytes and F5 upward are never leads.
        return kReplacementCharacter;
    }
    for (int i = 1; i < length; ++i) {
        if (p >= end) return kReplacementCharacter;
        const auto byte = static_cast<unsigned char>(*p);
        const unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        if (byte < lo || byte > hi) return kReplacementCharacter;
        // A bad byte is not consumed, so it is decoded next as a lead. Example: E2 82 AC gives 2,
        // then 0x82, then 0x20AC.
        cp = (cp << 6) | (byte & 0x3F);
        ++p;
    }
    return cp;
}

}  // namespace vg
