#pragma once

#include <string>

namespace platform {

// Creates a new folder readable only by this user, named prefix + six random characters,
// inside parent. Returns its path, or an empty string when it cannot be made; error, when given,
// then receives the errno (0 on success).
std::string makePrivateFolder(const std::string& parent, const std::string& prefix,
                              int* error = nullptr);

// Removes a file (never a folder); false when nothing was removed.
bool removeFile(const std::string& path);

// Removes an empty folder; false when it does not exist or still holds entries.
bool removeEmptyFolder(const std::string& path);

}  // namespace platform
