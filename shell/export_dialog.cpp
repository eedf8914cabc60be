/*
 * Builds the export options dialog: four map checkboxes, all checked at the start, with Cancel and
 * Export buttons. Export will not end the dialog while no box is checked. It then asks for an
 * existing folder and ends with 1, leaving that folder in exportFolder. Cancel ends with 0 and an
 * empty folder.
 */
#include "shell/export_dialog.h"

#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "shell/shell_port.h"
#include "shell/window_fit.h"

ShadevoxExportDialog::ShadevoxExportDialog(wxWindow* parent, const wxString& title,
                                           const wxSize& size)
    : FittedDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxCAPTION | wxCLOSE_BOX) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    titleLabel = new wxStaticText(this, wxID_ANY, "Export Options");
    titleLabel->SetFont(wxFont(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_DEFAULT,
                               wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxEmptyString));
    column->Add(titleLabel, 0, wxALL, 5);

    // Pointers to the member pointers let one loop create the four boxes in order, each with its
    // label.
    wxCheckBox** checks[] = {&normalCheck, &ambientCheck, &depthCheck, &specularCheck};
    const char* labels[] = {"Normal Map", "Ambient Map", "Depth Map", "Specular Map"};
    for (int i = 0; i < 4; ++i) {
        *checks[i] = new wxCheckBox(this, wxID_ANY, labels[i]);
        (*checks[i])->SetValue(true);
        column->Add(*checks[i], 0, wxALL, 5);
    }

    auto* actions = new wxBoxSizer(wxHORIZONTAL);
    // The standard id: the toolkit maps Escape to this button.
    cancelButton = new wxButton(this, wxID_CANCEL, "Cancel");
    exportButton = new wxButton(this, wxID_ANY, "Export...");
    actions->Add(cancelButton, 0, wxALL, 5);
    actions->Add(exportButton, 0, wxALL, 5);
    column->Add(actions, 1, wxEXPAND | wxALL, 5);

    cancelButton->Bind(wxEVT_BUTTON, &ShadevoxExportDialog::onCancel, this);
    exportButton->Bind(wxEVT_BUTTON, &ShadevoxExportDialog::onExport, this);

    SetSizer(column);
    minimumSize = size;
    keepDialogFitted(*this, minimumSize);
    Layout();
    Centre(wxBOTH);
    SetSizeHints(wxDefaultSize, wxDefaultSize);
}

void ShadevoxExportDialog::onCancel(wxCommandEvent&) {
    // Cleared so that Cancel never leaves a folder from an earlier showing.
    exportFolder.clear();
    EndModal(0);
}

void ShadevoxExportDialog::onExport(wxCommandEvent&) {
    // Cleared first: an empty selection or a dismissed folder chooser leaves it empty and the
    // dialog open.
    exportFolder.clear();
    bool any = normalCheck->GetValue() || ambientCheck->GetValue() || depthCheck->GetValue() ||
               specularCheck->GetValue();
    if (!any) {
        showMessageBox("Invalid Options", "Non of the export options are checked.",
                       wxOK | wxICON_ERROR);
        return;
    }
    wxString folder = shellPort().chooseFolder(this, "Choose Folder to Export to...",
                                               wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    // Dismissing the chooser keeps the dialog open for another try.
    if (folder.empty()) return;
    exportFolder = folder.utf8_string();
    EndModal(1);
}
