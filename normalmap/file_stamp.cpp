/*
 * Builds a file's stamp from the program's write count for the path and from stat, and compares
 * stamps field by field, so either a counted write or a change on disk makes two stamps differ.
 */
#include "normalmap/file_stamp.h"

#include <sys/stat.h>

#include <atomic>

#include "normalmap/write_count.h"

namespace {

std::atomic<bool> sameStamps{false};

}  // namespace

bool fileStamp::operator==(const fileStamp& other) const {
    return path == other.path && writes == other.writes && exists == other.exists &&
           size == other.size && modifiedNanoseconds == other.modifiedNanoseconds &&
           inode == other.inode;
}

fileStamp readFileStamp(const std::string& path) {
    fileStamp stamp;
    stamp.path = path;
    // Read before the file, so that a write meanwhile shows at the next look.
    stamp.writes = NMapTools::writeCount(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return stamp;
    stamp.exists = true;
    // With the test switch on, size, time and inode stay zero, so only the write count and
    // existence can tell stamps apart.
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
