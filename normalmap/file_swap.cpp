/*
 * Swaps new files into a target folder using only renames inside it. New files wait in a marked
 * build folder, and the target files they replace move into a marked aside folder. moveIn records
 * each name it moves so that restore can rename them back in reverse order. commit instead deletes
 * what was moved aside, plus any build folder an earlier swap left behind. Fixed marker texts let
 * swapFolderKind tell the two folder kinds apart. A shared atomic counter lets tests make moves
 * fail from a chosen one on.
 */
#include "normalmap/file_swap.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "normalmap/atomic_write.h"
#include "normalmap/file_utils.h"
#include "normalmap/write_count.h"

namespace fs = std::filesystem;

namespace NMapTools {

namespace {

const char* const kMarkerName = ".velluma-swap";

// swapFolderKind compares the marker byte for byte with these texts, so a changed text no longer
// recognises folders made before.
const char* markerText(SwapFolder kind) {
    return kind == SwapFolder::build
               ? "Velluma builds new files for the folder above in here. They are all new; the "
                 "next project created there removes this folder.\n"
               : "Velluma moved these files out of the folder above while replacing them. They "
                 "are its earlier files and are kept.\n";
}

std::atomic<int> movesBeforeFailure{-1};

// True for the moves a test chose to fail.
bool moveFailsForTests() {
    // The count is decremented only while positive, by compare-exchange, so each concurrent move
    // takes one count; once it reaches 0 it stays 0 and every later move fails. Example:
    // failFileMoves(3) stores 2, the next two moves count it down and succeed, and the third
    // fails.
    int left = movesBeforeFailure.load();
    while (left > 0 && !movesBeforeFailure.compare_exchange_weak(left, left - 1)) {
    }
    return left == 0;
}

bool moveFile(const std::string& from, const std::string& to) {
    if (moveFailsForTests()) return false;
    std::error_code error;
    fs::rename(fs::u8path(from), fs::u8path(to), error);
    if (!error) countMove(from, to);
    return !error;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return (fs::u8path(folder) / fs::u8path(name)).u8string();
}

bool plainFileOrLink(const fs::file_status& status) {
    return fs::is_regular_file(status) || fs::is_symlink(status);
}

std::optional<SwapFolder> swapFolderKind(const std::string& path) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(fs::u8path(path), error))) return std::nullopt;
    const fs::path marker = fs::u8path(inFolder(path, kMarkerName));
    if (!fs::is_regular_file(fs::symlink_status(marker, error))) return std::nullopt;
    // A marker matches a kind only when its length and bytes both equal that kind's text; any
    // other content gives no kind.
    const std::vector<char> bytes = readFileBytes(marker.u8string());
    for (SwapFolder kind : {SwapFolder::build, SwapFolder::aside}) {
        const char* text = markerText(kind);
        if (bytes.size() == std::strlen(text) && std::equal(bytes.begin(), bytes.end(), text))
            return kind;
    }
    return std::nullopt;
}

// Removes an aside folder that holds nothing but its marker.
void removeEmptyAsideFolder(const std::string& folder) {
    std::error_code error;
    // Any entry besides the marker keeps the folder; an iteration error is checked after the loop,
    // so an unreadable folder is kept too.
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(folder), error))
        if (entry.path().filename() != kMarkerName) return;
    if (error) return;
    fs::remove(fs::u8path(inFolder(folder, kMarkerName)), error);
    fs::remove(fs::u8path(folder), error);
}

}  // namespace

std::string makeSwapFolder(const std::string& folder, SwapFolder kind) {
    std::string pattern =
        inFolder(folder, kind == SwapFolder::build ? ".velluma-new-XXXXXX" : ".velluma-old-XXXXXX");
    // mkdtemp fills in the six X characters in place and creates the folder, so pattern becomes
    // the new folder's path.
    if (!mkdtemp(pattern.data())) return std::string();
    if (writeBytesReplacing(inFolder(pattern, kMarkerName), markerText(kind))) return pattern;
    std::error_code error;
    // A folder whose marker could not be written is removed again, so no unmarked swap folder
    // stays behind.
    fs::remove_all(fs::u8path(pattern), error);
    return std::string();
}

bool isSwapFolder(const std::string& path) {
    return swapFolderKind(path).has_value();
}

void failFileMoves(int nth) {
    movesBeforeFailure = nth - 1;
}

FileSwap::FileSwap(std::string target) : target_(std::move(target)) {}

FileSwap::~FileSwap() {
    restore();
}

std::vector<std::string> FileSwap::inTheWay(const std::vector<std::string>& names) const {
    std::vector<std::string> blocked;
    for (const std::string& name : names) {
        std::error_code error;
        const fs::file_status status =
            fs::symlink_status(fs::u8path(inFolder(target_, name)), error);
        if (fs::exists(status) && !plainFileOrLink(status)) blocked.push_back(name);
    }
    return blocked;
}

std::string FileSwap::makeBuildFolder() {
    std::error_code error;
    const fs::path target = fs::u8path(target_);
    // A target created here is recorded so restore removes it again; an existing target that is
    // not a folder fails.
    if (!fs::exists(target, error)) {
        if (!fs::create_directory(target, error)) return std::string();
        madeTarget_ = true;
    } else if (!fs::is_directory(target, error)) {
        return std::string();
    }
    build_ = makeSwapFolder(target_, SwapFolder::build);
    return build_;
}

bool FileSwap::moveAside(const std::string& name) {
    // A name already moved aside counts as done, so a name that is both in displaced and among the
    // new files moves only once.
    if (std::find(movedAside_.begin(), movedAside_.end(), name) != movedAside_.end()) return true;
    const std::string old = inFolder(target_, name);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(fs::u8path(old), error);
    // A name absent from the target needs no move; the aside folder is made only for the first
    // file that must move.
    if (status.type() == fs::file_type::not_found) return true;
    if (!plainFileOrLink(status)) return false;
    if (aside_.empty()) aside_ = makeSwapFolder(target_, SwapFolder::aside);
    if (aside_.empty() || !moveFile(old, inFolder(aside_, name))) return false;
    movedAside_.push_back(name);
    return true;
}

FileSwap::Result FileSwap::moveIn(const std::vector<std::string>& displaced) {
    std::vector<std::string> names;
    std::error_code error;
    if (!build_.empty()) {
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(build_), error))
            if (entry.path().filename() != kMarkerName)
                names.push_back(entry.path().filename().u8string());
    }
    // Every step is chained through moved, so after the first failure no further move is tried and
    // only names actually moved in are recorded.
    bool moved = !build_.empty() && !error;
    for (const std::string& name : displaced) moved = moved && moveAside(name);
    for (const std::string& name : names) {
        moved =
            moved && moveAside(name) && moveFile(inFolder(build_, name), inFolder(target_, name));
        if (moved) movedIn_.push_back(name);
    }
    if (moved) return Result::moved;
    return restore() ? Result::movedBack : Result::notAllMovedBack;
}

bool FileSwap::restore() {
    bool restored = true;
    // New files go back first, in reverse order, so each name is free in the target before its old
    // file returns.
    for (auto name = movedIn_.rbegin(); name != movedIn_.rend(); ++name)
        restored = moveFile(inFolder(target_, *name), inFolder(build_, *name)) && restored;
    movedIn_.clear();
    bool allBack = true;
    // Every file is tried even after a failure; if any stayed behind, the aside folder moves to
    // keptAside_, so removeSwapFolders leaves it and its contents alone.
    for (auto name = movedAside_.rbegin(); name != movedAside_.rend(); ++name)
        allBack = moveFile(inFolder(aside_, *name), inFolder(target_, *name)) && allBack;
    movedAside_.clear();
    if (!allBack) {
        keptAside_ = aside_;
        aside_.clear();
    }
    removeSwapFolders();
    std::error_code error;
    // fs::remove deletes only an empty folder, so a target made here goes only if nothing is left
    // in it.
    if (madeTarget_) fs::remove(fs::u8path(target_), error);
    madeTarget_ = false;
    return restored && allBack;
}

void FileSwap::removeSwapFolders() {
    std::error_code error;
    if (!build_.empty()) fs::remove_all(fs::u8path(build_), error);
    if (!aside_.empty()) removeEmptyAsideFolder(aside_);
    build_.clear();
    aside_.clear();
}

void FileSwap::commit() {
    std::error_code error;
    for (const std::string& name : movedAside_) {
        const fs::path old = fs::u8path(inFolder(aside_, name));
        // Only plain files and links are deleted from the aside folder; removeSwapFolders then
        // removes that folder only once just its marker remains.
        if (plainFileOrLink(fs::symlink_status(old, error))) fs::remove(old, error);
    }
    movedAside_.clear();
    movedIn_.clear();
    removeSwapFolders();
    // Build folders left by interrupted swaps hold only new files.
    std::vector<fs::path> leftBuilds;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(target_), error))
        if (swapFolderKind(entry.path().u8string()) == SwapFolder::build)
            leftBuilds.push_back(entry.path());
    // Folders are collected first and removed after the listing ends, so the directory does not
    // change while it is being read.
    for (const fs::path& folder : leftBuilds) fs::remove_all(folder, error);
    madeTarget_ = false;
}

}  // namespace NMapTools
