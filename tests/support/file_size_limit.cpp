/*
 * Lowers the process's soft file size limit while the object lives, ignores the signal that
 * exceeding it sends, and restores both on destruction.
 */
#include "support/file_size_limit.h"

#include <csignal>

FileSizeLimit::FileSizeLimit(size_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &previous_) != 0) return;
    rlimit limited = previous_;
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    // A soft limit above a finite hard limit cannot be set, so nothing is changed.
    if (limited.rlim_max != RLIM_INFINITY && limited.rlim_cur > limited.rlim_max) return;
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    if (!active_) std::signal(SIGXFSZ, previousHandler_);
}

FileSizeLimit::~FileSizeLimit() {
    if (!active_) return;
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}
