#include "normalmap/file_stamp.h"

#include <sys/stat.h>

#include <atomic>

namespace {

std::atomic<bool> sameStamps{false};

}  // namespace

bool fileStamp::operator==(const fileStamp& other) const {
    return path == other.path && exists == other.exists && size == other.size &&
           modifiedNanoseconds == other.modifiedNanoseconds && inode == other.inode;
}

fileStamp readFileStamp(const std::string& path) {
    fileStamp stamp;
    stamp.path = path;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return stamp;
    stamp.exists = true;
    if (sameStamps) return stamp;
    stamp.size = info.st_size;
    stamp.modifiedNanoseconds =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    stamp.inode = info.st_ino;
    return stamp;
}

void sameFileStampsForTests(bool same) {
    sameStamps = same;
}
