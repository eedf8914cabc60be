#pragma once

#include <string>

namespace platform {

// Joins a folder and a name with the platform separator; an empty folder gives the name alone.
std::string joinPath(const std::string& folder, const std::string& name);

// The system's temporary folder as a UTF-8 string.
std::string temporaryFolder();

}  // namespace platform
