#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

class wxWindow;

// The message boxes of the project commands.
enum class ProjectMessage {
    InvalidProject,
    SaveChanges,
    InvalidImage,
    ImageTooLarge,
    CreateFailed,
    CreatedProjectUnreadable,
    // The detail lines name what is in the way, or the folder the previous files are kept in.
    CreateBlocked,
    CreateFailedFilesKept,
    SaveFailed,
    QuitWithoutSaving,
    ExportIncomplete,
    // Before another project replaces a modified one, or the start page's Exit.
    SaveChangesOrCancel,
    ContinueWithoutSaving,
    ReferenceNormalSize,
};

struct ProjectMessageText {
    const char* caption;
    const char* text;
    long style;
};

const ProjectMessageText& projectMessageText(ProjectMessage message);

// Shows the box through the shell's port and returns its answer; the detail lines follow the
// text.
int showProjectMessage(ProjectMessage message, wxWindow* parent = nullptr,
                       const wxString& detail = wxString());

// The names of the documents a project folder holds. Those of an older project move aside when a
// new one replaces it, even the ones creation does not write, so that none of them carries over.
std::vector<std::string> projectDocumentNames(const std::string& folder);

// Asks before a new project replaces the files of a folder (saying so when it is the open
// project's, and that other files stay when it holds none of a project's), or a movie replaces
// a file; true for Yes.
bool confirmReplaceProject(wxWindow* parent, const wxString& folder);
bool confirmReplaceMovie(wxWindow* parent, const wxString& file);
