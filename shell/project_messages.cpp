#include "shell/project_messages.h"

#include <wx/defs.h>

#include "shell/shell_port.h"

const ProjectMessageText& projectMessageText(ProjectMessage message) {
    static const ProjectMessageText kTexts[] = {
        {"Invalid Project", "Selected folder does not contain the required files.",
         wxOK | wxICON_ERROR},
        {"Save Changes", "                Changes were made to this Project. Save?", wxYES_NO},
        {"Invalid Image", "The selected image could not be loaded.", wxOK | wxICON_ERROR},
        {"Image Too Large", "Sprites may be at most 8192 pixels on a side.", wxOK | wxICON_ERROR},
        {"Create Failed", "The project could not be written to the chosen folder.",
         wxOK | wxICON_ERROR},
        {"Create Failed", "The new project could not be opened.", wxOK | wxICON_ERROR},
        {"Save Failed", "The project's data files could not be written.", wxOK | wxICON_ERROR},
        {"Save Failed", "The project's data files could not be written. Quit without saving?",
         wxYES_NO | wxICON_ERROR},
        {"Export Incomplete", "These files could not be exported:", wxOK | wxICON_ERROR},
    };
    return kTexts[static_cast<int>(message)];
}

int showProjectMessage(ProjectMessage message, wxWindow* parent, const wxString& detail) {
    const ProjectMessageText& entry = projectMessageText(message);
    wxString text = wxString::FromUTF8(entry.text);
    if (!detail.empty()) text += "\n" + detail;
    return showMessageBox(wxString::FromUTF8(entry.caption), text, entry.style, parent);
}
