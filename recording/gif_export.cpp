#include "recording/gif_export.h"

#include <cstdio>
#include <optional>

#include "normalmap/atomic_write.h"
#include "recording/frame_loader.h"
#include "recording/gif_writer.h"

ExportResult exportGif(const std::vector<std::string>& frames, int width, int height,
                       const std::string& path, winVideoExport::recordCallback* callback) {
    ExportResult result;
    std::optional<NMapTools::ReplacementFile> replacement;
    gifWriter writer;
    if (width > 65535 || height > 65535) {
        std::printf("exportGif() - ERROR! Frame too large: %dx%d\n", width, height);
    } else if (width > 0 && height > 0 && replacement.emplace(path).isOpen()) {
        writer.file.reset(std::fopen(replacement->temporaryPath().c_str(), "wb"));
        if (writer.file) {
            writer.frame.resize(static_cast<size_t>(width) * height * 4);
            gifWriteHeader(writer.file.get(), width, height);
        }
    }

    const int count = static_cast<int>(frames.size());
    int written = 0;
    bool cancelled = false;
    for (int i = 0; i < count; ++i) {
        const std::vector<unsigned char> rgba =
            loadRecordFrameOfSize("exportGif", frames[i], width, height);
        if (rgba.empty())
            result.loseFrame(frames[i]);
        else if (gifWriteFrame(writer, rgba.data(), width, height))
            ++written;
        if (winVideoExport::reportFrameProgress(callback, i, count)) {
            cancelled = true;
            break;
        }
    }

    bool closed = false;
    if (writer.file) {
        std::fputc(0x3B, writer.file.get());
        const bool streamOk = !std::ferror(writer.file.get());
        closed = std::fclose(writer.file.release()) == 0 && streamOk;
    }
    // Only a complete animation replaces the earlier file; the replacement drops any other. An
    // empty list is complete as the header and the trailer.
    if (closed && result.lostFrames == 0 && (written > 0 || cancelled || count == 0))
        result.outputWritten = replacement->putInPlace();
    return result;
}
