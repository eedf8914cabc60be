/*
 * Runs the start page. It creates the start screen module on the first frame and forwards mouse
 * and key input to the module's screen while holding panelMutex. Create, open and documentation
 * requests go through the owning MainWindow. The project commands first check capture and unsaved
 * changes, and switch to page 1 only on success.
 */
#include "shell/start_view.h"

#include <wx/dirdlg.h>

#include "modules/start_screen_module.h"
#include "platform/update/update_check.h"
#include "shell/file_requests.h"
#include "shell/input_mapping.h"
#include "shell/main_window.h"
#include "shell/project_messages.h"
#include "shell/settings.h"
#include "shell/shell_port.h"
#include "toolkit/screen.h"

WinShadevoxMainMenu::WinShadevoxMainMenu(wxWindow* parent, const wxGLAttributes& canvasAttributes,
                                         const wxGLContextAttrs& contextAttributes)
    : WinBaseGLPanel(parent, canvasAttributes, contextAttributes) {}

WinShadevoxMainMenu::~WinShadevoxMainMenu() = default;

void WinShadevoxMainMenu::renderFrame() {
    // An inactive page neither paints nor creates its module.
    if (!isActive) return;
    const wxSize size = pixelSize();
    // Skipping a zero-sized panel also keeps the aspect-ratio division below from dividing by
    // zero.
    if (size.x <= 0 || size.y <= 0) return;
    if (!module) {
        module = makeModule<SXStartScreenModule>();
        // Runs inside a toolkit callback while panelMutex is held: a modal box there would
        // deadlock the next paint.
        module->exitProcess = [this](int code) {
            // CallAfter moves the exit to a later event-loop turn, after this callback has
            // released the lock.
            CallAfter([this, code] { owner->exitFromStartPage(code); });
        };
        module->init();
        module->aspectRatio = 4.0f / 3.0f;
        // The file request is created after the module so it can point back to it. The module
        // keeps only a raw pointer to the request, which this panel owns.
        fileRequest = std::make_unique<ShadevoxMainFileRequest>(this);
        fileRequest->module = module;
        module->fileRequest = fileRequest.get();
    }
    // For example, an 800 × 600 panel gives 800 / 600 ≈ 1.333.
    module->aspectRatio = static_cast<float>(size.x) / static_cast<float>(size.y);
    module->update(size.x, size.y);
}

bool WinShadevoxMainMenu::moduleNeedsFrame() const {
    if (!isActive) return false;
    // The first frame makes the module.
    return !module || module->needsFrame();
}

void WinShadevoxMainMenu::onMouseMove(wxMouseEvent& event) {
    std::lock_guard<std::mutex> lock(panelMutex);
    // Input that arrives before the first paint is dropped, because the module and its screen do
    // not exist yet.
    if (!module || !module->screen) return;
    const auto position = pixelPosition(event);
    module->screen->cursorPosCallbackEvent(position[0], position[1]);
}

void WinShadevoxMainMenu::onMouseLeftDown(wxMouseEvent& event) {
    std::lock_guard<std::mutex> lock(panelMutex);
    if (!module || !module->screen) return;
    const auto position = pixelPosition(event);
    module->screen->cursorPosCallbackEvent(position[0], position[1]);
    // The cursor is moved to the click point first, so button 0 is pressed where the user clicked.
    module->screen->mouseButtonCallbackEvent(0, panelkit::ActionPress, 0);
}

void WinShadevoxMainMenu::onMouseLeftUp(wxMouseEvent&) {
    std::lock_guard<std::mutex> lock(panelMutex);
    if (!module || !module->screen) return;
    module->screen->mouseButtonCallbackEvent(0, panelkit::ActionRelease, 0);
}

void WinShadevoxMainMenu::onMouseWheel(wxMouseEvent& event) {
    std::lock_guard<std::mutex> lock(panelMutex);
    if (!module || !module->screen) return;
    // Only the vertical wheel rotation is passed, as the toolkit's raw value.
    module->screen->scrollCallbackEvent(0.0, event.GetWheelRotation());
}

void WinShadevoxMainMenu::onMouseLeave(wxMouseEvent&) {
    std::lock_guard<std::mutex> lock(panelMutex);
}

void WinShadevoxMainMenu::onKeyDown(wxKeyEvent& event) {
    std::lock_guard<std::mutex> lock(panelMutex);
    // Before the module exists, the key goes out with a null screen.
    forwardKeyDown(event, KeyView::Start, module ? module->screen : nullptr);
}

void WinShadevoxMainMenu::onKeyUp(wxKeyEvent&) {
    std::lock_guard<std::mutex> lock(panelMutex);
}

void WinShadevoxMainMenu::onCreateProjectRequest() {
    // No project can be created while a capture is running.
    if (owner->capturing()) return;
    std::string folder, image;
    // The request stops if the user cancels the new-project dialog or declines to settle unsaved
    // changes.
    if (!owner->askForNewProject(folder, image) || !owner->settleChangesBeforeCreating(folder))
        return;
    if (owner->createProjectFromImage(folder, image)) owner->showPage(1);
}

void WinShadevoxMainMenu::onOpenProjectRequest() {
    const wxString path = shellPort().chooseFolder(this, "Open Normal Map Project Folder",
                                                   wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (path.empty()) return;
    const std::string folder = path.utf8_string();
    // The load and any message box run on a later event-loop turn, after the folder dialog's call
    // has returned.
    CallAfter([this, folder] { openProjectFolder(folder); });
}

void WinShadevoxMainMenu::openProjectFolder(const std::string& folder) {
    // If a capture is running or the unsaved changes are not settled, the current project stays
    // open.
    if (owner->capturing() || !owner->settleChanges()) return;
    if (owner->loadProject(folder))
        owner->showPage(1);
    else
        showProjectMessage(ProjectMessage::InvalidProject);
}

void WinShadevoxMainMenu::onDocumentationRequest() {
    const wxString address = documentationPageAddress();
    // Only web addresses: the setting comes from a file the user can edit.
    if (platform::isWebAddress(address.utf8_string())) shellPort().openBrowser(address);
}
