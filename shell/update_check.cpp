#include "shell/update_check.h"

#include <wx/modalhook.h>
#include <wx/window.h>

#include <vector>

#include "platform/update/update_check.h"
#include "shell/app_info.h"
#include "shell/settings.h"
#include "shell/shell_port.h"

namespace {

const char* const kCaption = "Check for Updates";

wxWindow* reportWindow = nullptr;
// Reports that arrived while a dialog was open; a box beside it could end up behind it.
std::vector<platform::UpdateReport> heldReports;
// Whether the port will tell when its last dialog returns.
bool portWatched = false;

// Counts the toolkit's modal dialogs, the shell's own (create, export, wizard) included.
class ModalDialogCounter : public wxModalDialogHook {
public:
    int open() const { return open_; }

protected:
    int Enter(wxDialog*) override {
        ++open_;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override;

private:
    int open_ = 0;
};

ModalDialogCounter& modalDialogs() {
    // Never destroyed: the toolkit keeps the registered hook until it shuts down.
    static ModalDialogCounter* counter = [] {
        auto* created = new ModalDialogCounter;
        created->Register();
        return created;
    }();
    return *counter;
}

// Port dialogs are counted apart: a test's scripted port shows none through the toolkit.
bool dialogOpen() {
    return modalDialogs().open() > 0 || shellPort().openDialogs() > 0;
}

void showOrHold(const platform::UpdateReport& report);

void showHeldReports() {
    std::vector<platform::UpdateReport> held;
    held.swap(heldReports);
    for (const platform::UpdateReport& report : held) showOrHold(report);
}

void dialogClosed() {
    // Queued, so the code that opened the dialog finishes before the report's box opens.
    if (reportWindow && !heldReports.empty() && !dialogOpen())
        reportWindow->CallAfter([] { showHeldReports(); });
}

void ModalDialogCounter::Exit(wxDialog*) {
    if (open_ > 0) --open_;
    dialogClosed();
}

void showOrHold(const platform::UpdateReport& report) {
    if (!reportWindow) return;
    if (!dialogOpen()) {
        presentUpdateReport(report, reportWindow);
        return;
    }
    heldReports.push_back(report);
    if (portWatched || shellPort().openDialogs() == 0) return;
    portWatched = true;
    shellPort().whenNoDialogOpen([] {
        portWatched = false;
        dialogClosed();
    });
}

}  // namespace

void checkForUpdates(bool withUI) {
    platform::setUpdateAppDetails(companyName, productName, appVersion);
    platform::setUpdateFeedAddress(updateFeedAddress().utf8_string());
    if (withUI)
        platform::checkUpdateWithUi();
    else
        platform::checkUpdateWithoutUi();
}

void setUpdateReportWindow(wxWindow* window) {
    reportWindow = window;
    heldReports.clear();
    portWatched = false;
    modalDialogs();
    if (!window) {
        platform::setUpdateReportHandler(nullptr, nullptr);
        return;
    }
    platform::setUpdateReportHandler(window, showOrHold);
}

void presentUpdateReport(const platform::UpdateReport& report, wxWindow* parent) {
    using Outcome = platform::UpdateReport::Outcome;
    wxString product = wxString::FromUTF8(report.productName);
    wxString current = wxString::FromUTF8(report.currentVersion);
    PortMessage message;
    message.parent = parent;
    message.caption = kCaption;
    switch (report.outcome) {
        case Outcome::Newer: {
            message.text = wxString::Format("%s %s is available; this is version %s.", product,
                                            wxString::FromUTF8(report.newestVersion), current);
            // Only a web page is ever opened; any other address is not offered.
            if (!platform::isWebAddress(report.pageAddress)) {
                message.style = wxOK | wxICON_INFORMATION;
                shellPort().showMessage(message);
                return;
            }
            message.text += "\n\nOpen its download page in the browser?";
            message.style = wxYES_NO | wxICON_INFORMATION;
            message.yesLabel = "Open Page";
            message.noLabel = "Close";
            if (shellPort().showMessage(message) == wxID_YES)
                shellPort().openBrowser(wxString::FromUTF8(report.pageAddress));
            return;
        }
        case Outcome::Current:
            message.text = wxString::Format("%s %s is the newest version.", product, current);
            message.style = wxOK | wxICON_INFORMATION;
            break;
        case Outcome::Unreadable:
            message.text = "The update feed could not be read.";
            message.style = wxOK | wxICON_WARNING;
            break;
    }
    shellPort().showMessage(message);
}
