#pragma once

#include <wx/dialog.h>
#include <wx/gdicmn.h>

class wxTopLevelWindow;

// Gives a top-level window that was never realised its size in the toolkit's widget, so that its
// first show lays the contents out at that size (wxGTK realises a window that was never
// allocated at 2 x 1 while it waits for the window manager's frame sizes, and the menu bar and
// sizers are then squeezed into it). Does nothing on later shows and on other toolkits.
void prepareFirstShow(wxTopLevelWindow& window);

// The dialog's size: at least minimum and what its sizer needs, within the client area of the
// screen it is on.
wxSize fittedDialogSize(const wxDialog& dialog, const wxSize& minimum);

// Sizes the dialog to fittedDialogSize now and again whenever its client area turns out smaller
// than its contents (the window manager's frame becomes known only after the first show); a
// dialog that grew is centred on its parent again.
void keepDialogFitted(wxDialog& dialog, const wxSize& minimum);

// A dialog that is fitted to its contents, never below minimumSize, and centred on its parent
// each time it is shown modally.
class FittedDialog : public wxDialog {
public:
    using wxDialog::wxDialog;

    int ShowModal() override;

    // The smallest size, the one it was made with.
    wxSize minimumSize;
};
