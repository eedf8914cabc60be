#pragma once

#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

class wxFileHistory;
class wxMenu;
class wxMenuItem;
class wxSimplebook;
class wxUpdateUIEvent;
class WinShadevoxMainMenu;
class WinShadevoxMeshPanel;
class shadeVoxWizardDialog;
class shadevoxCreateProjDialog;
class ShadevoxExportDialog;

// For tests: called with the folder of a new project once its files are in place, just before
// they are opened.
void setCreationLoadTestHook(void (*hook)(const std::string& folder));

// The program's one top-level frame: menus, the two GL pages, the dialogs and the project
// commands.
class MainWindow : public wxFrame {
public:
    MainWindow(const wxString& title, const wxPoint& position, const wxSize& size);
    ~MainWindow() override;
    // The first show lays the window out at its own size (see prepareFirstShow).
    bool Show(bool show = true) override;

    void buildMenuBar();
    void buildPages();
    void activatePage(int page);
    // Selects the page, then activates it.
    void showPage(int page);
    // Enables a project item (open, save, export, undo, redo, wizard) only while the editor page
    // is shown and no capture runs. wxGTK asks before a menu shows and before an accelerator acts,
    // and a disabled item's accelerator does nothing.
    void onUpdateProjectItem(wxUpdateUIEvent& event);
    void runUpdateCheck(bool withUI);
    void onCheckForUpdates(wxCommandEvent& event);
    void onAbout(wxCommandEvent& event);

    // Shows the create dialog; true with the chosen folder (ending in ".NormProj") and image.
    bool askForNewProject(std::string& folder, std::string& image);

    // Project commands.
    bool loadProject(const std::string& folder);
    // Creates the project and opens it. False (after its box) when the sprite cannot be used or
    // the project cannot be written or opened; the folder and the open project then stay as
    // they were. Files of the folder that are no project file stay in any case.
    bool createProjectFromImage(const std::string& folder, const std::string& image);
    // Before a new project is created into folder: asks to save the open one as settleChanges
    // does, unless folder is the open project, which the artist chose to replace.
    bool settleChangesBeforeCreating(const std::string& folder);
    bool saveProjectData(const std::string& folder);
    // The files whose copy or export failed, in export order.
    std::vector<std::string> exportProjectMaps(const std::string& folder, bool normal, bool ambient,
                                               bool depth, bool specular);
    // True while the editor captures a recording (or one is about to start): project commands
    // and undo wait until it ends.
    bool capturing() const;
    // Before another project replaces a modified one: asks to save it; false when the artist
    // cancelled (or a failed save's question was answered No) and nothing may change.
    bool settleChanges();
    // The start page's Exit: asks as settleChanges does, then ends the process.
    void exitFromStartPage(int code);
    // Ends the process unless a failed save's question is answered No.
    void onExit();

    void onOpenProject(wxCommandEvent& event);
    void onSaveProject(wxCommandEvent& event);
    void onExport(wxCommandEvent& event);
    void onUndo(wxCommandEvent& event);
    void onRedo(wxCommandEvent& event);
    void onOpenRecent(wxCommandEvent& event);
    void onProjectWizard(wxCommandEvent& event);
    void onClose(wxCommandEvent& event);
    void onCloseWindow(wxCloseEvent& event);

    wxMenu* recentMenu = nullptr;
    wxMenuItem* undoItem = nullptr;
    wxMenuItem* redoItem = nullptr;
    wxMenuItem* exportItem = nullptr;
    wxMenuItem* openItem = nullptr;
    wxMenuItem* saveItem = nullptr;
    wxMenuItem* wizardItem = nullptr;
    wxMenuItem* updateItem = nullptr;
    wxSimplebook* pageBook = nullptr;
    WinShadevoxMeshPanel* editorView = nullptr;
    shadeVoxWizardDialog* wizardDialog = nullptr;
    shadevoxCreateProjDialog* createDialog = nullptr;
    WinShadevoxMainMenu* startView = nullptr;
    ShadevoxExportDialog* exportDialog = nullptr;
    std::shared_ptr<wxFileHistory> fileHistory;

private:
    void undoOrRedo(bool undo);

    wxDECLARE_EVENT_TABLE();
};
