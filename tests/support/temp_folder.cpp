/*
 * TempFolder makes a uniquely named folder with mkdtemp under the platform temporary folder and
 * removes it recursively on destruction. makeDeepFolder appends nested levels of repeated 'd'
 * names until the path reaches an exact length.
 */
#include "support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/paths.h"

TempFolder::TempFolder() {
    std::string pattern = platform::joinPath(platform::temporaryFolder(), "velluma_test_XXXXXX");
    // mkdtemp replaces the XXXXXX in place, so the buffer then holds the created path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code error;
    // Errors are swallowed so the destructor never throws.
    std::filesystem::remove_all(path_, error);
}

std::string TempFolder::file(const std::string& name) const {
    return platform::joinPath(path_, name);
}

std::string makeDeepFolder(const std::string& folder, size_t length) {
    std::string path = folder;
    while (path.size() < length) {
        // One separator and up to 200 characters a level, cut so that the last level fits.
        const size_t rest = length - path.size();
        size_t name = std::min<size_t>(200, rest - 1);
        // A level needs at least two characters, so a remainder of exactly 1 is avoided. For
        // example, with rest 202 the name shrinks to 199, and the final level becomes "/d".
        if (rest - 1 - name == 1) --name;
        // Only when rest is 1, which the step above prevents unless the starting folder is already
        // one short.
        if (name == 0) return std::string();
        path += "/" + std::string(name, 'd');
        std::error_code error;
        // A folder that already exists returns false with no error, and that is accepted.
        if (!std::filesystem::create_directory(path, error) && error) return std::string();
    }
    return path.size() == length ? path : std::string();
}
