#pragma once

#include <string>

// Writes tag + "-" + message as one line to the debugger output.
void debugPrint(const std::string& tag, const std::string& message);
