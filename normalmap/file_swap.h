#pragma once

#include <string>
#include <vector>

namespace NMapTools {

// The two folders a file swap makes inside its target, each marked as the program's own.
enum class SwapFolder {
    // New files only: one left by an interrupted swap is removed by the next commit there.
    build,
    // The target's previous files: one left behind is kept.
    aside,
};

// A new empty marked folder of that kind inside the folder, with a short hidden name; empty
// when it could not be made.
std::string makeSwapFolder(const std::string& folder, SwapFolder kind);
// True when the path is a folder makeSwapFolder made, of either kind.
bool isSwapFolder(const std::string& path);

// Replaces files of a folder by new ones so that the replacement can be taken back. The new
// files are built in a folder inside the target; every file of the target that a new file
// would replace, and every other name given, first moves into an aside folder inside it. All
// moves are renames within the target, so none copies a byte and none needs the folder above.
// Only plain files and symbolic links are ever moved aside or removed. Destroyed before
// commit() the swap is taken back.
class FileSwap {
public:
    enum class Result {
        moved,
        // Failed, and everything went back as it was.
        movedBack,
        // Failed, and something could not be moved back: see keptAside().
        notAllMovedBack,
    };

    explicit FileSwap(std::string target);
    ~FileSwap();
    FileSwap(const FileSwap&) = delete;
    FileSwap& operator=(const FileSwap&) = delete;

    // The names that are in the target as something other than a plain file or a symbolic
    // link, so that no swap may replace them.
    std::vector<std::string> inTheWay(const std::vector<std::string>& names) const;
    // Makes the target when it is missing, and in it the folder to build the new files in;
    // empty when either could not be made.
    std::string makeBuildFolder();
    // Moves every file of the build folder into the target, after moving the target's files of
    // the same names, and those of displaced, aside. At the first failure everything moves back.
    Result moveIn(const std::vector<std::string>& displaced);
    // Moves everything back: the new files return to the build folder, the old ones to the
    // target; then the swap's folders and a target it made are removed. False when a file could
    // not be moved back.
    bool restore();
    // The aside folder, kept because some of the target's previous files could not be moved
    // back out of it; empty when there is none.
    const std::string& keptAside() const { return keptAside_; }
    // Keeps the new files, removes the old files moved aside, the swap's folders and any build
    // folder an earlier swap left in the target.
    void commit();

private:
    bool moveAside(const std::string& name);
    void removeSwapFolders();

    std::string target_;
    std::string build_;
    std::string aside_;
    std::string keptAside_;
    std::vector<std::string> movedIn_;
    std::vector<std::string> movedAside_;
    bool madeTarget_ = false;
};

// For tests: from the nth move of a file swap from now (1 the next one) on, every move fails as
// on a drive that went away; 0 makes none fail.
void failFileMoves(int nth);

}  // namespace NMapTools
