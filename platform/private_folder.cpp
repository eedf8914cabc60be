/*
 * Thin wrappers over POSIX calls for making a uniquely named private folder and for removing a
 * file or an empty folder.
 */
#include "platform/private_folder.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "platform/paths.h"

namespace platform {

std::string makePrivateFolder(const std::string& parent, const std::string& prefix, int* error) {
    if (error) *error = 0;
    const std::string pattern = joinPath(parent, prefix + "XXXXXX");
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern is copied into a writable,
    // null-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder with mode 0700 and never reuses an existing name.
    if (!mkdtemp(name.data())) {
        if (error) *error = errno;
        return std::string();
    }
    return std::string(name.data());
}

bool removeFile(const std::string& path) {
    // An empty path returns false without calling unlink.
    return !path.empty() && unlink(path.c_str()) == 0;
}

bool removeEmptyFolder(const std::string& path) {
    return !path.empty() && rmdir(path.c_str()) == 0;
}

}  // namespace platform
