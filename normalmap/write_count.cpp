/*
 * Keeps a process-wide, mutex-guarded count of writes per path, keyed by the absolute, lexically
 * normalized UTF-8 spelling so that different spellings of one path share a count.
 */
#include "normalmap/write_count.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>

namespace NMapTools {

namespace {

std::mutex countsMutex;
std::unordered_map<std::string, unsigned long long> counts;

std::string countKey(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(std::filesystem::u8path(path), error);
    // When the absolute path cannot be formed, the given path is normalized as it is;
    // "a/./b/../c.png" becomes "a/c.png".
    return (error ? std::filesystem::u8path(path) : absolute).lexically_normal().u8string();
}

}  // namespace

unsigned long long writeCount(const std::string& path) {
    const std::string key = countKey(path);
    // The key is built before locking, keeping the filesystem call outside the lock.
    std::lock_guard<std::mutex> lock(countsMutex);
    const auto found = counts.find(key);
    // A path never written gives 0.
    return found == counts.end() ? 0 : found->second;
}

void countWrite(const std::string& path) {
    const std::string key = countKey(path);
    std::lock_guard<std::mutex> lock(countsMutex);
    // An unseen key is inserted at 0, then incremented.
    ++counts[key];
}

void countMove(const std::string& from, const std::string& to) {
    // The two paths are counted under separate locks, one after the other.
    countWrite(from);
    countWrite(to);
}

}  // namespace NMapTools
