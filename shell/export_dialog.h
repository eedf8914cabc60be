#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <string>

#include "shell/window_fit.h"

// Asks which maps to export and where. Ends with 1 when a folder was chosen, 0 on Cancel; the
// close box ends it with the toolkit's own result.
class ShadevoxExportDialog : public FittedDialog {
public:
    ShadevoxExportDialog(wxWindow* parent, const wxString& title = "Export Data",
                         const wxSize& size = wxSize(277, 212));

    wxStaticText* titleLabel = nullptr;
    wxCheckBox* normalCheck = nullptr;
    wxCheckBox* ambientCheck = nullptr;
    wxCheckBox* depthCheck = nullptr;
    wxCheckBox* specularCheck = nullptr;
    wxButton* cancelButton = nullptr;
    wxButton* exportButton = nullptr;
    std::string exportFolder;

    void onCancel(wxCommandEvent& event);
    void onExport(wxCommandEvent& event);
};
