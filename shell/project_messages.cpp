/*
 * Maps each project message to its caption, text and box style, and shows it through the shell's
 * port, with any detail lines added below the text. It also asks for confirmation before a new
 * project or a movie replaces files on disk. The project confirmation picks one of three wordings:
 * the folder is the open project, the folder holds an entry under a project document name, or the
 * folder holds other files. Every confirmation makes No the default button and counts only Yes as
 * consent.
 */
#include "shell/project_messages.h"

#include <wx/defs.h>
#include <wx/filename.h>

#include <filesystem>
#include <system_error>

#include "normalmap/file_utils.h"
#include "normalmap/nmap_manager.h"
#include "shell/shell_port.h"

const ProjectMessageText& projectMessageText(ProjectMessage message) {
    // The rows must stay in the order of the ProjectMessage enumerators, because the lookup below
    // indexes the table by the enum's value. For example, CreateBlocked is the seventh enumerator,
    // so it reads index 6, the "in the way" row. A new enumerator needs a row at the same
    // position.
    static const ProjectMessageText kTexts[] = {
        {"Invalid Project", "Selected folder does not contain the required files.",
         wxOK | wxICON_ERROR},
        {"Save Changes", "                Changes were made to this Project. Save?", wxYES_NO},
        {"Invalid Image", "The selected image could not be loaded.", wxOK | wxICON_ERROR},
        {"Image Too Large", "Sprites may be at most 8192 pixels on a side.", wxOK | wxICON_ERROR},
        {"Create Failed", "The project could not be written to the chosen folder.",
         wxOK | wxICON_ERROR},
        {"Create Failed", "The new project could not be opened.", wxOK | wxICON_ERROR},
        {"Create Failed",
         "The project could not be written to the chosen folder. These are in the way of its "
         "files:",
         wxOK | wxICON_ERROR},
        {"Create Failed",
         "The project could not be created, and some of the folder's earlier files could not be "
         "moved back. They are kept in this folder:",
         wxOK | wxICON_ERROR},
        {"Save Failed", "The project's data files could not be written.", wxOK | wxICON_ERROR},
        {"Save Failed", "The project's data files could not be written. Quit without saving?",
         wxYES_NO | wxICON_ERROR},
        {"Export Incomplete", "These files could not be exported:", wxOK | wxICON_ERROR},
        {"Save Changes", "                Changes were made to this Project. Save?",
         wxYES_NO | wxCANCEL},
        {"Save Failed", "The project's data files could not be written. Continue without saving?",
         wxYES_NO | wxICON_ERROR},
        {"Reference Normal Map",
         "The reference normal map must be %d \u00d7 %d pixels, the size "
         "of the sprite.",
         wxOK | wxICON_ERROR},
    };
    // There is no range check, so only real enumerators may be passed.
    return kTexts[static_cast<int>(message)];
}

int showProjectMessage(ProjectMessage message, wxWindow* parent, const wxString& detail) {
    const ProjectMessageText& entry = projectMessageText(message);
    wxString text = wxString::FromUTF8(entry.text);
    // The detail starts on the line after the text. For example, ExportIncomplete with the detail
    // "a.png\nb.png" shows the sentence and then one file per line.
    if (!detail.empty()) text += "\n" + detail;
    return showMessageBox(wxString::FromUTF8(entry.caption), text, entry.style, parent);
}

namespace {

// wxNO_DEFAULT makes Enter choose No, and any answer other than wxID_YES returns false.
bool confirmReplace(wxWindow* parent, const wxString& caption, const wxString& text) {
    return showMessageBox(caption, text, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, parent) ==
           wxID_YES;
}

// True when the folder holds an entry of any kind under one of a project's document names.
bool holdsProjectDocument(const std::string& folder) {
    const std::filesystem::path path = std::filesystem::u8path(folder);
    for (const std::string& name : projectDocumentNames(folder)) {
        // An entry that cannot be examined is not counted.
        std::error_code error;
        // symlink_status does not follow links, so a dangling link under a document name still
        // counts as present.
        const std::filesystem::file_status status =
            std::filesystem::symlink_status(path / std::filesystem::u8path(name), error);
        if (!error && std::filesystem::exists(status)) return true;
    }
    return false;
}

}  // namespace

bool confirmReplaceProject(wxWindow* parent, const wxString& folder) {
    const wxString name = wxFileName(folder).GetFullName();
    // This check comes first so the open project gets its own wording, even though its folder also
    // holds project documents.
    if (sameFile(folder.utf8_string(), NMapTools::currentProjectPath))
        return confirmReplace(parent, "Replace Project?",
                              name + " is the open project. Replace it with a new project?");
    if (holdsProjectDocument(folder.utf8_string()))
        return confirmReplace(parent, "Replace Project?",
                              "A project named " + name + " already exists. Replace it?");
    // This wording is for a folder that is neither the open project nor holds any project
    // document.
    return confirmReplace(parent, "Replace Project?",
                          "The folder " + name +
                              " already holds files. Create the project in it? Files that are "
                              "not the project's stay.");
}

bool confirmReplaceMovie(wxWindow* parent, const wxString& file) {
    const wxString name = wxFileName(file).GetFullName();
    return confirmReplace(parent, "Replace Movie?", name + " already exists. Replace it?");
}
