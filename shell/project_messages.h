#pragma once

#include <wx/string.h>

class wxWindow;

// The message boxes of the project commands.
enum class ProjectMessage {
    InvalidProject,
    SaveChanges,
    InvalidImage,
    ImageTooLarge,
    CreateFailed,
    CreatedProjectUnreadable,
    SaveFailed,
    QuitWithoutSaving,
    ExportIncomplete,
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
