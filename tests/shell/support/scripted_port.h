#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "shell/shell_port.h"

// A port for tests: answers from queues and logs everything shown. It installs itself on
// construction and restores the real port when destroyed.
class ScriptedPort : public ShellPort {
public:
    enum class Kind { Message, File, Folder, About, Browser, Exit };

    struct Shown {
        Kind kind = Kind::Message;
        wxString caption;  // message caption; dialog message; About name; browser address
        wxString text;     // message text; file wildcard; About version
        long style = 0;
        wxWindow* parent = nullptr;
        wxString yesLabel;
        wxString noLabel;
        int exitCode = 0;
        wxAboutDialogInfo about;
    };

    ScriptedPort();
    ~ScriptedPort() override;

    // Answers for message boxes in order; with none queued an OK box answers wxID_OK, a Yes/No
    // box wxID_NO and a box with Cancel wxID_CANCEL.
    std::deque<int> answers;
    // Paths for file and folder dialogs in order; an empty one, or none queued, cancels.
    std::deque<wxString> paths;
    // What browser launches report.
    bool browserResult = true;
    // Runs once inside the next dialog, while it counts as open (cleared before it runs).
    std::function<void()> whileOpen;

    std::vector<Shown> shown;

    // The entries of one kind, in order.
    std::vector<Shown> of(Kind kind) const;

    bool openBrowser(const wxString& url) override;
    void exitProcess(int code) override;

protected:
    int runMessage(const PortMessage& message) override;
    wxString runFileDialog(wxWindow* parent, const wxString& message, const wxString& wildcard,
                           long style) override;
    wxString runFolderDialog(wxWindow* parent, const wxString& message, long style) override;
    void runAbout(wxWindow* parent, const wxAboutDialogInfo& info) override;

private:
    wxString nextPath();
    void runWhileOpen();
};
