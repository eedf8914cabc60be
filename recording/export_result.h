#pragma once

#include <string>

// What an exporter did. A frame that cannot be read or written is counted and the export goes
// on with the others; the first such frame is described as the artist can find it.
struct ExportResult {
    // How a frame was lost.
    enum class Loss {
        // It could not be written into the output.
        Unwritten,
        // The recorded frame could not be read.
        Unread,
        // The recording could not keep it (an empty entry of the frame list).
        Unkept,
    };

    // False when the output itself could not be written or put in place.
    bool outputWritten = false;
    // Why the output was not written, as the system says it; empty when that is not known.
    std::string reason;
    int lostFrames = 0;
    // The first lost frame: "frame 5" (counted from 1) for a recorded frame that could not be
    // kept or read, the file name of an image that could not be written ("export_00036.png").
    std::string firstLostFrame;
    // Its place in the recording, from 0; -1 while none was lost.
    int firstLostIndex = -1;
    Loss firstLoss = Loss::Unwritten;
    // Why the first lost frame could not be written, as the system says it; empty when unknown.
    std::string firstLostReason;

    // How a frame of the recording is named to the artist: "frame 5" for index 4.
    static std::string frameName(int index) { return "frame " + std::to_string(index + 1); }
    // The recording could not keep the frame at index (from 0).
    void loseUnkeptFrame(int index) {
        loseFrame(index, frameName(index), Loss::Unkept, std::string());
    }
    // The recorded frame at index (from 0) could not be read.
    void loseUnreadFrame(int index) {
        loseFrame(index, frameName(index), Loss::Unread, std::string());
    }
    // The frame at index could not be written into the output, where it is called name.
    void loseUnwrittenFrame(int index, const std::string& name, const std::string& why) {
        loseFrame(index, name, Loss::Unwritten, why);
    }
    // Keeps the output's first reason.
    void failOutput(const std::string& why) {
        if (reason.empty()) reason = why;
    }
    bool ok() const { return outputWritten && lostFrames == 0; }

private:
    void loseFrame(int index, const std::string& frame, Loss loss, const std::string& why) {
        if (lostFrames++ > 0) return;
        firstLostIndex = index;
        firstLostFrame = frame;
        firstLoss = loss;
        firstLostReason = why;
    }
};
