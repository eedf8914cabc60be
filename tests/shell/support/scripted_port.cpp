/*
 * A port for tests that logs every message box, file or folder dialog, About box, browser launch
 * and exit request as a Shown entry, and answers from the answers and paths queues. Construction
 * installs it with setShellPort and destruction passes nullptr. Each dialog logs its entry, then
 * runs whileOpen if one is set, then answers, so a test can act while the dialog counts as open.
 */
#include "support/scripted_port.h"

#include <wx/defs.h>

namespace {

// Fields the caller does not give keep their defaults in the entry.
ScriptedPort::Shown entry(ScriptedPort::Kind kind, const wxString& caption,
                          const wxString& text = wxString(), long style = 0,
                          wxWindow* parent = nullptr) {
    ScriptedPort::Shown shown;
    shown.kind = kind;
    shown.caption = caption;
    shown.text = text;
    shown.style = style;
    shown.parent = parent;
    return shown;
}

}  // namespace

ScriptedPort::ScriptedPort() {
    setShellPort(this);
}

ScriptedPort::~ScriptedPort() {
    setShellPort(nullptr);
}

// Returns copies, so a test can inspect the entries while the log keeps growing.
std::vector<ScriptedPort::Shown> ScriptedPort::of(Kind kind) const {
    std::vector<Shown> result;
    for (const Shown& entry : shown)
        if (entry.kind == kind) result.push_back(entry);
    return result;
}

void ScriptedPort::runWhileOpen() {
    if (!whileOpen) return;
    // Moved out and cleared before it runs, so a dialog opened from inside it does not run it
    // again.
    std::function<void()> run = std::move(whileOpen);
    whileOpen = nullptr;
    run();
}

int ScriptedPort::runMessage(const PortMessage& message) {
    Shown box = entry(Kind::Message, message.caption, message.text, message.style, message.parent);
    box.yesLabel = message.yesLabel;
    box.noLabel = message.noLabel;
    shown.push_back(box);
    runWhileOpen();
    // A queued answer is used whatever the box's buttons.
    if (!answers.empty()) {
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Cancel is checked before Yes/No, so a Yes/No/Cancel box answers wxID_CANCEL.
    if (message.style & wxCANCEL) return wxID_CANCEL;
    if (message.style & wxYES_NO) return wxID_NO;
    return wxID_OK;
}

wxString ScriptedPort::nextPath() {
    // An empty path is what the caller sees as a cancelled dialog.
    if (paths.empty()) return wxString();
    wxString path = paths.front();
    paths.pop_front();
    return path;
}

wxString ScriptedPort::runFileDialog(wxWindow* parent, const wxString& message,
                                     const wxString& wildcard, long style) {
    shown.push_back(entry(Kind::File, message, wildcard, style, parent));
    runWhileOpen();
    return nextPath();
}

wxString ScriptedPort::runFolderDialog(wxWindow* parent, const wxString& message, long style) {
    shown.push_back(entry(Kind::Folder, message, wxString(), style, parent));
    runWhileOpen();
    return nextPath();
}

void ScriptedPort::runAbout(wxWindow* parent, const wxAboutDialogInfo& info) {
    Shown about = entry(Kind::About, info.GetName(), info.GetVersion(), 0, parent);
    about.about = info;
    shown.push_back(about);
    runWhileOpen();
}

bool ScriptedPort::openBrowser(const wxString& url) {
    // A browser launch does not run whileOpen; it only logs the address and reports browserResult.
    shown.push_back(entry(Kind::Browser, url));
    return browserResult;
}

// Only logs the code: the test process keeps running, so a test can check that an exit was asked
// for.
void ScriptedPort::exitProcess(int code) {
    Shown exit = entry(Kind::Exit, wxString());
    exit.exitCode = code;
    shown.push_back(exit);
}
