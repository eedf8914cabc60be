#pragma once

#include <functional>
#include <string>

namespace NMapTools {

// Runs the writer on a temporary file next to the path and renames it over the path when the
// writer succeeds; otherwise removes it, so the previous file survives.
bool writeFileReplacing(const std::string& path,
                        const std::function<bool(const std::string& temporaryPath)>& writer);

// Writes the bytes to the path the same way.
bool writeBytesReplacing(const std::string& path, const std::string& bytes);

}  // namespace NMapTools
