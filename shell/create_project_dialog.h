#pragma once

#include <wx/button.h>
#include <wx/stattext.h>

#include "shell/window_fit.h"

class MainWindow;

// Asks for a new project's folder and the sprite it is made from. Ends with 1 for Ok and 0 for
// Cancel; the two button labels hold the chosen folder and image afterwards.
class shadevoxCreateProjDialog : public FittedDialog {
public:
    shadevoxCreateProjDialog(wxWindow* parent, const wxString& title = "Create Project",
                             const wxSize& size = wxSize(565, 201));

    wxStaticText* folderLabel = nullptr;
    wxButton* folderButton = nullptr;
    wxStaticText* imageLabel = nullptr;
    wxButton* imageButton = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;
    MainWindow* owner = nullptr;
    bool imageChosen = false;
    bool folderChosen = false;
    // The folder whose replacement the artist confirmed during this showing; cleared before
    // each showing.
    wxString confirmedFolder;

    // The chosen folder and image (the button labels).
    wxString folderPath() const { return folderButton->GetLabel(); }
    wxString imagePath() const { return imageButton->GetLabel(); }

    void onChooseFolder(wxCommandEvent& event);
    void onChooseImage(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

private:
    void growToLabels();
};

// A project folder always ends in ".NormProj"; the ending is added when missing.
wxString withProjectExtension(const wxString& folder);
