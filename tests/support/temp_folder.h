#pragma once

#include <cstddef>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const;

private:
    std::string path_;
};

// Makes folders inside folder, each in the one before, until the innermost's path is length
// characters long, and returns that path (empty when it could not be made).
std::string makeDeepFolder(const std::string& folder, size_t length);
