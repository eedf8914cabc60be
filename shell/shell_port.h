#pragma once

#include <wx/aboutdlg.h>
#include <wx/string.h>

class wxWindow;

// One modal message box. The style takes the toolkit's flags (wxOK, wxYES_NO, wxCANCEL,
// wxICON_...); custom labels replace the stock Yes/No captions when given.
struct PortMessage {
    wxWindow* parent = nullptr;
    wxString caption;
    wxString text;
    long style = wxOK;
    wxString yesLabel;
    wxString noLabel;
};

// Everything the shell shows or starts outside its own windows goes through one replaceable port,
// so tests can answer the boxes and file dialogs and see what was shown.
class ShellPort {
public:
    virtual ~ShellPort() = default;

    // Returns wxID_YES, wxID_NO, wxID_OK or wxID_CANCEL.
    virtual int showMessage(const PortMessage& message) = 0;
    // A file dialog (wxFD_OPEN/wxFD_SAVE style flags) with empty default folder and file name;
    // returns the chosen path, or an empty string when cancelled.
    virtual wxString chooseFile(wxWindow* parent, const wxString& message, const wxString& wildcard,
                                long style) = 0;
    // A folder dialog with an empty default path; the chosen path, or empty when cancelled.
    virtual wxString chooseFolder(wxWindow* parent, const wxString& message, long style) = 0;
    virtual void showAbout(const wxAboutDialogInfo& info) = 0;
    // Opens an address in the default browser; false when it could not be started.
    virtual bool openBrowser(const wxString& url) = 0;
    // The real port ends the process and never returns; a scripted one records the code and
    // returns, so a caller must return straight after this call.
    virtual void exitProcess(int code) = 0;
};

// The port in use: the real toolkit calls unless a test installed its own.
ShellPort& shellPort();
// Installs a port (not owned); nullptr restores the real one.
void setShellPort(ShellPort* port);

// Shorthand for a box with the stock labels.
int showMessageBox(const wxString& caption, const wxString& text, long style,
                   wxWindow* parent = nullptr);
