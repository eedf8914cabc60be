#pragma once

class wxWindow;

namespace platform {
struct UpdateReport;
}

// Gives the update layer the application details and the configured feed address, then starts a
// check; with withUI the result is always shown, without it only a newer version is.
void checkForUpdates(bool withUI);
// The window that receives the reports (queued on it) and parents their boxes; nullptr stops
// reporting. A report that arrives while a modal dialog is open is shown after the last one closes.
void setUpdateReportWindow(wxWindow* window);
// Shows one report through the shell's port.
void presentUpdateReport(const platform::UpdateReport& report, wxWindow* parent);
