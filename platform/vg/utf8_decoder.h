#pragma once

#include <cstdint>

namespace vg {

constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at p (p < end) and moves p past it. A sequence that is not valid UTF-8
// (bad lead byte, missing or bad continuation, overlong form, surrogate, beyond U+10FFFF) gives
// U+FFFD and moves past its longest valid start, never past end.
std::uint32_t decodeUtf8(const char*& p, const char* end);

}  // namespace vg
