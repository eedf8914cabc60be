#pragma once

namespace winVideoExport {

// Progress and cancel interface that every exporter receives (possibly null).
class recordCallback {
public:
    virtual void setProgress(int percent, bool done) = 0;
    virtual bool isCancelled() = 0;
    // Does nothing; no exporter calls it.
    virtual bool reserved() { return false; }

protected:
    ~recordCallback() = default;
};

// Reports frame index of count after it was written. Returns true when the exporter must stop
// because the export was cancelled; that case reports (0, true).
bool reportFrameProgress(recordCallback* callback, int index, int count);

}  // namespace winVideoExport
