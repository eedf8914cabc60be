/*
 * Provides the real toolkit port and the dialog counting that every port shares. Each public
 * dialog call holds an OpenDialog guard around the virtual run call, so openDialogs_ stays raised
 * while the dialog is up. When the outermost guard ends, the actions queued by whenNoDialogOpen
 * run. shellPort returns the installed port if there is one, otherwise the toolkit port, and
 * showMessageBox builds a PortMessage for it.
 */
#include "shell/shell_port.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <cstdlib>

namespace {

class ToolkitPort : public ShellPort {
public:
    bool openBrowser(const wxString& url) override { return wxLaunchDefaultBrowser(url); }

    void exitProcess(int code) override { std::exit(code); }

protected:
    int runMessage(const PortMessage& message) override {
        wxMessageDialog dialog(message.parent, message.text, message.caption, message.style);
        // Labels are replaced only when at least one is given; the missing one falls back to the
        // stock caption.
        if (!message.yesLabel.empty() || !message.noLabel.empty())
            dialog.SetYesNoLabels(message.yesLabel.empty() ? wxString(_("&Yes")) : message.yesLabel,
                                  message.noLabel.empty() ? wxString(_("&No")) : message.noLabel);
        return dialog.ShowModal();
    }

    wxString runFileDialog(wxWindow* parent, const wxString& message, const wxString& wildcard,
                           long style) override {
        wxFileDialog dialog(parent, message, wxEmptyString, wxEmptyString, wildcard, style);
        // A cancelled dialog yields an empty string, which callers take as "nothing chosen".
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    }

    wxString runFolderDialog(wxWindow* parent, const wxString& message, long style) override {
        wxDirDialog dialog(parent, message, wxEmptyString, style);
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    }

    // The toolkit's own dialog, run modally: the native box on GTK is modeless and cannot be
    // parented, and wxGenericAboutBox also shows it modeless there.
    void runAbout(wxWindow* parent, const wxAboutDialogInfo& info) override {
        wxGenericAboutDialog dialog(info, parent);
        dialog.ShowModal();
    }
};

ShellPort* installedPort = nullptr;

}  // namespace

// Counts one dialog from its start to its return, also when it throws.
class ShellPort::OpenDialog {
public:
    explicit OpenDialog(ShellPort& port) : port_(port) { ++port_.openDialogs_; }
    ~OpenDialog() {
        // Only the last dialog to return runs the queue. For example, a box opened from inside
        // another raises the count to 2, and the inner box's return leaves 1 and runs nothing.
        if (--port_.openDialogs_ > 0) return;
        std::vector<std::function<void()>> actions;
        // The queue is swapped out before it runs, so an action that opens a dialog or queues
        // another action adds to the emptied member, not to the vector being iterated.
        actions.swap(port_.afterDialogs_);
        for (const std::function<void()>& action : actions) action();
    }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

private:
    ShellPort& port_;
};

// The guard's destructor runs after runMessage returns or throws, so the count is lowered either
// way.
int ShellPort::showMessage(const PortMessage& message) {
    OpenDialog open(*this);
    return runMessage(message);
}

wxString ShellPort::chooseFile(wxWindow* parent, const wxString& message, const wxString& wildcard,
                               long style) {
    OpenDialog open(*this);
    return runFileDialog(parent, message, wildcard, style);
}

wxString ShellPort::chooseFolder(wxWindow* parent, const wxString& message, long style) {
    OpenDialog open(*this);
    return runFolderDialog(parent, message, style);
}

void ShellPort::showAbout(wxWindow* parent, const wxAboutDialogInfo& info) {
    OpenDialog open(*this);
    runAbout(parent, info);
}

void ShellPort::whenNoDialogOpen(std::function<void()> action) {
    // With no dialog open, the action runs now, inside the caller.
    if (openDialogs_ == 0)
        action();
    else
        afterDialogs_.push_back(std::move(action));
}

ShellPort& shellPort() {
    // Never destroyed: exit handlers may still show or end through it.
    static ShellPort* toolkitPort = new ToolkitPort;
    // An installed port takes precedence over the toolkit port.
    return installedPort ? *installedPort : *toolkitPort;
}

void setShellPort(ShellPort* port) {
    // The port is not owned, so a caller must reset it before destroying the port.
    installedPort = port;
}

int showMessageBox(const wxString& caption, const wxString& text, long style, wxWindow* parent) {
    PortMessage message;
    message.parent = parent;
    message.caption = caption;
    message.text = text;
    message.style = style;
    return shellPort().showMessage(message);
}
