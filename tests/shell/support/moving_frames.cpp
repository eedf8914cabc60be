/*
 * Leaves frames for encoding tests: the first 60 are drawn and saved through saveRecordBitmap, and
 * later ones become hard links to those saved files, appended to recordFrameFiles.
 */
#include "support/moving_frames.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "recording/record_frames.h"

void recordMovingFrames(int count, int side) {
    const int kLoop = 60;
    std::vector<unsigned char> frame(static_cast<size_t>(side) * side * 4);
    // Marks where this call's frames start in the list, so links point at frames from this call
    // even when earlier frames are already recorded.
    const size_t first = recordFrameFiles.size();
    for (int i = 0; i < count; ++i) {
        if (i >= kLoop) {
            const std::string path =
                tempRecordFolder + "raw_img_" + std::to_string(recordFrameFiles.size()) + ".png";
            // Frame i links to the entry at first + i % 60; for example, i = 61 links to the
            // second frame drawn. The new name uses the list size, which is the next free index.
            std::filesystem::create_hard_link(recordFrameFiles[first + i % kLoop], path);
            recordFrameFiles.push_back(path);
            continue;
        }
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                unsigned char* p = &frame[(static_cast<size_t>(y) * side + x) * 4];
                // Each channel shifts with i, so consecutive frames differ; the cast wraps values
                // past 255.
                p[0] = static_cast<unsigned char>(x + 2 * i);
                p[1] = static_cast<unsigned char>(3 * y + i);
                p[2] = static_cast<unsigned char>(x * y / 64 + i);
                p[3] = 255;
            }
        saveRecordBitmap(frame.data(), side, side);
    }
}
