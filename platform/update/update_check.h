#pragma once

#include <atomic>
#include <functional>
#include <string>

class wxEvtHandler;

namespace platform {

// What one check found; the silent check reports only Newer.
struct UpdateReport {
    enum class Outcome { Newer, Current, Unreadable };
    Outcome outcome = Outcome::Unreadable;
    bool withUi = false;
    std::string productName;
    std::string currentVersion;
    std::string newestVersion;  // Newer and Current
    std::string pageAddress;    // the newest item's <link>, as the feed gives it
};

using UpdateReportHandler = std::function<void(const UpdateReport&)>;

// The four calls the shell makes before and for each check.
void setUpdateAppDetails(const std::string& company, const std::string& product,
                         const std::string& version);
void setUpdateFeedAddress(const std::string& address);
void checkUpdateWithUi();
void checkUpdateWithoutUi();

// Reports are queued on the target with CallAfter and handed to the handler on its thread.
// A null target drops them.
void setUpdateReportHandler(wxEvtHandler* target, UpdateReportHandler handler);
// Aborts a running transfer and joins the worker (the exit path); nothing is reported after it.
void stopUpdateCheck();
// True while a check's worker runs.
bool updateCheckRunning();
// For tests: called on the worker once it has read whether to speak, before it decides on the
// report; a check requested from the hook's own thread would never return.
void setUpdateCheckTestHook(void (*hook)());

// Dot-separated numbers, a missing part counting as 0: negative, 0 or positive like strcmp.
int compareVersions(const std::string& a, const std::string& b);
// True for an http or https address.
bool isWebAddress(const std::string& address);

struct AppcastItem {
    std::string version;
    std::string link;
};
// The RSS 2.0 item with the highest version; false when the text is no appcast or has no
// versioned item.
bool newestAppcastItem(const std::string& xml, AppcastItem& newest);

struct FeedFetch {
    bool ok = false;
    std::string body;
    std::string error;
};
// Downloads the feed (http/https only, at most 3 redirects, connect 5 s, total 15 s, at most
// 1 MiB); setting abort stops the transfer.
FeedFetch fetchFeed(const std::string& address, const std::atomic<bool>& abort);

}  // namespace platform
