#pragma once

namespace winVideoExport {

// Progress and cancel interface that every exporter receives (possibly null).
class recordCallback {
public:
    virtual void setProgress(int percent, bool done) = 0;
    virtual bool isCancelled() = 0;
    // True when the export is abandoned (the program is ending): a movie or animation is then
    // not put in place, whatever it holds. It comes with a cancel.
    virtual bool isAbandoned() { return false; }

protected:
    ~recordCallback() = default;
};

// Reports frame index of count after it was written. Returns true when the exporter must stop
// because the export was cancelled; that case reports (0, true).
bool reportFrameProgress(recordCallback* callback, int index, int count);

// Whether the callback says the export is abandoned; false without one.
bool exportAbandoned(recordCallback* callback);

}  // namespace winVideoExport
