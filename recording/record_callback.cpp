/*
 * Wraps recordCallback calls for exporters, a null callback meaning no progress, cancel or
 * abandon.
 */
#include "recording/record_callback.h"

namespace winVideoExport {

bool reportFrameProgress(recordCallback* callback, int index, int count) {
    if (!callback) return false;
    if (callback->isCancelled()) {
        callback->setProgress(0, true);
        return true;
    }
    // Index 4 of 10 reports 40; the last, 9, reports 90 with done set.
    const float fraction = static_cast<float>(index) / static_cast<float>(count);
    const int percent = static_cast<int>(static_cast<double>(fraction) * 100.0);
    callback->setProgress(percent, index >= count - 1);
    return false;
}

bool exportAbandoned(recordCallback* callback) {
    return callback && callback->isAbandoned();
}

}  // namespace winVideoExport
