#pragma once

#include <vector>

#include "modules/file_request.h"

// A request object that answers nothing: it keeps every code it was asked for and counts the
// wait calls, so a test can see what a module sent to its host.
class RecordingFileRequest : public SXBaseFileRequest {
public:
    void performRequest() override { codes.push_back(requestCode); }
    void beginWait() override { ++beginWaits; }
    void endWait() override { ++endWaits; }

    std::vector<int> codes;
    int beginWaits = 0;
    int endWaits = 0;
};
