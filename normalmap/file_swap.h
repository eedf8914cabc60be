#pragma once

#include <string>
#include <vector>

namespace NMapTools {

// Moves a set of files into a folder so that the move can be taken back: every file of the
// folder that a moved file would replace, and every other name given, first moves into an aside
// folder beside it. All moves are renames within one parent folder, so none copies a byte.
// Destroyed before commit() the swap is taken back.
class FileSwap {
public:
    explicit FileSwap(std::string target);
    ~FileSwap();
    FileSwap(const FileSwap&) = delete;
    FileSwap& operator=(const FileSwap&) = delete;

    // Moves every file of source into the target (made when missing), after moving the
    // target's files of the same names, and those of displaced, aside. False at the first
    // failure, with everything moved back.
    bool moveIn(const std::string& source, const std::vector<std::string>& displaced);
    // Moves everything back: the new files return to source, the old ones to the target, and a
    // target the swap made is removed. False when a file could not be moved back.
    bool restore();
    // Keeps the new files and removes the aside folder with the old ones.
    void commit();

private:
    bool moveAside(const std::string& name);

    std::string target_;
    std::string source_;
    std::string aside_;
    std::vector<std::string> movedIn_;
    std::vector<std::string> movedAside_;
    bool madeTarget_ = false;
};

// A new empty folder beside path, named after it, for building a replacement of it; empty when
// it could not be made.
std::string makeSiblingFolder(const std::string& path, const char* purpose);

}  // namespace NMapTools
