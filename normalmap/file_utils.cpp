/*
 * Small file helpers over std::filesystem and POSIX calls: existence and identity checks that turn
 * errors into false, a streamed copy through the replacing writer, and a whole-file read.
 */
#include "normalmap/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "normalmap/atomic_write.h"

bool fileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // equivalent compares the files the paths resolve to; a path that cannot be resolved sets
    // error, which makes the result false.
    return std::filesystem::equivalent(std::filesystem::u8path(a), std::filesystem::u8path(b),
                                       error) &&
           !error;
}

bool fileCopy(std::string source, std::string destination) {
    if (source == destination) return true;
    bool copied = false;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    // Only a regular source file is copied; a failed open or a folder leaves copied false and the
    // destination is never written.
    if (in >= 0 && fstat(in, &info) == 0 && S_ISREG(info.st_mode)) {
        copied =
            NMapTools::writeStreamReplacing(destination, [in](const NMapTools::ByteSink& sink) {
                // Reads in 1 MiB chunks and retries a read interrupted by a signal; a read error
                // or a refused sink write returns false, and end of file returns true.
                std::vector<char> buffer(1 << 20);
                for (;;) {
                    const ssize_t got = ::read(in, buffer.data(), buffer.size());
                    if (got < 0 && errno == EINTR) continue;
                    if (got < 0) return false;
                    if (got == 0) return true;
                    if (!sink(buffer.data(), static_cast<size_t>(got))) return false;
                }
            });
    }
    if (in >= 0) ::close(in);
    std::printf("fileCopy() - Copied %s to %s\n", source.c_str(), destination.c_str());
    return copied;
}

std::vector<char> readFileBytes(const std::string& path) {
    std::vector<char> bytes;
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file) return bytes;
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    if (length <= 0) return bytes;
    bytes.resize(static_cast<size_t>(length));
    file.seekg(0, std::ios::beg);
    file.read(bytes.data(), length);
    // gcount trims the buffer when fewer bytes arrive than tellg reported.
    bytes.resize(static_cast<size_t>(file.gcount()));
    return bytes;
}
