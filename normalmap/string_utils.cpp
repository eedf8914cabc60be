/*
 * Converts between int and text with string streams, and trims white space.
 */
#include "normalmap/string_utils.h"

#include <cctype>
#include <sstream>

std::string intToString(int value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

int stringToInt(const std::string& text) {
    std::istringstream stream(text);
    int value = 0;
    // "12ab" gives 12, the rest unread; "abc" or an out-of-range number sets the fail flag, giving
    // 0.
    stream >> value;
    return stream.fail() ? 0 : value;
}

std::string trimString(std::string& text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    text.erase(0, start);
    return text;
}
