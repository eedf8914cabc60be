#pragma once

#include <string>

namespace NMapTools {

// How many times this process has put a file in place at the path, whichever thread did it;
// spellings of the same path count together. Unlike a file's time, it moves with every write.
unsigned long long writeCount(const std::string& path);

// Called once a file has been put in place at the path.
void countWrite(const std::string& path);
// Called once a file has moved from one path to the other: both change.
void countMove(const std::string& from, const std::string& to);

}  // namespace NMapTools
