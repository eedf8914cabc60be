#include "shell/shell_port.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <cstdlib>

namespace {

class ToolkitPort : public ShellPort {
public:
    int showMessage(const PortMessage& message) override {
        wxMessageDialog dialog(message.parent, message.text, message.caption, message.style);
        if (!message.yesLabel.empty() || !message.noLabel.empty())
            dialog.SetYesNoLabels(message.yesLabel.empty() ? wxString(_("&Yes")) : message.yesLabel,
                                  message.noLabel.empty() ? wxString(_("&No")) : message.noLabel);
        return dialog.ShowModal();
    }

    wxString chooseFile(wxWindow* parent, const wxString& message, const wxString& wildcard,
                        long style) override {
        wxFileDialog dialog(parent, message, wxEmptyString, wxEmptyString, wildcard, style);
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    }

    wxString chooseFolder(wxWindow* parent, const wxString& message, long style) override {
        wxDirDialog dialog(parent, message, wxEmptyString, style);
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    }

    void showAbout(const wxAboutDialogInfo& info) override { wxAboutBox(info); }

    bool openBrowser(const wxString& url) override { return wxLaunchDefaultBrowser(url); }

    void exitProcess(int code) override { std::exit(code); }
};

ShellPort* installedPort = nullptr;

}  // namespace

ShellPort& shellPort() {
    // Never destroyed: exit handlers may still show or end through it.
    static ShellPort* toolkitPort = new ToolkitPort;
    return installedPort ? *installedPort : *toolkitPort;
}

void setShellPort(ShellPort* port) {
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
