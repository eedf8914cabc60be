#pragma once

#include <sys/types.h>

#include <string>

// What a file was when it was last looked at. The program's own writes move the write count,
// whatever the disk's times; size, time and inode notice changes made by others.
struct fileStamp {
    std::string path;
    unsigned long long writes = 0;
    bool exists = false;
    off_t size = 0;
    long long modifiedNanoseconds = 0;
    ino_t inode = 0;
    bool operator==(const fileStamp& other) const;
    bool operator!=(const fileStamp& other) const { return !(*this == other); }
};
fileStamp readFileStamp(const std::string& path);

// For tests: while set, every existing file reads with the same size, time and inode, as on a
// disk with coarse times that hands a freed inode back.
void sameFileStampsForTests(bool same);
