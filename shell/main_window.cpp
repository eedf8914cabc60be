/*
 * Builds the one top-level frame. It loads the file history, builds the menu from the table,
 * creates a simplebook holding a start page and an editor page that share one chosen pixel format,
 * creates the dialogs hidden, and defers a silent update check. showPage selects a page and then
 * activates it; activation marks which view is active and restarts both pages' frame timers.
 * Project menu items enable only on the editor page with no capture running.
 */
#include "shell/main_window.h"

#include <wx/aboutdlg.h>
#include <wx/filehistory.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/simplebook.h>

#include "modules/normal_module.h"
#include "platform/update/update_check.h"
#include "shell/app_icon.h"
#include "shell/app_info.h"
#include "shell/create_project_dialog.h"
#include "shell/editor_view.h"
#include "shell/export_dialog.h"
#include "shell/main_menu.h"
#include "shell/settings.h"
#include "shell/shell_port.h"
#include "shell/start_view.h"
#include "shell/update_check.h"
#include "shell/window_fit.h"
#include "shell/wizard_dialog.h"

// Exit and About come from stock items; wxFileHistory gives the recent-file items ids from
// wxID_FILE1, which route to onOpenRecent.
wxBEGIN_EVENT_TABLE(MainWindow, wxFrame) EVT_MENU(wxID_EXIT, MainWindow::onClose)
    EVT_MENU(wxID_ABOUT, MainWindow::onAbout)
        EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, MainWindow::onOpenRecent) wxEND_EVENT_TABLE()

            MainWindow::MainWindow(const wxString& title, const wxPoint& position,
                                   const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, position, size, wxDEFAULT_FRAME_STYLE) {
    // Must come before buildMenuBar, which dereferences fileHistory for the Recent entry.
    fileHistory = loadFileHistory();
    buildMenuBar();
    buildPages();
    // The window's close button goes through onCloseWindow, which can veto the close.
    Bind(wxEVT_CLOSE_WINDOW, &MainWindow::onCloseWindow, this);
    const wxIcon icon = appIcon();
    if (icon.IsOk()) SetIcon(icon);
    // Registered for update reports here and unregistered first thing in the destructor.
    setUpdateReportWindow(this);
    // Deferred until the event loop runs; false asks for the check without its dialogs.
    CallAfter([this] { runUpdateCheck(false); });
}

bool MainWindow::Show(bool show) {
    // Runs before the frame's own Show, on every show request.
    if (show) prepareFirstShow(*this);
    return wxFrame::Show(show);
}

MainWindow::~MainWindow() {
    // Stops report delivery and the check before the members they might use go away.
    setUpdateReportWindow(nullptr);
    platform::stopUpdateCheck();
    fileHistory.reset();
}

void MainWindow::buildMenuBar() {
    auto* menuBar = new wxMenuBar;
    std::vector<wxMenu*> menus;
    for (const MainMenuEntry& entry : mainMenuEntries()) {
        // Entries are grouped by ascending index, so each new index adds exactly one menu, and
        // menus[entry.menu] exists below.
        if (menus.size() <= static_cast<size_t>(entry.menu)) {
            menus.push_back(new wxMenu);
            menuBar->Append(menus.back(), mainMenuTitles()[entry.menu]);
        }
        wxMenu* menu = menus[entry.menu];
        switch (entry.kind) {
            case MainMenuEntry::Separator:
                menu->AppendSeparator();
                continue;
            case MainMenuEntry::Recent:
                recentMenu = new wxMenu;
                menu->AppendSubMenu(recentMenu, entry.text, entry.help);
                // The history fills the submenu and keeps it updated when projects are added.
                fileHistory->UseMenu(recentMenu);
                fileHistory->AddFilesToMenu();
                continue;
            case MainMenuEntry::Stock:
                // Only the stock id is given; wx supplies the label and help.
                menu->Append(entry.stockId);
                continue;
            case MainMenuEntry::Item:
                break;
        }
        // Each item gets a fresh id, and the entry's handler is bound to that id alone.
        wxMenuItem* item = menu->Append(wxID_ANY, entry.text, entry.help);
        Bind(wxEVT_MENU, entry.handler, this, item->GetId());
        // A pointer-to-member assignment stores the item, such as undoItem, in the frame.
        if (entry.slot) this->*entry.slot = item;
    }
    SetMenuBar(menuBar);
    // All six items must have been set by the table, because each is dereferenced here; updateItem
    // is left out, so Check for Updates stays enabled.
    for (wxMenuItem* item : {undoItem, redoItem, exportItem, openItem, saveItem, wizardItem})
        Bind(wxEVT_UPDATE_UI, &MainWindow::onUpdateProjectItem, this, item->GetId());
}

void MainWindow::buildPages() {
    pageBook = new wxSimplebook(this, wxID_ANY);
    // Chosen once and shared by both pages.
    const wxGLAttributes canvasAttributes = chooseGLCanvasAttributes();
    const wxGLContextAttrs contextAttributes = glContextAttributes();
    startView = new WinShadevoxMainMenu(pageBook, canvasAttributes, contextAttributes);
    startView->owner = this;
    // Added unselected; SetSelection(0) below picks the start page.
    pageBook->AddPage(startView, "Startup", false);
    editorView = new WinShadevoxMeshPanel(pageBook, canvasAttributes, contextAttributes);
    pageBook->AddPage(editorView, "Main", false);
    pageBook->SetSelection(0);

    // Dialogs are created once, hidden, and shown modally when needed.
    wizardDialog = new shadeVoxWizardDialog(this, "Welcome to Shadevox!", wxSize(800, 500));
    wizardDialog->owner = this;
    wizardDialog->Hide();
    createDialog = new shadevoxCreateProjDialog(this, "Create Project", wxSize(565, 201));
    createDialog->owner = this;
    createDialog->Hide();
    exportDialog = new ShadevoxExportDialog(this, "Export Data", wxSize(277, 212));
    exportDialog->Hide();
    // Activation runs from the event loop after construction, which starts both frame timers.
    CallAfter([this] { activatePage(0); });
}

void MainWindow::activatePage(int page) {
    // Exactly one view is active for pages 0 and 1; any other value deactivates both.
    startView->isActive = page == 0;
    editorView->isActive = page == 1;
    // Both timers restart whatever the page, and each one requests a frame.
    startView->startRefreshTimer();
    editorView->startRefreshTimer();
}

void MainWindow::showPage(int page) {
    pageBook->SetSelection(page);
    activatePage(page);
}

void MainWindow::onUpdateProjectItem(wxUpdateUIEvent& event) {
    // Page 1 is the editor; a missing page book disables the items.
    event.Enable(pageBook && pageBook->GetSelection() == 1 && !capturing());
}

bool MainWindow::capturing() const {
    const SXNormalModule* module = editorView ? editorView->module : nullptr;
    // A pending request counts as capturing, so commands also wait for a recording about to start.
    return module && (module->recording || module->recordRequestPending);
}

void MainWindow::runUpdateCheck(bool withUI) {
    checkForUpdates(withUI);
}

void MainWindow::onCheckForUpdates(wxCommandEvent&) {
    checkForUpdates(true);
}

namespace {

constexpr int kAboutIconSize = 64;

}  // namespace

void MainWindow::onAbout(wxCommandEvent&) {
    wxAboutDialogInfo info;
    info.SetName(productName);
    info.SetVersion(appVersion);
    // Marked for translation.
    info.SetDescription(_("Advanced 2D Normal Map Generation Tool"));
    info.SetCopyright(aboutCopyright);
    info.SetLicence(aboutNotice);
    info.SetWebSite(aboutWebSite, aboutWebSite);
    // Without an icon of its own the box takes the frame's, at a size the frame may not have.
    const wxIcon icon = appIcon(kAboutIconSize);
    if (icon.IsOk()) info.SetIcon(icon);
    // Shown through the shell port rather than by calling wx directly.
    shellPort().showAbout(this, info);
}
