/*
 * Builds and runs the dialog that picks a new project's folder and the PNG it is made from. Each
 * chooser handler stores its result as its button's label and sets its chosen flag. Ok is enabled
 * only once both flags are set. growToLabels then widens the buttons and refits the dialog.
 * Replacing a folder that already holds files is confirmed once per name: confirmedFolder records
 * the name that was accepted, and onOk asks again only for a different folder, or one that has
 * filled since.
 */
#include "shell/create_project_dialog.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "normalmap/file_swap.h"
#include "shell/project_messages.h"
#include "shell/shell_port.h"
#include "shell/window_fit.h"

namespace {

// The ending that withProjectExtension appends; the folder chooser filters on the same ending.
const char* const kProjectExtension = ".NormProj";
constexpr int kPathButtonWidth = 500;

// Builds one labelled row: a static text and a path button at least kPathButtonWidth pixels wide.
// Both controls go back through the reference parameters, so the dialog keeps them as its members.
wxBoxSizer* buttonRow(wxWindow* parent, const wxString& label, wxStaticText*& text,
                      wxButton*& button) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    text = new wxStaticText(parent, wxID_ANY, label);
    button = new wxButton(parent, wxID_ANY, "...");
    button->SetMinSize(wxSize(kPathButtonWidth, -1));
    row->Add(text, 0, wxALL, 5);
    row->Add(button, 0, wxALL, 5);
    return row;
}

// A folder creation would replace files in; an empty one loses nothing, and the program's own
// folders left by an earlier creation are not the artist's.
bool holdsFiles(const wxString& folder) {
    // Errors go into error instead of throwing. A path that cannot be read counts as no directory,
    // and a failing iterator ends the loop, so the folder counts as empty.
    std::error_code error;
    // Converted from UTF-8 so that names with non-ASCII characters keep them.
    const std::filesystem::path path = std::filesystem::u8path(folder.utf8_string());
    if (!std::filesystem::is_directory(path, error)) return false;
    // The first entry that is not a swap folder decides. A folder holding only swap folders
    // returns false.
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(path, error))
        if (!NMapTools::isSwapFolder(entry.path().u8string())) return true;
    return false;
}

}  // namespace

// Example: "C:/Art/Hero" becomes "C:/Art/Hero.NormProj", while "C:/Art/Hero.NormProj" comes back
// unchanged.
wxString withProjectExtension(const wxString& folder) {
    return folder.EndsWith(kProjectExtension) ? folder : folder + kProjectExtension;
}

shadevoxCreateProjDialog::shadevoxCreateProjDialog(wxWindow* parent, const wxString& title,
                                                   const wxSize& size)
    : FittedDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxCAPTION) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(buttonRow(this, "Folder:", folderLabel, folderButton), 1, wxEXPAND | wxALL, 5);
    column->Add(buttonRow(this, "Image:", imageLabel, imageButton), 1, wxEXPAND | wxALL, 5);

    auto* actions = new wxBoxSizer(wxHORIZONTAL);
    okButton = new wxButton(this, wxID_ANY, "Ok");
    // The standard id: the toolkit maps Escape to this button.
    cancelButton = new wxButton(this, wxID_CANCEL, "Cancel");
    // A stretching spacer pushes Ok and Cancel to the right edge.
    actions->Add(0, 0, 1, wxEXPAND | wxALL, 5);
    actions->Add(okButton, 0, wxALL, 5);
    actions->Add(cancelButton, 0, wxALL, 5);
    column->Add(actions, 1, wxEXPAND | wxALL, 5);

    folderButton->Bind(wxEVT_BUTTON, &shadevoxCreateProjDialog::onChooseFolder, this);
    imageButton->Bind(wxEVT_BUTTON, &shadevoxCreateProjDialog::onChooseImage, this);
    okButton->Bind(wxEVT_BUTTON, &shadevoxCreateProjDialog::onOk, this);
    cancelButton->Bind(wxEVT_BUTTON, &shadevoxCreateProjDialog::onCancel, this);

    SetSizer(column);
    // Kept so growToLabels can work out the fitted size from the same starting size.
    minimumSize = size;
    keepDialogFitted(*this, minimumSize);
    Layout();
    Centre(wxBOTH);
    // Removes the minimum and maximum hints, so the dialog can be resized after its first fit.
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    imageChosen = false;
    folderChosen = false;
    // Ok stays disabled until both a folder and an image have been chosen.
    okButton->Disable();
}

void shadevoxCreateProjDialog::onChooseFolder(wxCommandEvent&) {
    wxString path =
        shellPort().chooseFile(this, "Create New Normal Map Project Folder",
                               "Shadevox Normal Map Project Dir (*.NormProj)|*.NormProj",
                               wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (path.empty()) return;
    // The file dialog questioned the name it returned; one the program completed is asked here.
    const wxString folder = withProjectExtension(path);
    // Only a name the program extended is asked about here. Choosing "Hero" yields
    // "Hero.NormProj", which the save dialog never saw, so if that folder holds files the artist
    // is asked.
    const bool asked = folder != path && holdsFiles(folder);
    if (asked && !confirmReplaceProject(this, folder)) return;
    // The name counts as confirmed when the save dialog returned it unchanged (its overwrite
    // prompt covered it) or when the artist just agreed. Otherwise it is cleared, so onOk checks
    // it again.
    confirmedFolder = folder == path || asked ? folder : wxString();
    folderButton->SetLabel(folder);
    folderChosen = true;
    okButton->Enable(imageChosen);
    growToLabels();
}

void shadevoxCreateProjDialog::onChooseImage(wxCommandEvent&) {
    wxString path = shellPort().chooseFile(this, _("Open PNG file"), "PNG files (*.png)|*.png",
                                           wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (path.empty()) return;
    imageButton->SetLabel(path);
    imageChosen = true;
    okButton->Enable(folderChosen);
    growToLabels();
}

void shadevoxCreateProjDialog::onOk(wxCommandEvent&) {
    // The folder may be remembered from an earlier showing, or have filled since it was chosen.
    const wxString folder = withProjectExtension(folderPath());
    // Asks only when the folder differs from the one confirmed during this showing and holds
    // something besides swap folders. Declining leaves the dialog open.
    if (folder != confirmedFolder && holdsFiles(folder)) {
        if (!confirmReplaceProject(this, folder)) return;
        confirmedFolder = folder;
    }
    // A result of 1 tells the caller to create the project from the two button labels.
    EndModal(1);
}

void shadevoxCreateProjDialog::onCancel(wxCommandEvent&) {
    EndModal(0);
}

void shadevoxCreateProjDialog::growToLabels() {
    // The labels are the results: the buttons and the dialog widen to show them whole, over the
    // parent still.
    for (wxButton* button : {folderButton, imageButton})
        button->SetMinSize(wxSize(std::max(kPathButtonWidth, button->GetBestSize().x), -1));
    const wxSize size = fittedDialogSize(*this, minimumSize);
    // Resizes and recentres only when the size changes, so the dialog does not move when the new
    // label already fits.
    if (size != GetSize()) {
        SetSize(size);
        if (GetParent()) CentreOnParent(wxBOTH);
    }
    Layout();
}
