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

// While it lives, the system's temporary folder is folder (TMPDIR); the earlier setting comes
// back after it. Set it while no other thread reads the environment.
class ScopedTemporaryFolder {
public:
    explicit ScopedTemporaryFolder(const std::string& folder);
    ~ScopedTemporaryFolder();
    ScopedTemporaryFolder(const ScopedTemporaryFolder&) = delete;
    ScopedTemporaryFolder& operator=(const ScopedTemporaryFolder&) = delete;

private:
    bool hadValue_ = false;
    std::string previous_;
};
