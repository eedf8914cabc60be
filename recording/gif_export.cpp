#include "recording/gif_export.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include "normalmap/atomic_write.h"
#include "recording/frame_loader.h"
#include "recording/gif_writer.h"

namespace {

// The system's text for the error of the stream call that just failed.
std::string lastErrorText() {
    return NMapTools::errorText(errno != 0 ? errno : EIO);
}

// Keeps the reason of the stream's first failed write; errno is cleared before each step, so
// what it holds after a failed one is that write's.
void noteStreamError(const gifWriter& writer, ExportResult& result) {
    if (writer.file && std::ferror(writer.file.get())) result.failOutput(lastErrorText());
    errno = 0;
}

}  // namespace

ExportResult exportGif(const std::vector<std::string>& frames, int width, int height,
                       const std::string& path, winVideoExport::recordCallback* callback) {
    ExportResult result;
    std::optional<NMapTools::ReplacementFile> replacement;
    gifWriter writer;
    if (width > 65535 || height > 65535) {
        std::printf("exportGif() - ERROR! Frame too large: %dx%d\n", width, height);
    } else if (width > 0 && height > 0) {
        if (replacement.emplace(path).isOpen()) {
            errno = 0;
            writer.file.reset(std::fopen(replacement->temporaryPath().c_str(), "wb"));
            if (writer.file) {
                writer.frame.resize(static_cast<size_t>(width) * height * 4);
                gifWriteHeader(writer.file.get(), width, height);
                noteStreamError(writer, result);
            } else {
                result.failOutput(lastErrorText());
            }
        } else {
            result.failOutput(NMapTools::errorText(replacement->error()));
        }
    }

    const int count = static_cast<int>(frames.size());
    int written = 0;
    bool cancelled = false;
    for (int i = 0; i < count; ++i) {
        const std::vector<unsigned char> rgba =
            loadListedFrame("exportGif", frames, i, width, height, result);
        errno = 0;
        if (!rgba.empty() && gifWriteFrame(writer, rgba.data(), width, height)) ++written;
        noteStreamError(writer, result);
        if (winVideoExport::reportFrameProgress(callback, i, count)) {
            cancelled = true;
            break;
        }
    }

    bool closed = false;
    if (writer.file) {
        std::fputc(0x3B, writer.file.get());
        const bool streamOk = !std::ferror(writer.file.get());
        noteStreamError(writer, result);
        closed = std::fclose(writer.file.release()) == 0 && streamOk;
        if (!closed) result.failOutput(lastErrorText());
    }
    // Only a complete animation replaces the earlier file; the replacement drops any other, and
    // an abandoned one. An empty list is complete as the header and the trailer.
    if (closed && result.lostFrames == 0 && (written > 0 || cancelled || count == 0) &&
        !winVideoExport::exportAbandoned(callback)) {
        result.outputWritten = replacement->putInPlace();
        if (!result.outputWritten) result.failOutput(NMapTools::errorText(replacement->error()));
    }
    return result;
}
