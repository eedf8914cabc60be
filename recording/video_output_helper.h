#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "recording/record_callback.h"

class wxImage;

// The recording output the editor module drives.
class SXVideoOutputHelper {
public:
    virtual void clearFrames() = 0;
    virtual void startEncoding() = 0;
    // Does nothing; nothing calls it.
    virtual void reserved1() {}
    virtual void addFrame(int width, int height, const unsigned char* pixels) = 0;
    // Does nothing; nothing calls it.
    virtual void reserved2() {}
    // Does nothing; nothing calls it.
    virtual void reserved3() {}

protected:
    ~SXVideoOutputHelper() = default;
};

// Turns the listed temporary frames (recordFrameFiles) into the chosen output on one worker
// thread and reports its progress through atomic fields.
class WinVideoRecordHelper final : public SXVideoOutputHelper {
public:
    // Format codes.
    static constexpr int kFormatNone = -1;
    static constexpr int kFormatPngSequence = 0;
    static constexpr int kFormatMovie = 1;
    static constexpr int kFormatGif = 2;

    // Hands the exporter's reports to the owner; the owner sets done itself once the
    // exporter has returned.
    class RecordEncodeCallback : public winVideoExport::recordCallback {
    public:
        void setProgress(int percent, bool done) override;
        bool isCancelled() override;
        bool isAbandoned() override;

        WinVideoRecordHelper* owner = nullptr;
    };

    WinVideoRecordHelper();
    ~WinVideoRecordHelper();
    WinVideoRecordHelper(const WinVideoRecordHelper&) = delete;
    WinVideoRecordHelper& operator=(const WinVideoRecordHelper&) = delete;

    void clearFrames() override;
    // Joins the previous worker, then starts a new one that runs encodeFrames.
    void startEncoding() override;
    void addFrame(int width, int height, const unsigned char* pixels) override;
    // Sets the cancel flag and waits for the worker; the object is idle afterwards. A cancelled
    // movie or animation holds the frames so far.
    void stopEncoding();
    // Stops the export as the program's end does and waits for the worker: the exporter stops
    // after the frame in hand, a movie or animation is not put in place (an earlier file stays
    // as it was) and the images already written stay. The exit path and the destructor call it
    // before the temporary frames are removed.
    void abandonEncoding();
    // The worker's body.
    void encodeFrames();

    std::atomic<bool> cancelFlag{false};
    // Set before the cancel flag when the export is abandoned.
    std::atomic<bool> abandonFlag{false};
    std::atomic<bool> doneFlag{true};
    // The last export's result, stored by the worker before it sets doneFlag: read them only
    // after doneFlag reads true.
    bool lastExportOk = true;
    std::string lastExportReason;
    std::atomic<int> percent{0};
    std::string outputPath;
    int formatCode = kFormatNone;
    std::vector<std::unique_ptr<wxImage>> frameImages;
    RecordEncodeCallback progressCallback;

private:
    void joinWorker();

    std::thread worker;
};
