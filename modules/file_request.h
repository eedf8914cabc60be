#pragma once

class SXBaseProcessModule;

// The module's way to ask its host for dialogs and project commands: the module sets the code
// and calls performRequest; the host answers on a later frame through the module's members.
class SXBaseFileRequest {
public:
    virtual ~SXBaseFileRequest() = default;
    virtual void performRequest() {}
    virtual void beginWait() {}
    virtual void endWait() {}

    int requestCode = 0;
    SXBaseProcessModule* module = nullptr;
};

// Request codes of the editor module.
enum NormalModuleRequest {
    RequestChoosePattern = 0,
    RequestOpenAnimation = 1,
    RequestLoadRefNormal = 2,
    RequestExportImages = 3,
    RequestExportMovie = 4,
};

// Request codes of the start screen.
enum StartScreenRequest {
    RequestCreateProject = 0,
    RequestOpenProject = 1,
    RequestDocumentation = 2,
};
