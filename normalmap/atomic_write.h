#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace NMapTools {

// Receives the next piece of a file's bytes; false when they could not be written.
using ByteSink = std::function<bool(const char* data, size_t size)>;

// Writes a file through a temporary ".<name>.XXXXXX" made next to the path: the producer hands
// the bytes to the sink, every write is checked, the file is flushed to the disk and closed,
// and only then renamed over the path, keeping the old file's permissions (a new file gets
// 0666 less the umask). On any failure the temporary file is removed, the previous file stays
// byte for byte and the result is false; error, when given, receives the errno of the step that
// failed (0 when the producer failed for a reason of its own, and on success).
bool writeStreamReplacing(const std::string& path,
                          const std::function<bool(const ByteSink& sink)>& producer,
                          int* error = nullptr);

// Writes the bytes to the path the same way.
bool writeBytesReplacing(const std::string& path, const char* data, size_t size,
                         int* error = nullptr);
bool writeBytesReplacing(const std::string& path, const std::string& bytes, int* error = nullptr);

// A file that replaces path only once it is complete: an empty temporary under a short hidden
// name in the path's folder, readable and writable by its owner alone, which the caller writes
// by its name and closes. putInPlace gives it the permissions of the file it replaces (or those
// of a new file), flushes it to the disk and renames it over the path; when that fails, or when
// the object goes before it, the temporary is removed and the earlier file stays byte for byte.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& path);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // False when the temporary could not be made, or the path is a folder.
    bool isOpen() const { return !temporary_.empty(); }
    // The temporary's name; empty once it is in place or discarded.
    const std::string& temporaryPath() const { return temporary_; }
    bool putInPlace();
    void discard();
    // The errno of the step that failed: making the temporary (EISDIR for a folder), flushing,
    // closing or renaming it; 0 while none did.
    int error() const { return error_; }

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    int error_ = 0;
};

// The system's text for an errno value ("No space left on device"); empty for 0.
std::string errorText(int error);

// For tests: the nth file write from now (1 the next one) fails as a full disk would (ENOSPC),
// keeping the file as it was; 0 makes none fail.
void failFileWrite(int nth);

}  // namespace NMapTools
