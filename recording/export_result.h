#pragma once

#include <string>

// What an exporter did. A frame that cannot be read or written is counted and the export goes
// on with the others; the first such frame is named.
struct ExportResult {
    // False when the output itself could not be written or put in place.
    bool outputWritten = false;
    int lostFrames = 0;
    std::string firstLostFrame;

    void loseFrame(const std::string& frame) {
        if (lostFrames++ == 0) firstLostFrame = frame;
    }
    bool ok() const { return outputWritten && lostFrames == 0; }
};
