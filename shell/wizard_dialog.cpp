/*
 * Builds a captioned welcome dialog of three stacked buttons and routes each choice to the owning
 * MainWindow. Create and Open end the modal loop with 1 only when the owner reports success;
 * otherwise the dialog stays up. Exit only forwards to the owner. owner has to be set before any
 * button is pressed, because every handler dereferences it.
 */
#include "shell/wizard_dialog.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>

#include "shell/main_window.h"
#include "shell/project_messages.h"
#include "shell/shell_port.h"

shadeVoxWizardDialog::shadeVoxWizardDialog(wxWindow* parent, const wxString& title,
                                           const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxCAPTION) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Each row pairs a label with a pointer-to-member handler, so the loop below creates, binds
    // and lays out every button the same way.
    const struct {
        const char* label;
        void (shadeVoxWizardDialog::*handler)(wxCommandEvent&);
    } kButtons[] = {{"Create Project", &shadeVoxWizardDialog::onCreateProject},
                    {"Open Project", &shadeVoxWizardDialog::onOpenProject},
                    {"Exit", &shadeVoxWizardDialog::onExitProgram}};
    for (const auto& entry : kButtons) {
        auto* button = new wxButton(this, wxID_ANY, entry.label);
        button->Bind(wxEVT_BUTTON, entry.handler, this);
        sizer->Add(button, 0, wxALL, 5);
    }
    SetSizer(sizer);
    Layout();
    CentreOnParent(wxBOTH);
}

void shadeVoxWizardDialog::onCreateProject(wxCommandEvent&) {
    std::string folder, image;
    // A cancelled request returns quietly, and a failed creation leaves the wizard open for
    // another try.
    if (!owner->askForNewProject(folder, image)) return;
    if (owner->createProjectFromImage(folder, image)) EndModal(1);
}

void shadeVoxWizardDialog::onOpenProject(wxCommandEvent&) {
    const wxString path = shellPort().chooseFolder(this, "Open Normal Map Project Folder",
                                                   wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    // An empty path is taken as no choice. A folder that does not load as a project shows the
    // invalid-project message and keeps the dialog open.
    if (path.empty()) return;
    if (owner->loadProject(path.utf8_string()))
        EndModal(1);
    else
        showProjectMessage(ProjectMessage::InvalidProject);
}

void shadeVoxWizardDialog::onExitProgram(wxCommandEvent&) {
    owner->onExit();
}
