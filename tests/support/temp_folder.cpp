#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/paths.h"

TempFolder::TempFolder() {
    std::string pattern = platform::joinPath(platform::temporaryFolder(), "velluma_test_XXXXXX");
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::string TempFolder::file(const std::string& name) const {
    return platform::joinPath(path_, name);
}
