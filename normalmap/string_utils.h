#pragma once

#include <string>

std::string intToString(int value);
// The leading decimal integer of the text (white space skipped); 0 when there is none.
int stringToInt(const std::string& text);
// Trims white space from both ends of the argument in place and returns a copy.
std::string trimString(std::string& text);
