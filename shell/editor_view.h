#pragma once

#include <array>
#include <memory>

#include "shell/gl_panel.h"
#include "shell/input_mapping.h"

class SXNormalModule;
class ShadevoxFileRequest;
class WinVideoRecordHelper;

// Page 1: the editor of the open project.
class WinShadevoxMeshPanel : public WinBaseGLPanel {
public:
    WinShadevoxMeshPanel(wxWindow* parent, const wxGLAttributes& canvasAttributes,
                         const wxGLContextAttrs& contextAttributes);
    ~WinShadevoxMeshPanel() override;

    void renderFrame() override;
    bool moduleNeedsFrame() const override;
    // A recording's frames are captured back to back.
    bool framesUnpaced() const override;
    void onMouseMove(wxMouseEvent& event) override;
    void onMouseLeftDown(wxMouseEvent& event) override;
    void onMouseLeftUp(wxMouseEvent& event) override;
    void onMouseRightDown(wxMouseEvent& event) override;
    void onMouseMiddleDown(wxMouseEvent& event) override;
    void onMouseMiddleUp(wxMouseEvent& event) override;
    void onMouseWheel(wxMouseEvent& event) override;
    void onMouseLeave(wxMouseEvent& event) override;
    void onKeyDown(wxKeyEvent& event) override;
    void onKeyUp(wxKeyEvent& event) override;

    void onChoosePatternRequest();
    void onOpenAnimationRequest();
    void onLoadRefNormalRequest();
    void onExportImagesRequest();
    void onExportMovieRequest();

    // The world position of a pointer position (physical pixels) under the current view.
    std::array<float, 2> worldPosition(double x, double y) const;
    // True while a recording or its export is still running.
    bool recordingBusy() const;

    // Made on the first paint and never deleted: a module lives until the program exits.
    SXNormalModule* module = nullptr;
    std::array<float, 2> lastPointerWorld = {-1.0f, -1.0f};
    bool panning = false;
    bool isActive = false;
    bool altDragging = false;
    std::shared_ptr<WinVideoRecordHelper> videoOutput;
    DragRouting dragRouting;

private:
    void createModule();
    void panTo(const std::array<float, 2>& point);
    void startRecordingTo(int format, const std::string& path);

    std::unique_ptr<ShadevoxFileRequest> fileRequest;
};
