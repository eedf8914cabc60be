/*
 * Turns recorded RGBA frames into the encoder's layout and feeds them one by one to EncoderWMV.
 * Lost frames are counted in the ExportResult, and the callback is asked about a cancel after each
 * frame. The encoder writes into a temporary file. That file is put in place only when every
 * listed frame was written or the export was cancelled, and it was not abandoned; any other ending
 * discards it.
 */
#include "recording/movie_export.h"

#include <cstdio>

#include "recording/frame_loader.h"
#include "recording/movie_encoder.h"

void rgbaToMovieFrame(const unsigned char* rgba, int width, int height, unsigned char* frame) {
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        // Movie row r takes source row height - 1 - r, turning top-first rows bottom-first.
        const unsigned char* source = rgba + static_cast<size_t>(height - 1 - row) * stride;
        unsigned char* target = frame + static_cast<size_t>(row) * stride;
        for (int x = 0; x < width; ++x, source += 4, target += 4) {
            // Colours are scaled by alpha and truncated: red 200, green 100, blue 50 at alpha 128
            // give bytes 25, 50, 100, 128.
            const float alpha = source[3] / 255.0f;
            target[0] = static_cast<unsigned char>(static_cast<float>(source[2]) * alpha);
            target[1] = static_cast<unsigned char>(static_cast<float>(source[1]) * alpha);
            target[2] = static_cast<unsigned char>(static_cast<float>(source[0]) * alpha);
            target[3] = source[3];
        }
    }
}

ExportResult exportMp4(const std::vector<std::string>& frames, int width, int height,
                       const std::string& path, winVideoExport::recordCallback* callback) {
    ExportResult result;
    // Negative sizes clamp to 0, both here and for the frame buffer.
    WinVideoEncode::EncoderWMV encoder(width > 0 ? width : 0, height > 0 ? height : 0, path);
    // The loop still runs without an open encoder, so frames are loaded, losses counted and
    // progress reported; nothing is added and the encoder is discarded.
    if (!encoder.isOpen()) {
        std::printf("exportMp4() - ERROR! Could not open the movie encoder for: %s\n",
                    path.c_str());
        result.failOutput(encoder.errorText());
    }

    std::vector<unsigned char> frame(static_cast<size_t>(width > 0 ? width : 0) *
                                     (height > 0 ? height : 0) * 4);
    const int count = static_cast<int>(frames.size());
    int written = 0;
    bool cancelled = false;
    for (int i = 0; i < count; ++i) {
        const std::vector<unsigned char> rgba =
            loadListedFrame("exportMp4", frames, i, width, height, result);
        if (!rgba.empty() && encoder.isOpen()) {
            rgbaToMovieFrame(rgba.data(), width, height, frame.data());
            if (encoder.AddFrame(frame.data()))
                ++written;
            else
                result.loseUnwrittenFrame(i, ExportResult::frameName(i), encoder.errorText());
        }
        // Progress follows every frame, lost or not; a cancel stops after the current one.
        if (winVideoExport::reportFrameProgress(callback, i, count)) {
            cancelled = true;
            break;
        }
    }
    // Only a complete movie replaces the earlier file; a cancelled one holds the frames so far,
    // an abandoned one is dropped.
    const auto abandoned = [callback] { return winVideoExport::exportAbandoned(callback); };
    // Requiring written > 0 or a cancel keeps an empty list from making a movie; abandoned is
    // asked here and again once the movie is complete.
    if (encoder.isOpen() && result.lostFrames == 0 && (written > 0 || cancelled) && !abandoned()) {
        result.outputWritten = encoder.finish(abandoned);
        if (!result.outputWritten) result.failOutput(encoder.errorText());
    } else {
        encoder.discard();
    }
    return result;
}
