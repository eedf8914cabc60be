/*
 * Keeps the application's settings in one local file config. It finds and opens that file, loads
 * and saves the recent-projects history, and reads two address settings, writing their defaults on
 * first read. Each function opens its own store, and every write is flushed before the function
 * returns.
 */
#include "shell/settings.h"

#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "shell/app_info.h"

namespace {

// The history keeps at most nine entries; wxFileHistory drops the oldest when a tenth is added.
constexpr int kRecentProjects = 9;

// An existing value is returned as stored. A missing one is written with the fallback and flushed
// at once, so the file holds it on the next read.
wxString readOrWriteDefault(const wxString& key, const wxString& fallback) {
    std::unique_ptr<wxFileConfig> store = openConfigStore();
    wxString value;
    if (store->Read(key, &value)) return value;
    store->Write(key, fallback);
    store->Flush();
    return fallback;
}

}  // namespace

wxString configFilePath() {
    // The layout must be set before the name is asked for, otherwise the toolkit's default
    // location is returned.
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    return wxFileConfig::GetLocalFileName(applicationKey);
}

std::unique_ptr<wxFileConfig> openConfigStore() {
    wxString path = configFilePath();
    // wxPATH_MKDIR_FULL also creates any missing parent folders.
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return std::make_unique<wxFileConfig>(applicationKey, wxEmptyString, path, wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE);
}

std::shared_ptr<wxFileHistory> loadFileHistory() {
    auto history = std::make_shared<wxFileHistory>(kRecentProjects, wxID_FILE1);
    std::unique_ptr<wxFileConfig> store = openConfigStore();
    history->Load(*store);
    return history;
}

void saveFileHistory(const std::shared_ptr<wxFileHistory>& history) {
    std::unique_ptr<wxFileConfig> store = openConfigStore();
    history->Save(*store);
    store->Flush();
}

void addRecentProject(const std::shared_ptr<wxFileHistory>& history, const wxString& folder) {
    history->AddFileToHistory(folder);
    saveFileHistory(history);
}

wxString updateFeedAddress() {
    return readOrWriteDefault("UpdateFeed", defaultUpdateFeed);
}

wxString documentationPageAddress() {
    return readOrWriteDefault("DocumentationPage", defaultDocumentationPage);
}
