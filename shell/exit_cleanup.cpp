/*
 * Holds the export helper that process exit must stop, and runs the shared cleanup either directly
 * or from an atexit handler registered once.
 */
#include "shell/exit_cleanup.h"

#include <atomic>
#include <cstdlib>

#include "platform/update/update_check.h"
#include "recording/record_frames.h"
#include "recording/video_output_helper.h"

namespace {

// Plain globals: they must outlive every static object the exit handler touches.
std::atomic<WinVideoRecordHelper*> exitExport{nullptr};
std::atomic<bool> cleanupRegistered{false};

void exitHandler() {
    runExitCleanup();
}

}  // namespace

void setExitExport(WinVideoRecordHelper* output) {
    exitExport.store(output);
}

void runExitCleanup() {
    if (WinVideoRecordHelper* output = exitExport.load()) output->abandonEncoding();
    removeTempRecordFolder();
    platform::stopUpdateCheck();
}

void registerExitCleanup() {
    // exchange lets only the first call register the handler, even across threads.
    if (!cleanupRegistered.exchange(true)) std::atexit(exitHandler);
}
