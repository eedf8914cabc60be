#pragma once

#include <wx/aboutdlg.h>
#include <wx/string.h>

#include <functional>
#include <vector>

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
// so tests can answer the boxes and file dialogs and see what was shown. The dialog calls are
// counted here for every port, so the shell can hold back what must not open beside them.
class ShellPort {
public:
    virtual ~ShellPort() = default;

    // Returns wxID_YES, wxID_NO, wxID_OK or wxID_CANCEL.
    int showMessage(const PortMessage& message);
    // A file dialog (wxFD_OPEN/wxFD_SAVE style flags) with empty default folder and file name;
    // returns the chosen path, or an empty string when cancelled.
    wxString chooseFile(wxWindow* parent, const wxString& message, const wxString& wildcard,
                        long style);
    // A folder dialog with an empty default path; the chosen path, or empty when cancelled.
    wxString chooseFolder(wxWindow* parent, const wxString& message, long style);
    // A modal About box over the parent.
    void showAbout(wxWindow* parent, const wxAboutDialogInfo& info);
    // Opens an address in the default browser; false when it could not be started.
    virtual bool openBrowser(const wxString& url) = 0;
    // The real port ends the process and never returns; a scripted one records the code and
    // returns, so a caller must return straight after this call.
    virtual void exitProcess(int code) = 0;

    // Dialogs of this port that have not returned yet.
    int openDialogs() const { return openDialogs_; }
    // Runs the action at once when no dialog is open, else right after the last one returns.
    void whenNoDialogOpen(std::function<void()> action);

protected:
    virtual int runMessage(const PortMessage& message) = 0;
    virtual wxString runFileDialog(wxWindow* parent, const wxString& message,
                                   const wxString& wildcard, long style) = 0;
    virtual wxString runFolderDialog(wxWindow* parent, const wxString& message, long style) = 0;
    virtual void runAbout(wxWindow* parent, const wxAboutDialogInfo& info) = 0;

private:
    class OpenDialog;

    int openDialogs_ = 0;
    std::vector<std::function<void()>> afterDialogs_;
};

// The port in use: the real toolkit calls unless a test installed its own.
ShellPort& shellPort();
// Installs a port (not owned); nullptr restores the real one.
void setShellPort(ShellPort* port);

// Shorthand for a box with the stock labels.
int showMessageBox(const wxString& caption, const wxString& text, long style,
                   wxWindow* parent = nullptr);
