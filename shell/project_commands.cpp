/*
 * Implements MainWindow's project commands: open, create, save, export, undo and redo, and exit.
 * The project lives in the global nmapManagerInstance and currentProjectPath. Loading checks the
 * files before touching either, and holds the editor's panelMutex meanwhile. Creation builds a new
 * project in a detached copy of the engine inside the build folder of a FileSwap, moves the named
 * files into the target, then loads it; a failure at any step restores the folder. Commands that
 * replace the project go through settleChanges, and most return early while a capture runs.
 */
#include <wx/dirdlg.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "modules/normal_module.h"
#include "normalmap/file_swap.h"
#include "normalmap/file_utils.h"
#include "normalmap/height_generation.h"
#include "normalmap/image_io.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"
#include "platform/paths.h"
#include "shell/create_project_dialog.h"
#include "shell/editor_view.h"
#include "shell/exit_cleanup.h"
#include "shell/export_dialog.h"
#include "shell/main_window.h"
#include "shell/project_messages.h"
#include "shell/settings.h"
#include "shell/shell_port.h"

using NMapTools::currentProjectPath;
using NMapTools::nmapManagerInstance;

namespace {

// Only the ambient, normal, texture, depth and layer files are required; specular and
// reference-normal files are not checked.
bool projectFilesPresent(const std::string& folder) {
    const wxString required[] = {
        wxString::FromUTF8(NMapTools::ambientPngPath(folder)),
        wxString::FromUTF8(NMapTools::normalPngPath(folder)),
        wxString::FromUTF8(NMapTools::texturePngPath(folder)),
        wxString::FromUTF8(NMapTools::depthDataPath(folder)),
    };
    for (const wxString& path : required)
        if (!wxFileExists(path)) return false;
    return fileExists(NMapTools::layersDataPath(folder));
}

// A copy of the engine's settings whose maps share no pixels with the open project: its maps are
// assigned with matrix expressions, which would write into shared buffers of the same size.
NMapTools::nmapManager detachedCopy(const NMapTools::nmapManager& open) {
    NMapTools::nmapManager engine(open);
    for (cv::Mat* map : {&engine.depthMap, &engine.textureMap, &engine.ambientMap,
                         &engine.specularMap, &engine.refNormalMap})
        map->release();
    for (cv::Mat& layer : engine.depthLayers) layer.release();
    // The histories are dropped too, so the copy starts with no undo or redo.
    engine.undoList.clear();
    engine.redoList.clear();
    return engine;
}

// Set only through setCreationLoadTestHook and null otherwise.
void (*creationLoadTestHook)(const std::string& folder) = nullptr;

// Writes every file of a new project into folder; false when one could not be written.
bool writeNewProject(const std::string& folder, const std::string& image, const cv::Mat& sprite) {
    // Built in a copy: the open project changes only through the load that follows.
    NMapTools::nmapManager engine = detachedCopy(nmapManagerInstance);
    engine.textureMap = sprite;
    // The depth map is a blurred bevel from the sprite's alpha plus a height from its luminance,
    // with fixed parameters, and it has the sprite's size.
    engine.depthMap =
        NMapTools::blurRepeated(NMapTools::bevelFromAlpha(engine.textureMap, 55.0f), 20) +
        NMapTools::heightFromLuminance(engine.textureMap, 65.0f, 30);
    // Each depth layer is zeroed as a single-channel float map of the depth map's size.
    for (cv::Mat& layer : engine.depthLayers)
        layer = cv::Mat::zeros(engine.depthMap.rows, engine.depthMap.cols, CV_32FC1);
    // The && chain stops at the first failed write; the caller's swap discards any partial files.
    return engine.createProject(folder, image) && engine.generateAmbientPng(folder, 5, 5.0f, 5) &&
           engine.saveDepthData(folder) && engine.saveLayersData(folder) &&
           engine.saveRefNormalData(folder) && engine.saveSpecularData(folder);
}

// The names in the way of a creation, one a line, each saying what it is.
wxString inTheWayDetail(const std::string& folder, const std::vector<std::string>& names) {
    wxString detail;
    for (const std::string& name : names) {
        std::error_code error;
        // symlink_status judges a link by itself, not its target; on error the result is not a
        // folder, so the name reads "(not a file)".
        const bool isFolder = std::filesystem::is_directory(std::filesystem::symlink_status(
            std::filesystem::u8path(folder) / std::filesystem::u8path(name), error));
        // Names are joined by newlines with none at the end.
        if (!detail.empty()) detail += "\n";
        detail += wxString::FromUTF8(name) + (isFolder ? " (a folder)" : " (not a file)");
    }
    return detail;
}

// Takes a failed creation back, saying so, and naming the folder of any earlier files that
// could not be moved back.
bool abandonCreation(NMapTools::FileSwap& swap, ProjectMessage message) {
    swap.restore();
    // After the restore, keptAside names the folder of earlier files that could not be moved back;
    // it is empty when all were.
    if (swap.keptAside().empty())
        showProjectMessage(message);
    else
        showProjectMessage(ProjectMessage::CreateFailedFilesKept, nullptr,
                           wxString::FromUTF8(swap.keptAside()));
    // Always false, so callers can return its result directly.
    return false;
}

// Copies one project file into the export folder; false when the copy failed.
bool exportCopy(const std::string& source, const std::string& destination) {
    // Exporting into the project folder itself makes source and destination the same file, which
    // counts as success with no copy.
    return sameFile(source, destination) || fileCopy(source, destination);
}

}  // namespace

// Bare file names in a fixed order, used for both the in-the-way check and the move into the
// folder.
std::vector<std::string> projectDocumentNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& path :
         {NMapTools::texturePngPath(folder), NMapTools::ambientPngPath(folder),
          NMapTools::normalPngPath(folder), NMapTools::specularPngPath(folder),
          NMapTools::depthDataPath(folder), NMapTools::layersDataPath(folder),
          NMapTools::refNormalDataPath(folder), NMapTools::specularDataPath(folder)})
        names.push_back(std::filesystem::u8path(path).filename().u8string());
    return names;
}

bool MainWindow::askForNewProject(std::string& folder, std::string& image) {
    createDialog->CentreOnParent(wxBOTH);
    // Cleared before each showing; 1 is the code the dialog ends with when confirmed.
    createDialog->confirmedFolder.clear();
    if (createDialog->ShowModal() != 1) return false;
    // The chosen folder gets the project extension.
    folder = withProjectExtension(createDialog->folderPath()).utf8_string();
    image = createDialog->imagePath().utf8_string();
    return true;
}

bool MainWindow::loadProject(const std::string& folder) {
    // Held for the whole load, so the editor's onPaint, which takes the same mutex, cannot draw
    // mid-load.
    std::lock_guard<std::mutex> lock(editorView->panelMutex);
    // A folder that lacks a required file fails before the engine is touched.
    if (!projectFilesPresent(folder)) return false;
    wxBusyCursor busy;
    if (!nmapManagerInstance.loadProjectFiles(folder)) return false;
    // The path changes only after the files have loaded.
    currentProjectPath = folder;
    editorView->isActive = true;
    // With no module yet, only the engine, path, title and history change.
    if (SXNormalModule* module = editorView->module) {
        module->setViewMode(ViewEditNormalMap);
        module->texturesDirty = true;
        // A freshly loaded project counts as unmodified, so settleChanges does not ask about it.
        module->modified = false;
        module->refreshReferenceSwitch();
    }
    editorView->Refresh(true);
    addRecentProject(fileHistory, wxString::FromUTF8(folder));
    SetTitle(wxString::FromUTF8(folder));
    return true;
}

bool MainWindow::createProjectFromImage(const std::string& folder, const std::string& image) {
    // The size is judged from the header, before a huge sprite is decoded.
    const SpriteSizeCheck size = checkSpriteSize(image);
    if (size == SpriteSizeCheck::tooLarge) {
        showProjectMessage(ProjectMessage::ImageTooLarge);
        return false;
    }
    int width = 0, height = 0;
    unsigned char* rgba = nullptr;
    // Only a sprite that fits is decoded; any other result besides tooLarge leaves rgba null and
    // reports an invalid image.
    if (size == SpriteSizeCheck::fits) {
        wxBusyCursor busy;
        rgba = loadWinImage(image, width, height);
    }
    if (!rgba) {
        showProjectMessage(ProjectMessage::InvalidImage);
        return false;
    }
    cv::Mat sprite;
    NMapTools::rgbaToMat(rgba, width, height, sprite, true);
    std::error_code error;
    const std::filesystem::path target = std::filesystem::u8path(folder);
    // A plain file at the target path blocks creation; errors from the checks count as the path
    // not existing.
    if (std::filesystem::exists(target, error) && !std::filesystem::is_directory(target, error)) {
        showProjectMessage(ProjectMessage::CreateFailed);
        return false;
    }
    // Built inside the target, then swapped in: a creation that fails half-way, or a project
    // that then does not load, leaves the folder (and the open project) as they were.
    NMapTools::FileSwap swap(folder);
    const std::vector<std::string> names = projectDocumentNames(folder);
    // Names of the new project that something in the folder blocks, such as a folder with the same
    // name; these are reported rather than replaced.
    const std::vector<std::string> blocked = swap.inTheWay(names);
    if (!blocked.empty()) {
        showProjectMessage(ProjectMessage::CreateBlocked, nullptr, inTheWayDetail(folder, blocked));
        return false;
    }
    bool created = false;
    {
        wxBusyCursor busy;
        // An empty result means no build folder could be made.
        const std::string building = swap.makeBuildFolder();
        created = !building.empty() && writeNewProject(building, image, sprite) &&
                  swap.moveIn(names) == NMapTools::FileSwap::Result::moved;
    }
    if (!created) return abandonCreation(swap, ProjectMessage::CreateFailed);
    // Runs after the files are moved in and before the load, so a test can alter them.
    if (creationLoadTestHook) creationLoadTestHook(folder);
    // A load failure restores the files through the swap and reports its own message.
    if (!loadProject(folder))
        return abandonCreation(swap, ProjectMessage::CreatedProjectUnreadable);
    // The swap commits only once the new project has loaded.
    swap.commit();
    return true;
}

void setCreationLoadTestHook(void (*hook)(const std::string& folder)) {
    creationLoadTestHook = hook;
}

bool MainWindow::settleChangesBeforeCreating(const std::string& folder) {
    // A project the artist chose to replace has nothing left to save.
    return sameFile(folder, currentProjectPath) || settleChanges();
}

bool MainWindow::saveProjectData(const std::string& folder) {
    const NMapTools::nmapManager& engine = nmapManagerInstance;
    // Each save runs even after a failure, because the call comes before && saved; for example, a
    // failed depth save still lets the layer, reference-normal and specular saves run.
    bool saved = engine.saveDepthData(folder);
    saved = engine.saveLayersData(folder) && saved;
    saved = engine.saveRefNormalData(folder) && saved;
    saved = engine.saveSpecularData(folder) && saved;
    return saved;
}

std::vector<std::string> MainWindow::exportProjectMaps(const std::string& folder, bool normal,
                                                       bool ambient, bool depth, bool specular) {
    // The depth images are exported from a copy of the engine.
    const NMapTools::nmapManager engine(nmapManagerInstance);
    const std::string& project = currentProjectPath;
    std::vector<std::string> failed;
    const auto copy = [&](const std::string& source, const char* name) {
        // A failure records the destination name, such as "normal.png".
        if (!exportCopy(source, platform::joinPath(folder, name))) failed.push_back(name);
    };
    if (normal) copy(NMapTools::normalPngPath(project), "normal.png");
    if (ambient) copy(NMapTools::ambientPngPath(project), "ambient.png");
    // The decal is exported whatever the options.
    copy(NMapTools::texturePngPath(project), "decal.png");
    // Depth export writes two files, so both are listed when it fails.
    if (depth && !engine.exportDepthImages(folder)) {
        failed.push_back("depth.png");
        failed.push_back("depth_bw.png");
    }
    if (specular) copy(NMapTools::specularPngPath(project), "specular.png");
    return failed;
}

bool MainWindow::settleChanges() {
    SXNormalModule* module = editorView->module;
    // With no module, no changes or no open project there is nothing to ask, so the caller may go
    // on.
    if (!module || !module->modified || currentProjectPath.empty()) return true;
    const int answer = showProjectMessage(ProjectMessage::SaveChangesOrCancel, this);
    if (answer == wxID_CANCEL) return false;
    // No goes on without saving; Yes with a successful save goes on; Yes with a failed save leaves
    // the second question to decide.
    if (answer != wxID_YES || saveProjectData(currentProjectPath)) return true;
    return showProjectMessage(ProjectMessage::ContinueWithoutSaving, this) == wxID_YES;
}

void MainWindow::exitFromStartPage(int code) {
    // A cancel leaves the process running with nothing changed.
    if (!settleChanges()) return;
    runExitCleanup();
    shellPort().exitProcess(code);
}

void MainWindow::undoOrRedo(bool undo) {
    SXNormalModule* module = editorView->module;
    // Nothing happens without a module or a project, or during a capture.
    if (!module || currentProjectPath.empty() || capturing()) return;
    // The module's render mutex is held while the engine's maps change.
    std::lock_guard<std::mutex> lock(module->renderMutex);
    if (undo)
        nmapManagerInstance.undo(currentProjectPath);
    else
        nmapManagerInstance.redo(currentProjectPath);
    module->texturesDirty = true;
    // A pending animation update is flagged only when an animation manager exists.
    if (module->animationManager) module->animationPending = true;
}

void MainWindow::onUndo(wxCommandEvent&) {
    undoOrRedo(true);
}

void MainWindow::onRedo(wxCommandEvent&) {
    undoOrRedo(false);
}

void MainWindow::onExit() {
    SXNormalModule* module = editorView->module;
    // The window stays open only when a modified project is saved on Yes, the save fails, and
    // quitting without saving is declined; No to the first question exits without saving.
    if (module && module->modified && !currentProjectPath.empty() &&
        showProjectMessage(ProjectMessage::SaveChanges, this) == wxID_YES &&
        !saveProjectData(currentProjectPath) &&
        showProjectMessage(ProjectMessage::QuitWithoutSaving, this) != wxID_YES)
        return;
    runExitCleanup();
    shellPort().exitProcess(0);
}

void MainWindow::onClose(wxCommandEvent&) {
    onExit();
}

void MainWindow::onCloseWindow(wxCloseEvent& event) {
    onExit();
    // Still here: the exit was cancelled (or a test's port recorded it).
    if (event.CanVeto()) event.Veto();
}

void MainWindow::onOpenProject(wxCommandEvent&) {
    // Checked before the folder chooser opens.
    if (capturing()) return;
    const wxString path = shellPort().chooseFolder(this, "Open Normal Map Project Folder",
                                                   wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    // An empty path means the chooser was cancelled, so settleChanges asks only after a folder is
    // picked.
    if (path.empty() || !settleChanges()) return;
    // No page switch is needed, because the item is enabled only on the editor page.
    if (!loadProject(path.utf8_string())) showProjectMessage(ProjectMessage::InvalidProject);
}

void MainWindow::onSaveProject(wxCommandEvent&) {
    // Without an open project there is nothing to save.
    if (currentProjectPath.empty()) return;
    if (!saveProjectData(currentProjectPath)) showProjectMessage(ProjectMessage::SaveFailed, this);
}

void MainWindow::onExport(wxCommandEvent&) {
    if (currentProjectPath.empty()) return;
    exportDialog->CentreOnParent(wxBOTH);
    // 1 is the dialog's confirmed result; anything else exports nothing.
    if (exportDialog->ShowModal() != 1) return;
    const std::vector<std::string> failed = exportProjectMaps(
        exportDialog->exportFolder, exportDialog->normalCheck->GetValue(),
        exportDialog->ambientCheck->GetValue(), exportDialog->depthCheck->GetValue(),
        exportDialog->specularCheck->GetValue());
    if (failed.empty()) return;
    wxString names;
    for (const std::string& name : failed) names += "\n" + wxString::FromUTF8(name);
    // Mid(1) drops the leading newline, leaving one name a line.
    showProjectMessage(ProjectMessage::ExportIncomplete, this, names.Mid(1));
}

void MainWindow::onOpenRecent(wxCommandEvent& event) {
    if (capturing()) return;
    // For example, wxID_FILE3 gives index 2.
    const size_t index = static_cast<size_t>(event.GetId() - wxID_FILE1);
    // Ids beyond the current history length are ignored.
    if (index >= fileHistory->GetCount()) return;
    const wxString entry = fileHistory->GetHistoryFile(index);
    if (entry.empty() || !settleChanges()) return;
    if (!loadProject(entry.utf8_string())) {
        showProjectMessage(ProjectMessage::InvalidProject);
        return;
    }
    // The editor page is shown only after a successful load.
    showPage(1);
}

void MainWindow::onProjectWizard(wxCommandEvent&) {
    // The start page would hide the editor view, whose frames a capture needs.
    if (capturing()) return;
    // The wizard is the start page, so this selects and activates page 0.
    showPage(0);
}
