#include "normalmap/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "normalmap/write_count.h"

namespace NMapTools {

namespace {

std::atomic<int> writesBeforeFailure{0};

// True for the one write a test chose to fail, which fails as on a full disk.
bool failsForTests() {
    int left = writesBeforeFailure.load();
    while (left > 0 && !writesBeforeFailure.compare_exchange_weak(left, left - 1)) {
    }
    if (left != 1) return false;
    errno = ENOSPC;
    return true;
}

// The process's umask, read without changing it where the system reports it.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "Umask:") == 0) {
            try {
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
            } catch (const std::exception&) {
                break;
            }
        }
    }
    static std::mutex umaskMutex;
    std::lock_guard<std::mutex> lock(umaskMutex);
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// The permissions the replaced file had, or those a newly created file would get.
mode_t modeFor(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
    return 0666 & ~currentUmask();
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Flushes the file to the disk; a file system without the call has nothing to flush.
bool synced(int fd) {
    if (fsync(fd) == 0) return true;
    return errno == EINVAL || errno == ENOTSUP;
}

// Folder and name of the path; a bare name lives in the working folder.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// The errno of a step that failed, once: the first failure is the reason.
void keepError(int& error) {
    if (error == 0) error = errno != 0 ? errno : EIO;
}

// Renames the finished temporary over the path and flushes the folder; false, with errno set,
// when the rename failed.
bool renameIntoPlace(const std::string& temporary, const std::string& path) {
    if (std::rename(temporary.c_str(), path.c_str()) != 0) return false;
    countWrite(path);
    // The rename itself reaches the disk with the folder; the file is complete either way.
    std::string folder, name;
    splitPath(path, folder, name);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

// Writes through a temporary beside the path; false, with the errno of the failed step in
// failure (when one is known), when the file could not be put in place.
bool writeThroughTemporary(const std::string& path,
                           const std::function<bool(const ByteSink& sink)>& producer,
                           int& failure) {
    std::string folder, name;
    splitPath(path, folder, name);
    if (name.empty()) {
        failure = EISDIR;
        return false;
    }
    std::string pattern = (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        keepError(failure);
        return false;
    }

    // A disk that keeps no permissions refuses this; the file is just as complete.
    (void)fchmod(fd, modeFor(path));
    bool ok;
    try {
        ok = producer([fd, &failure](const char* data, size_t size) {
            if (writeAll(fd, data, size)) return true;
            keepError(failure);
            return false;
        });
    } catch (...) {
        ok = false;
    }
    if (failsForTests() && ok) {
        keepError(failure);
        ok = false;
    }
    if (ok && !synced(fd)) {
        keepError(failure);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        keepError(failure);
        ok = false;
    }
    if (ok && !renameIntoPlace(temporary.data(), path)) {
        keepError(failure);
        ok = false;
    }
    if (!ok) ::unlink(temporary.data());
    return ok;
}

}  // namespace

bool writeStreamReplacing(const std::string& path,
                          const std::function<bool(const ByteSink& sink)>& producer, int* error) {
    int failure = 0;
    const bool ok = writeThroughTemporary(path, producer, failure);
    if (error) *error = ok ? 0 : failure;
    return ok;
}

bool writeBytesReplacing(const std::string& path, const char* data, size_t size, int* error) {
    return writeStreamReplacing(
        path, [data, size](const ByteSink& sink) { return sink(data, size); }, error);
}

bool writeBytesReplacing(const std::string& path, const std::string& bytes, int* error) {
    return writeBytesReplacing(path, bytes.data(), bytes.size(), error);
}

ReplacementFile::ReplacementFile(const std::string& path) : path_(path) {
    std::string folder, name;
    splitPath(path, folder, name);
    struct stat info;
    if (name.empty() || (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
        error_ = EISDIR;
        return;
    }
    std::string pattern = (folder == "/" ? "" : folder) + "/.vlm-XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    // Made for its owner alone, so that the writers can open it again by its name; it takes the
    // earlier file's permissions once complete.
    fd_ = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd_ < 0) {
        keepError(error_);
        return;
    }
    temporary_ = temporary.data();
}

ReplacementFile::~ReplacementFile() {
    discard();
}

bool ReplacementFile::putInPlace() {
    if (temporary_.empty()) return false;
    // A disk that keeps no permissions refuses this; the file is just as complete.
    (void)fchmod(fd_, modeFor(path_));
    // The writers wrote through descriptors of their own; syncing this one flushes the file.
    bool ok = !failsForTests() && synced(fd_);
    if (!ok) keepError(error_);
    if (::close(fd_) != 0 && ok) {
        keepError(error_);
        ok = false;
    }
    fd_ = -1;
    if (ok && !renameIntoPlace(temporary_, path_)) {
        keepError(error_);
        ok = false;
    }
    if (ok)
        temporary_.clear();
    else
        discard();
    return ok;
}

void ReplacementFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

std::string errorText(int error) {
    return error != 0 ? std::string(std::strerror(error)) : std::string();
}

void failFileWrite(int nth) {
    writesBeforeFailure = nth;
}

}  // namespace NMapTools
