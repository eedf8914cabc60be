/*
 * Path helpers built on std::filesystem: joining with the platform separator, and finding the
 * temporary folder.
 */
#include "platform/paths.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    if (folder.back() == separator) return folder + name;
    return folder + separator + name;
}

std::string temporaryFolder() {
    std::error_code error;
    auto path = std::filesystem::temp_directory_path(error);
    // When the system reports no temporary folder, the literal /tmp is returned.
    if (error) return "/tmp";
    return path.u8string();
}

}  // namespace platform
