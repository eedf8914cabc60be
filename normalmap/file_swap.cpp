#include "normalmap/file_swap.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "normalmap/write_count.h"

namespace fs = std::filesystem;

namespace NMapTools {

namespace {

bool moveFile(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::rename(fs::u8path(from), fs::u8path(to), error);
    if (!error) countMove(from, to);
    return !error;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return (fs::u8path(folder) / fs::u8path(name)).u8string();
}

}  // namespace

std::string makeSiblingFolder(const std::string& path, const char* purpose) {
    fs::path target = fs::u8path(path);
    if (!target.has_filename()) target = target.parent_path();
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern =
        (parent / ("." + target.filename().u8string() + "." + purpose + "-XXXXXX")).u8string();
    if (!mkdtemp(pattern.data())) return std::string();
    return pattern;
}

FileSwap::FileSwap(std::string target) : target_(std::move(target)) {}

FileSwap::~FileSwap() {
    restore();
}

bool FileSwap::moveAside(const std::string& name) {
    const std::string old = inFolder(target_, name);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(fs::u8path(old), error))) return true;
    if (std::find(movedAside_.begin(), movedAside_.end(), name) != movedAside_.end()) return true;
    if (aside_.empty()) aside_ = makeSiblingFolder(target_, "old");
    if (aside_.empty() || !moveFile(old, inFolder(aside_, name))) return false;
    movedAside_.push_back(name);
    return true;
}

bool FileSwap::moveIn(const std::string& source, const std::vector<std::string>& displaced) {
    source_ = source;
    std::error_code error;
    const fs::path target = fs::u8path(target_);
    if (!fs::exists(target, error)) {
        if (!fs::create_directory(target, error)) return false;
        madeTarget_ = true;
    } else if (!fs::is_directory(target, error)) {
        return false;
    }
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(source), error))
        names.push_back(entry.path().filename().u8string());
    if (error) return false;
    bool moved = true;
    for (const std::string& name : displaced) moved = moved && moveAside(name);
    for (const std::string& name : names) {
        moved =
            moved && moveAside(name) && moveFile(inFolder(source, name), inFolder(target_, name));
        if (moved) movedIn_.push_back(name);
    }
    if (!moved) restore();
    return moved;
}

bool FileSwap::restore() {
    bool restored = true;
    for (auto name = movedIn_.rbegin(); name != movedIn_.rend(); ++name)
        restored = moveFile(inFolder(target_, *name), inFolder(source_, *name)) && restored;
    movedIn_.clear();
    for (auto name = movedAside_.rbegin(); name != movedAside_.rend(); ++name)
        restored = moveFile(inFolder(aside_, *name), inFolder(target_, *name)) && restored;
    movedAside_.clear();
    std::error_code error;
    if (!aside_.empty() && restored) fs::remove(fs::u8path(aside_), error);
    if (madeTarget_ && restored) fs::remove(fs::u8path(target_), error);
    aside_.clear();
    madeTarget_ = false;
    return restored;
}

void FileSwap::commit() {
    std::error_code error;
    if (!aside_.empty()) fs::remove_all(fs::u8path(aside_), error);
    aside_.clear();
    movedIn_.clear();
    movedAside_.clear();
    madeTarget_ = false;
}

}  // namespace NMapTools
