#pragma once

#include <sys/resource.h>

#include <cstddef>

// While it lives, a write that would make a file longer than the limit fails as on a full disk
// (EFBIG; the signal that would end the process is ignored). Writes to pipes and terminals are
// not limited.
class FileSizeLimit {
public:
    explicit FileSizeLimit(size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set.
    bool active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};
