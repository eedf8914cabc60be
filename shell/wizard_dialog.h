#pragma once

#include <wx/dialog.h>

class MainWindow;

// A welcome dialog with Create Project, Open Project and Exit; built hidden with the main window.
class shadeVoxWizardDialog : public wxDialog {
public:
    shadeVoxWizardDialog(wxWindow* parent, const wxString& title, const wxSize& size);

    void onCreateProject(wxCommandEvent& event);
    void onOpenProject(wxCommandEvent& event);
    void onExitProgram(wxCommandEvent& event);

    MainWindow* owner = nullptr;
};
