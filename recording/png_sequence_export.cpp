/*
 * Exports the recorded frames as separate PNG files numbered by their place in the list. Each file
 * is written and replaced on its own, so a lost frame leaves a gap in the numbering and images
 * written before a failure or cancel stay.
 */
#include "recording/png_sequence_export.h"

#include <cstdio>
#include <filesystem>

#include "normalmap/atomic_write.h"
#include "normalmap/png_writer.h"
#include "normalmap/string_utils.h"
#include "platform/paths.h"
#include "recording/frame_loader.h"

std::string pngSequenceFileName(const std::string& folder, const std::string& prefix, int index) {
    std::string trimmed = prefix;
    trimString(trimmed);
    // With prefix "export", index 36 gives "export_00036.png"; index 123456 keeps all six digits.
    const std::string base = trimmed.empty() ? std::string("Image_") : trimmed + "_";
    char number[16];
    std::snprintf(number, sizeof(number), "%05d", index);
    return platform::joinPath(folder, base + number + ".png");
}

ExportResult exportPngSequence(const std::vector<std::string>& frames, const std::string& folder,
                               winVideoExport::recordCallback* callback,
                               const std::string& prefix) {
    ExportResult result;
    const int count = static_cast<int>(frames.size());
    int written = 0;
    bool cancelled = false;
    for (int i = 0; i < count; ++i) {
        int width = 0, height = 0;
        const std::vector<unsigned char> rgba = loadRecordFrame(frames[i], width, height);
        // An empty entry marks a frame the recording could not keep, told apart from one that
        // fails to load.
        if (frames[i].empty()) {
            result.loseUnkeptFrame(i);
        } else if (!rgba.empty()) {
            const std::string name = pngSequenceFileName(folder, prefix, i);
            const std::string png =
                NMapTools::encodeRgbaPng(width, height, rgba.data(), ptrdiff_t{width} * 4);
            int error = 0;
            if (png.empty() || !NMapTools::writeBytesReplacing(name, png, &error)) {
                std::printf("exportPngSequence() - ERROR! Could not write: %s\n", name.c_str());
                // Only the file name goes into the result, not the folder.
                result.loseUnwrittenFrame(i, std::filesystem::u8path(name).filename().u8string(),
                                          NMapTools::errorText(error));
            } else {
                ++written;
            }
        } else {
            printSkippedFrame("exportPngSequence", frames[i]);
            result.loseUnreadFrame(i);
        }
        if (winVideoExport::reportFrameProgress(callback, i, count)) {
            cancelled = true;
            break;
        }
    }
    // One image written, or a cancel, counts as output even with lost frames; an empty list gives
    // none.
    result.outputWritten = written > 0 || cancelled;
    return result;
}
