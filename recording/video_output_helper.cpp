#include "recording/video_output_helper.h"

#include <wx/image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "normalmap/image_io.h"
#include "recording/gif_export.h"
#include "recording/movie_export.h"
#include "recording/png_sequence_export.h"
#include "recording/record_frames.h"

namespace {

// Where and why the recording could not keep a frame: "in the temporary folder /tmp: No space
// left on device".
std::string unkeptWhere(const UnkeptRecordFrame& frame) {
    return "in the temporary folder " + frame.temporaryFolder +
           (frame.reason.empty() ? "" : ": " + frame.reason);
}

// What went wrong with the first lost frame: "frame 5 could not be read",
// "export_00036.png could not be written: No space left on device", "frame 2 could not be kept
// in the temporary folder /tmp: No space left on device".
std::string lostFrameText(const ExportResult& result, const std::string& separator) {
    const std::string frame = result.firstLostFrame + separator;
    switch (result.firstLoss) {
        case ExportResult::Loss::Unread:
            return frame + "could not be read";
        case ExportResult::Loss::Unkept:
            for (const UnkeptRecordFrame& unkept : unkeptRecordFrames)
                if (unkept.index == result.firstLostIndex)
                    return frame + "could not be kept " + unkeptWhere(unkept);
            return frame + "could not be kept";
        case ExportResult::Loss::Unwritten:
            break;
    }
    return frame + "could not be written" +
           (result.firstLostReason.empty() ? "" : ": " + result.firstLostReason);
}

// Why an export failed. An output that was not written has its own sentence ending with the
// reason; one that was written names the first of the frames it lost.
std::string failureReason(const ExportResult& result, size_t frameCount,
                          const std::string& outputNotWritten) {
    if (!result.outputWritten) {
        std::string why = result.reason;
        if (why.empty() && result.lostFrames > 0)
            why =
                result.firstLoss == ExportResult::Loss::Unwritten && !result.firstLostReason.empty()
                    ? result.firstLostReason
                    : lostFrameText(result, " ");
        return outputNotWritten + (why.empty() ? "." : ": " + why + ".");
    }
    if (result.lostFrames == 0) return std::string();
    return std::to_string(result.lostFrames) + " of " + std::to_string(frameCount) +
           (frameCount == 1 ? " frame was lost" : " frames were lost") + "; the first, " +
           lostFrameText(result, ", ") + ".";
}

}  // namespace

void WinVideoRecordHelper::RecordEncodeCallback::setProgress(int value, bool /*done*/) {
    owner->percent = value;
}

bool WinVideoRecordHelper::RecordEncodeCallback::isCancelled() {
    return owner->cancelFlag;
}

bool WinVideoRecordHelper::RecordEncodeCallback::isAbandoned() {
    return owner->abandonFlag;
}

WinVideoRecordHelper::WinVideoRecordHelper() = default;

WinVideoRecordHelper::~WinVideoRecordHelper() {
    abandonEncoding();
}

void WinVideoRecordHelper::clearFrames() {
    frameImages.clear();
}

void WinVideoRecordHelper::joinWorker() {
    if (worker.joinable()) worker.join();
}

void WinVideoRecordHelper::startEncoding() {
    joinWorker();
    doneFlag = false;
    lastExportOk = true;
    lastExportReason.clear();
    try {
        worker = std::thread(&WinVideoRecordHelper::encodeFrames, this);
    } catch (const std::system_error&) {
        std::printf(
            "WinVideoRecordHelper::startEncoding() - ERROR! Could not start the export "
            "worker!\n");
        lastExportOk = false;
        lastExportReason = "The export could not be started.";
        doneFlag = true;
    }
}

void WinVideoRecordHelper::stopEncoding() {
    cancelFlag = true;
    joinWorker();
    cancelFlag = false;
}

void WinVideoRecordHelper::abandonEncoding() {
    // Set first: an exporter that sees the cancel then sees the abandon too.
    abandonFlag = true;
    stopEncoding();
    abandonFlag = false;
}

void WinVideoRecordHelper::addFrame(int width, int height, const unsigned char* pixels) {
    const int evenWidth = width & ~1;
    const int evenHeight = height & ~1;
    if (!pixels || evenWidth <= 0 || evenHeight <= 0) return;
    // Keep the first even-sized rows and columns of each source row of width pixels.
    std::vector<unsigned char> copy(static_cast<size_t>(evenWidth) * evenHeight * 4);
    for (int row = 0; row < evenHeight; ++row)
        std::memcpy(copy.data() + static_cast<size_t>(row) * evenWidth * 4,
                    pixels + static_cast<size_t>(row) * width * 4,
                    static_cast<size_t>(evenWidth) * 4);
    frameImages.emplace_back(rgbaToWxImage(evenWidth, evenHeight, copy.data()));
}

void WinVideoRecordHelper::encodeFrames() {
    // No toolkit object on this thread: the exit handler may stop it while exit has already
    // torn toolkit state down, so the exporters read and write frames with the project's own
    // PNG code.
    doneFlag = false;
    bool ok = false;
    std::string reason;
    progressCallback.owner = this;
    // The exporter's result, and what the reason says when its output was not written.
    std::optional<ExportResult> result;
    std::string notWritten;
    if (recordFrameFiles.empty()) {
        reason = "No frame was recorded.";
    } else if (unkeptRecordFrames.size() == recordFrameFiles.size()) {
        reason = "No frame could be kept " + unkeptWhere(unkeptRecordFrames.front()) + ".";
    } else {
        switch (formatCode) {
            case kFormatPngSequence: {
                std::error_code error;
                if (!std::filesystem::is_directory(std::filesystem::u8path(outputPath), error)) {
                    reason = "The folder " + outputPath + " does not exist.";
                    break;
                }
                result =
                    exportPngSequence(recordFrameFiles, outputPath, &progressCallback, "export");
                notWritten = "The images could not be written into " + outputPath;
                break;
            }
            case kFormatMovie:
                result = exportMp4(recordFrameFiles, recordFrameWidth, recordFrameHeight,
                                   outputPath, &progressCallback);
                notWritten = "The movie " + outputPath + " could not be written";
                break;
            case kFormatGif:
                result = exportGif(recordFrameFiles, recordFrameWidth, recordFrameHeight,
                                   outputPath, &progressCallback);
                notWritten = "The animation " + outputPath + " could not be written";
                break;
            default:
                reason = "No output format was chosen.";
                break;
        }
    }
    if (result) {
        ok = result->ok();
        reason = failureReason(*result, recordFrameFiles.size(), notWritten);
    }
    lastExportOk = ok;
    lastExportReason = reason;
    // Set only now: the exporter has returned and closed its output, and the result is stored.
    doneFlag = true;
}
