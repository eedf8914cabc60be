/*
 * Reads recorded frame PNGs into RGBA byte vectors. For an entry of the frame list, a frame that
 * is missing, unreadable or of the wrong size becomes a loss recorded in the ExportResult.
 */
#include "recording/frame_loader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "normalmap/png_reader.h"

std::vector<unsigned char> loadRecordFrame(const std::string& path, int& width, int& height) {
    // The export worker may still run while exit tears the toolkit down, so frames are read
    // with the project's own decoder: the frames are the program's own 8-bit RGBA files.
    std::vector<unsigned char> rgba;
    // readPngStraight's buffer is released with std::free on return; an empty path skips the read
    // and takes the failure branch.
    std::unique_ptr<unsigned char, decltype(&std::free)> pixels(
        path.empty() ? nullptr : readPngStraight(path, width, height), &std::free);
    if (!pixels) {
        width = 0;
        height = 0;
        return rgba;
    }
    // The byte count is computed in size_t, so a large frame's size does not overflow int.
    rgba.resize(static_cast<size_t>(width) * height * 4);
    std::memcpy(rgba.data(), pixels.get(), rgba.size());
    return rgba;
}

void printSkippedFrame(const std::string& exporter, const std::string& path) {
    std::printf("%s() - WARNING! Skipping frame: %s\n", exporter.c_str(), path.c_str());
}

std::vector<unsigned char> loadListedFrame(const std::string& exporter,
                                           const std::vector<std::string>& frames, int index,
                                           int width, int height, ExportResult& result) {
    const std::string& path = frames[static_cast<size_t>(index)];
    if (path.empty()) {
        result.loseUnkeptFrame(index);
        return std::vector<unsigned char>();
    }
    int loadedWidth = 0;
    int loadedHeight = 0;
    std::vector<unsigned char> rgba = loadRecordFrame(path, loadedWidth, loadedHeight);
    // A frame of a different size from the list's is handled like one that failed to load:
    // printed, counted as unread and returned empty.
    if (rgba.empty() || loadedWidth != width || loadedHeight != height) {
        printSkippedFrame(exporter, path);
        result.loseUnreadFrame(index);
        rgba.clear();
    }
    return rgba;
}
