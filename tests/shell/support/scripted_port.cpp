#include "support/scripted_port.h"

#include <wx/defs.h>

ScriptedPort::ScriptedPort() {
    setShellPort(this);
}

ScriptedPort::~ScriptedPort() {
    setShellPort(nullptr);
}

std::vector<ScriptedPort::Shown> ScriptedPort::of(Kind kind) const {
    std::vector<Shown> result;
    for (const Shown& entry : shown)
        if (entry.kind == kind) result.push_back(entry);
    return result;
}

int ScriptedPort::showMessage(const PortMessage& message) {
    Shown entry{Kind::Message, message.caption, message.text, message.style, message.parent};
    entry.yesLabel = message.yesLabel;
    entry.noLabel = message.noLabel;
    shown.push_back(entry);
    if (!answers.empty()) {
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    if (message.style & wxCANCEL) return wxID_CANCEL;
    if (message.style & wxYES_NO) return wxID_NO;
    return wxID_OK;
}

wxString ScriptedPort::nextPath() {
    if (paths.empty()) return wxString();
    wxString path = paths.front();
    paths.pop_front();
    return path;
}

wxString ScriptedPort::chooseFile(wxWindow* parent, const wxString& message,
                                  const wxString& wildcard, long style) {
    shown.push_back(Shown{Kind::File, message, wildcard, style, parent});
    return nextPath();
}

wxString ScriptedPort::chooseFolder(wxWindow* parent, const wxString& message, long style) {
    shown.push_back(Shown{Kind::Folder, message, wxString(), style, parent});
    return nextPath();
}

void ScriptedPort::showAbout(const wxAboutDialogInfo& info) {
    Shown entry{Kind::About, info.GetName(), info.GetVersion()};
    entry.about = info;
    shown.push_back(entry);
}

bool ScriptedPort::openBrowser(const wxString& url) {
    shown.push_back(Shown{Kind::Browser, url});
    return browserResult;
}

void ScriptedPort::exitProcess(int code) {
    Shown entry{Kind::Exit};
    entry.exitCode = code;
    shown.push_back(entry);
}
