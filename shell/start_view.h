/*
 * Declares the start-page panel, page 0, which overrides the GL panel's frame and input hooks and
 * adds the start page's command handlers. isActive and owner are set from outside. The module is
 * created in renderFrame, and fileRequest is owned by the panel.
 */
#pragma once

#include <memory>
#include <string>

#include "shell/gl_panel.h"

class MainWindow;
class SXStartScreenModule;
class ShadevoxMainFileRequest;

// Page 0: the start screen.
class WinShadevoxMainMenu : public WinBaseGLPanel {
public:
    WinShadevoxMainMenu(wxWindow* parent, const wxGLAttributes& canvasAttributes,
                        const wxGLContextAttrs& contextAttributes);
    ~WinShadevoxMainMenu() override;

    void renderFrame() override;
    bool moduleNeedsFrame() const override;
    void onMouseMove(wxMouseEvent& event) override;
    void onMouseLeftDown(wxMouseEvent& event) override;
    void onMouseLeftUp(wxMouseEvent& event) override;
    void onMouseWheel(wxMouseEvent& event) override;
    void onMouseLeave(wxMouseEvent& event) override;
    void onKeyDown(wxKeyEvent& event) override;
    void onKeyUp(wxKeyEvent& event) override;

    void onCreateProjectRequest();
    void onOpenProjectRequest();
    void onDocumentationRequest();
    void openProjectFolder(const std::string& folder);

    // Gates both painting and frame requests; while false, the panel stays idle.
    bool isActive = false;
    // Made on the first paint and never deleted: a module lives until the program exits.
    SXStartScreenModule* module = nullptr;
    // Must be set before any request handler runs, because the handlers dereference it without a
    // check.
    MainWindow* owner = nullptr;

private:
    // Owned here; the module keeps a raw pointer to it.
    std::unique_ptr<ShadevoxMainFileRequest> fileRequest;
};
