#pragma once

#include "modules/file_request.h"

class WinShadevoxMainMenu;
class WinShadevoxMeshPanel;

// The start screen's requests, each queued as a call on its view.
class ShadevoxMainFileRequest : public SXBaseFileRequest {
public:
    explicit ShadevoxMainFileRequest(WinShadevoxMainMenu* owner) : view(owner) {}
    void performRequest() override;

    WinShadevoxMainMenu* view = nullptr;
};

// The editor's requests, each queued as a call on its view, and its busy cursor.
class ShadevoxFileRequest : public SXBaseFileRequest {
public:
    explicit ShadevoxFileRequest(WinShadevoxMeshPanel* owner) : view(owner) {}
    void performRequest() override;
    void beginWait() override;
    void endWait() override;

    WinShadevoxMeshPanel* view = nullptr;
};
