#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace panelkit {

// The code point's UTF-8 bytes (sequences of up to six bytes) followed by a zero byte.
std::array<char, 8> utf8(int codePoint);

// The longest prefix of text of at most maxBytes bytes that ends on a code-point boundary.
std::string utf8Prefix(const std::string& text, std::size_t maxBytes);

}  // namespace panelkit
