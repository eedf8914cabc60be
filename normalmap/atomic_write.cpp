#include "normalmap/atomic_write.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace NMapTools {

namespace {

// The suffix leaves the file's own extension in front, so no reader guesses another format.
std::string temporaryPathFor(const std::string& path) { return path + ".tmp"; }

void removeQuietly(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(std::filesystem::u8path(path), error);
}

}  // namespace

bool writeFileReplacing(const std::string& path,
                        const std::function<bool(const std::string& temporaryPath)>& writer) {
    const std::string temporary = temporaryPathFor(path);
    removeQuietly(temporary);
    if (!writer(temporary)) {
        removeQuietly(temporary);
        return false;
    }
    std::error_code error;
    std::filesystem::rename(std::filesystem::u8path(temporary), std::filesystem::u8path(path),
                            error);
    if (error) {
        removeQuietly(temporary);
        return false;
    }
    return true;
}

bool writeBytesReplacing(const std::string& path, const std::string& bytes) {
    return writeFileReplacing(path, [&bytes](const std::string& temporary) {
        std::ofstream file(std::filesystem::u8path(temporary), std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        return !file.fail();
    });
}

}  // namespace NMapTools
