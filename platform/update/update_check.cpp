/*
 * Checks an appcast feed for a newer program version on a background thread and reports back
 * through a wx event handler. startCheck starts a worker with copies of the product, version and
 * feed address, taken under the shared mutex. The worker fetches the feed with libcurl, picks the
 * item with the highest version and compares it with the current one. It then passes the report to
 * deliver, which queues the installed handler with CallAfter. A check with a dialog always
 * reports; a silent one reports only a newer version. stopUpdateCheck, also registered with
 * atexit, sets the abort flag that ends the transfer, then joins the worker.
 */
#include "platform/update/update_check.h"

#include <curl/curl.h>
#include <wx/event.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kMaxFeedBytes = 1024 * 1024;
constexpr long kMaxRedirects = 3;
constexpr long kConnectTimeoutSeconds = 5;
constexpr long kTotalTimeoutSeconds = 15;

// When set, this is called inside runCheck's final locked section just before delivery, so tests
// can act at that exact point.
std::atomic<void (*)()> testHook{nullptr};

struct CheckerState {
    std::mutex mutex;
    std::string company;
    std::string product;
    std::string version;
    std::string feed;
    wxEvtHandler* target = nullptr;
    UpdateReportHandler handler;
    // The last started worker; it is joined before being replaced, or when the check is stopped.
    std::thread worker;
    // running covers a worker from its start to its final locked section. withUi forces delivery
    // even when the feed is not newer. abort ends the transfer and suppresses delivery.
    std::atomic<bool> running{false};
    std::atomic<bool> withUi{false};
    std::atomic<bool> abort{false};
};

// Never destroyed: a worker may still run while the process ends, and a joinable thread must not
// be destroyed; the exit handler below stops it first.
CheckerState& state() {
    static CheckerState* instance = new CheckerState;
    return *instance;
}

// Reads each dot-separated part's leading digits, stopping at the first non-digit and capping at
// 10^12 so long numbers cannot overflow: "2.10b" gives [2, 10], and "" gives [0].
std::vector<unsigned long long> versionParts(const std::string& version) {
    std::vector<unsigned long long> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = version.find('.', start);
        std::string part = version.substr(start, end == std::string::npos ? end : end - start);
        unsigned long long value = 0;
        for (char c : part) {
            if (!std::isdigit(static_cast<unsigned char>(c))) break;
            value = std::min<unsigned long long>(value * 10 + (c - '0'), 1000000000000ULL);
        }
        parts.push_back(value);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// UTF-8 text with leading and trailing whitespace removed.
std::string trimmed(const wxString& text) {
    std::string s = text.utf8_string();
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    return s;
}

wxXmlNode* child(const wxXmlNode* node, const wxString& name) {
    for (wxXmlNode* c = node->GetChildren(); c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE && c->GetName() == name) return c;
    return nullptr;
}

// The enclosure's sparkle:version attribute wins when it is not blank. Otherwise a trimmed
// sparkle:version child element is used. Otherwise the result is empty, which makes
// newestAppcastItem skip the item.
std::string itemVersion(const wxXmlNode* item) {
    if (wxXmlNode* enclosure = child(item, "enclosure")) {
        wxString version;
        if (enclosure->GetAttribute("sparkle:version", &version) && !trimmed(version).empty())
            return trimmed(version);
    }
    if (wxXmlNode* version = child(item, "sparkle:version"))
        return trimmed(version->GetNodeContent());
    return std::string();
}

// Returning 0 instead of bytes makes libcurl fail the transfer with a write error. Bodies beyond
// kMaxFeedBytes are therefore cut off even when the server announced no size for
// CURLOPT_MAXFILESIZE to check.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    size_t bytes = size * count;
    if (body->size() + bytes > kMaxFeedBytes) return 0;
    body->append(data, bytes);
    return bytes;
}

// A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK once abort is set.
int transferProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// Called with the mutex held.
void deliver(CheckerState& s, const UpdateReport& report) {
    // Nothing is queued without a target and a handler, or after stopUpdateCheck has set abort.
    if (!s.target || !s.handler || s.abort) return;
    // The handler is copied so the queued call keeps it even if setUpdateReportHandler replaces
    // it; CallAfter runs it later on the target's event loop.
    UpdateReportHandler handler = s.handler;
    s.target->CallAfter([handler, report]() { handler(report); });
}

// The arguments arrive by value, so the worker never reads the shared strings without the lock. A
// failed fetch, or a feed without a versioned item, leaves the report's outcome at its default.
void runCheck(std::string product, std::string version, std::string feed) {
    CheckerState& s = state();
    FeedFetch fetch = fetchFeed(feed, s.abort);
    UpdateReport report;
    report.productName = product;
    report.currentVersion = version;
    AppcastItem newest;
    if (fetch.ok && newestAppcastItem(fetch.body, newest)) {
        bool newer = compareVersions(newest.version, version) > 0;
        report.outcome = newer ? UpdateReport::Outcome::Newer : UpdateReport::Outcome::Current;
        report.newestVersion = newest.version;
        report.pageAddress = newest.link;
    }
    // One section with startCheck: a dialog request either lands before the flag is read or
    // finds the check finished and starts its own.
    std::lock_guard<std::mutex> lock(s.mutex);
    report.withUi = s.withUi;
    if (void (*hook)() = testHook.load()) hook();
    // A silent check reports only a newer version; a dialog check reports every outcome.
    if (report.withUi || report.outcome == UpdateReport::Outcome::Newer) deliver(s, report);
    // Cleared under the lock, so startCheck sees either a running check it can upgrade or a
    // finished one it can join.
    s.running = false;
}

void startCheck(bool withUi) {
    CheckerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.running) {
        // A check with a dialog asked for while a silent one runs makes that one speak.
        if (withUi) s.withUi = true;
        return;
    }
    // Assigning to a still-joinable thread would terminate the program, so the finished previous
    // worker is joined first.
    if (s.worker.joinable()) s.worker.join();
    // Guarded by the mutex; if atexit fails, registration is tried again on the next start.
    static bool exitHandlerRegistered = false;
    if (!exitHandlerRegistered) exitHandlerRegistered = std::atexit(stopUpdateCheck) == 0;
    // Each start resets abort, so a check can run again after stopUpdateCheck.
    s.abort = false;
    s.withUi = withUi;
    s.running = true;
    s.worker = std::thread(runCheck, s.product, s.version, s.feed);
}

}  // namespace

void setUpdateAppDetails(const std::string& company, const std::string& product,
                         const std::string& version) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().company = company;
    state().product = product;
    state().version = version;
}

void setUpdateFeedAddress(const std::string& address) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().feed = address;
}

void checkUpdateWithUi() {
    startCheck(true);
}

void checkUpdateWithoutUi() {
    startCheck(false);
}

void setUpdateReportHandler(wxEvtHandler* target, UpdateReportHandler handler) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().target = target;
    state().handler = std::move(handler);
}

// The worker is moved out under the lock but joined outside it, because runCheck takes the same
// lock before finishing and would otherwise wait forever.
void stopUpdateCheck() {
    CheckerState& s = state();
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.abort = true;
        worker = std::move(s.worker);
    }
    if (worker.joinable()) worker.join();
    s.running = false;
}

bool updateCheckRunning() {
    return state().running;
}

void setUpdateCheckTestHook(void (*hook)()) {
    testHook = hook;
}

// Compares part by part as numbers, padding the shorter list with zeros, and returns -1, 0 or 1:
// "1.2" equals "1.2.0", and "1.10" beats "1.9".
int compareVersions(const std::string& a, const std::string& b) {
    std::vector<unsigned long long> pa = versionParts(a), pb = versionParts(b);
    std::size_t n = std::max(pa.size(), pb.size());
    pa.resize(n, 0);
    pb.resize(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    return 0;
}

bool isWebAddress(const std::string& address) {
    std::string lower = address.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

bool newestAppcastItem(const std::string& xml, AppcastItem& newest) {
    // wxLogNull silences wx log messages while a damaged feed is parsed.
    wxLogNull quiet;
    wxMemoryInputStream stream(xml.data(), xml.size());
    wxXmlDocument document;
    // The root must be rss with a channel child; any other shape fails.
    if (xml.empty() || !document.Load(stream, "UTF-8") || !document.GetRoot()) return false;
    wxXmlNode* root = document.GetRoot();
    wxXmlNode* channel = root->GetName() == "rss" ? child(root, "channel") : nullptr;
    if (!channel) return false;
    bool found = false;
    for (wxXmlNode* item = channel->GetChildren(); item; item = item->GetNext()) {
        if (item->GetType() != wxXML_ELEMENT_NODE || item->GetName() != "item") continue;
        std::string version = itemVersion(item);
        if (version.empty()) continue;
        // Only a strictly higher version replaces the current pick, so among equal versions the
        // first item wins.
        if (found && compareVersions(version, newest.version) <= 0) continue;
        wxXmlNode* link = child(item, "link");
        // A missing link gives an empty page address.
        newest = AppcastItem{version, link ? trimmed(link->GetNodeContent()) : std::string()};
        found = true;
    }
    return found;
}

FeedFetch fetchFeed(const std::string& address, const std::atomic<bool>& abort) {
    FeedFetch result;
    // Anything but an http or https address is refused before libcurl is touched.
    if (!isWebAddress(address)) {
        result.error = "not an http or https address";
        return result;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "no transfer handle";
        return result;
    }
    char message[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    // Limits the first request and every redirect to http and https, with at most three hops.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    // Keeps libcurl from using signals for its timeouts, which a worker thread needs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // An HTTP status of 400 or above counts as a failure rather than a body to parse.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxFeedBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    // Progress callbacks run only with NOPROGRESS off; they are how abort reaches a running
    // transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, transferProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&abort));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    result.ok = code == CURLE_OK;
    if (!result.ok) {
        // Prefers libcurl's detailed message and falls back to the code's text, and an abort
        // through the flag is reported as "aborted". The body is cleared so no partial feed is
        // parsed.
        result.error = message[0] ? message : curl_easy_strerror(code);
        if (code == CURLE_ABORTED_BY_CALLBACK) result.error = "aborted";
        result.body.clear();
    }
    return result;
}

}  // namespace platform
