/*
 * Tests the update checker: version comparison, web-address filtering, picking the newest feed
 * item, fetching the feed from a local loopback server, and the background check that posts
 * UpdateReport values to a wx event handler. feedServer answers /feed with the current feed,
 * /hop/<n> with a chain of n redirects ending at /feed, two 1 MiB feeds with and without a
 * declared length, and 404 for anything else. The UpdateChecker fixture sets the product details
 * and a handler that collects reports. finish waits for the worker and then pumps pending events,
 * so reports arrive on the test thread. A global environment brackets every test with curl's
 * global init and cleanup.
 */
#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/event.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/update/update_check.h"
#include "support/loopback_http_server.h"

using platform::AppcastItem;
using platform::FeedFetch;
using platform::UpdateReport;

namespace {

std::string appcast(const std::string& items) {
    // Wraps the items in an RSS 2.0 channel that declares the namespace the items' version
    // attributes and elements use.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Velluma</title>" +
           items + "</channel></rss>";
}

std::string enclosureItem(const std::string& version, const std::string& link) {
    // One item whose enclosure carries the version attribute. The link serves as the page address
    // and as the prefix of the enclosure URL.
    return "<item><title>Velluma " + version + "</title><link>" + link +
           "</link><enclosure url=\"" + link + "velluma.zip\" sparkle:version=\"" + version +
           "\" length=\"1\" type=\"application/octet-stream\"/></item>";
}

// Serves the feed at /feed, redirect chains at /hop/<n> and a few failures.
LoopbackHttpServer::Response feedServer(const std::string& path, const std::string& feed) {
    LoopbackHttpServer::Response response;
    if (path == "/feed") {
        response.body = feed;
    } else if (path.rfind("/hop/", 0) == 0) {
        // The number after "/hop/" counts the redirects still to come: /hop/3 goes to /hop/2, then
        // /hop/1, then /feed, three redirects in all. The fetch cases accept that chain and refuse
        // /hop/4.
        int left = std::stoi(path.substr(5));
        response.status = 302;
        response.location = left > 1 ? "/hop/" + std::to_string(left - 1) : "/feed";
    } else if (path == "/big") {
        // 1 MiB of padding before a valid item, so the feed must be refused for its size and not
        // for its content.
        response.body = appcast(std::string(1024 * 1024, ' ') + enclosureItem("2.0", "http://x/"));
    } else if (path == "/big-unsized") {
        response.body = appcast(std::string(1024 * 1024, ' ') + enclosureItem("2.0", "http://x/"));
        // The same oversized body without a declared length, so the size limit has to hold while
        // the body is read as well.
        response.withLength = false;
    } else if (path == "/unsized") {
        response.body = feed;
        response.withLength = false;
    } else {
        response.status = 404;
        response.body = "missing";
    }
    return response;
}

class CurlEnvironment : public ::testing::Environment {
public:
    void SetUp() override { curl_global_init(CURL_GLOBAL_DEFAULT); }
    void TearDown() override { curl_global_cleanup(); }
};
// Registered during static initialisation, so curl is set up once before any test and cleaned up
// after all of them. The registration takes ownership of the environment.
const auto* const curlEnvironment = ::testing::AddGlobalTestEnvironment(new CurlEnvironment);

}  // namespace

TEST(UpdateVersions, CompareByDotSeparatedNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"1.10", "1.09", 1},   {"1.09", "1.9", 0},
        {"1.9", "1.10", -1},   {"1.09", "1.09", 0},
        {"1.09.1", "1.09", 1}, {"1.09.0", "1.09", 0},
        {"2", "1.99", 1},      {"1", "1.0.0", 0},
        {"0.9", "1.09", -1},   {"10.0", "9.99", 1},
        {"", "0", 0},          {"1.2a", "1.2", 0},
        {"1..2", "1.0.2", 0},  {"99999999999999999999", "1", 1},
    };
    // Only the sign of the result matters, so it is reduced to -1, 0 or 1, and each pair is
    // checked both ways. By the cases, parts compare as numbers ("1.09" equals "1.9"), trailing
    // zero parts and a letter suffix do not count, an empty part or string counts as zero, and a
    // 20-digit part still ranks above 1.
    for (const Case& c : cases) {
        int result = platform::compareVersions(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.expected) << c.a << " vs " << c.b;
        int reverse = platform::compareVersions(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(UpdateVersions, OnlyWebAddressesCount) {
    struct Case {
        const char* address;
        bool web;
    };
    const Case cases[] = {
        {"http://127.0.0.1/", true},
        {"https://velluma.app/", true},
        {"HTTPS://A/", true},
        {"file:///etc/passwd", false},
        {"ftp://a/", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"http:/a", false},
        {" http://a/", false},
    };
    // By the cases, only http and https in any letter case count, followed by "://", with nothing
    // before the scheme.
    for (const Case& c : cases) EXPECT_EQ(platform::isWebAddress(c.address), c.web) << c.address;
}

TEST(UpdateAppcast, NewestItemWins) {
    struct Case {
        std::string xml;
        bool found;
        std::string version;
        std::string link;
    };
    // The newest item is chosen by version, not by position, so 1.11 wins even when listed second.
    // The link is trimmed of surrounding spaces. Feeds that are empty, not RSS, cut off or not
    // text report nothing found.
    const Case cases[] = {
        {appcast(enclosureItem("1.10", "https://v/110/") + enclosureItem("1.09", "https://v/109/")),
         true, "1.10", "https://v/110/"},
        {appcast(enclosureItem("1.9", "https://v/19/") + enclosureItem("1.11", "https://v/111/") +
                 enclosureItem("1.10", "https://v/110/")),
         true, "1.11", "https://v/111/"},
        // The version may come from a child element when the enclosure has none.
        {appcast("<item><link> https://v/c/ </link><sparkle:version>1.20</sparkle:version>"
                 "<enclosure url=\"u\"/></item>"),
         true, "1.20", "https://v/c/"},
        // The enclosure's attribute takes precedence over the child.
        {appcast("<item><link>l</link><sparkle:version>9.0</sparkle:version>"
                 "<enclosure url=\"u\" sparkle:version=\"1.5\"/></item>"),
         true, "1.5", "l"},
        // Items without a version are skipped; an item without a link gives an empty page.
        {appcast("<item><link>x</link></item><item><sparkle:version>1.3</sparkle:version></item>"),
         true, "1.3", ""},
        {appcast(""), false, "", ""},
        {appcast("<item><link>x</link></item>"), false, "", ""},
        {"<html><body>not a feed</body></html>", false, "", ""},
        {"<rss><channel><item><enclosure sparkle:version=\"1.2\"/>", false, "", ""},
        {"", false, "", ""},
        {"\xff\xfe garbage", false, "", ""},
    };
    for (const Case& c : cases) {
        AppcastItem newest;
        ASSERT_EQ(platform::newestAppcastItem(c.xml, newest), c.found) << c.xml;
        // Version and link are compared only when an item was found.
        if (!c.found) continue;
        EXPECT_EQ(newest.version, c.version);
        EXPECT_EQ(newest.link, c.link);
    }
}

TEST(UpdateFetch, LoopbackCases) {
    const std::string feed = appcast(enclosureItem("1.10", "https://v/"));
    LoopbackHttpServer server([&](const std::string& path) { return feedServer(path, feed); });
    ASSERT_GT(server.port(), 0);
    struct Case {
        std::string address;
        bool ok;
    };
    // Up to three redirects are followed. An oversized body, a 404, a closed port, a non-web
    // scheme and a missing scheme all fail.
    const Case cases[] = {
        {server.url("/feed"), true},
        {server.url("/unsized"), true},
        {server.url("/hop/3"), true},
        {server.url("/hop/4"), false},
        {server.url("/big"), false},
        {server.url("/big-unsized"), false},
        {server.url("/missing"), false},
        {"http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/feed", false},
        {"file:///etc/hostname", false},
        {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/feed", false},
        {"127.0.0.1/feed", false},
    };
    // Never set here, so every failure comes from the address or the response.
    std::atomic<bool> abort{false};
    for (const Case& c : cases) {
        FeedFetch fetch = platform::fetchFeed(c.address, abort);
        EXPECT_EQ(fetch.ok, c.ok) << c.address << ": " << fetch.error;
        // A failed fetch must hand back no partial body.
        if (c.ok) {
            EXPECT_EQ(fetch.body, feed);
        } else {
            EXPECT_TRUE(fetch.body.empty()) << c.address;
        }
    }
}

TEST(UpdateFetch, RedirectToAnotherSchemeIsRefused) {
    LoopbackHttpServer server([](const std::string&) {
        LoopbackHttpServer::Response response;
        response.status = 302;
        // The redirect starts from an http address but points to a file address, and following it
        // must fail with an empty body.
        response.location = "file:///etc/hostname";
        return response;
    });
    std::atomic<bool> abort{false};
    FeedFetch fetch = platform::fetchFeed(server.url("/feed"), abort);
    EXPECT_FALSE(fetch.ok);
    EXPECT_TRUE(fetch.body.empty());
}

TEST(UpdateFetch, AbortFlagEndsAHangingTransfer) {
    std::atomic<bool> abort{false};
    LoopbackHttpServer server([&](const std::string&) {
        // The abort flag is set as the request arrives, and the response then never completes, so
        // only the flag can end the fetch. It must end with the error "aborted" after a single
        // request.
        abort = true;
        LoopbackHttpServer::Response response;
        response.hang = true;
        return response;
    });
    FeedFetch fetch = platform::fetchFeed(server.url("/feed"), abort);
    EXPECT_FALSE(fetch.ok);
    EXPECT_EQ(fetch.error, "aborted");
    EXPECT_EQ(server.requests(), 1);
}

namespace {

// The request the race test makes from a second thread while the worker is at its decision.
std::thread requester;
// Set once the hook has started the requester thread. It keeps later hook calls from starting
// another, and TearDown clears it for the next test.
std::atomic<bool> requestMade{false};

// True when the thread sleeps in the kernel, as one waiting for a locked mutex does; false once it
// has ended.
bool threadSleeps(pid_t thread) {
    // Reads the thread's stat line from /proc. The state letter comes two characters after the
    // last ')', and the last one is used because the thread name itself may contain ')'. 'S' means
    // sleeping, and any read failure means the thread is gone, so both count as "not sleeping".
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/stat";
    const int file = open(path.c_str(), O_RDONLY);
    if (file < 0) return false;
    char stat[512];
    const ssize_t length = read(file, stat, sizeof stat - 1);
    close(file);
    if (length <= 0) return false;
    const std::string text(stat, static_cast<std::size_t>(length));
    const std::size_t name = text.rfind(')');
    return name != std::string::npos && name + 2 < text.size() && text[name + 2] == 'S';
}

// Holds the worker at its decision until the request returned or waits for the checker.
void requestFromAnotherThread() {
    // The hook may run more than once, but only its first call starts the requester.
    if (requestMade) return;
    std::atomic<pid_t> thread{0};
    std::atomic<bool> returned{false};
    requester = std::thread([&thread, &returned] {
        thread = static_cast<pid_t>(syscall(SYS_gettid));
        platform::checkUpdateWithUi();
        returned = true;
    });
    requestMade = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits up to 20 seconds until the dialog request has either returned or is asleep, which by
    // the comment above means waiting on the checker. The worker then goes on only after the
    // second request is in flight.
    while (!returned && !(thread != 0 && threadSleeps(thread))) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the dialog request neither returned nor waited for the checker";
            return;
        }
        std::this_thread::yield();
    }
}

// Runs checks through the four calls and collects what reaches the handler's thread.
class UpdateChecker : public ::testing::Test {
protected:
    // Current version 1.09 for every case. The handler appends each report it receives to reports
    // on the thread that processes the events.
    void SetUp() override {
        platform::setUpdateAppDetails("Velluma", "Velluma", "1.09");
        platform::setUpdateReportHandler(&target,
                                         [this](const UpdateReport& r) { reports.push_back(r); });
    }
    void TearDown() override {
        // The hook is cleared first so a worker still running cannot start a new requester. The
        // requester is joined and its flag reset, then the check is stopped and the handler
        // removed.
        platform::setUpdateCheckTestHook(nullptr);
        if (requester.joinable()) requester.join();
        requestMade = false;
        platform::stopUpdateCheck();
        platform::setUpdateReportHandler(nullptr, nullptr);
    }

    // Waits for the worker (bounded), then delivers the queued reports.
    void finish() {
        // Polls for up to 2000 × 10 ms, that is 20 seconds, then fails if the worker is still
        // running.
        for (int i = 0; i < 2000 && platform::updateCheckRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(platform::updateCheckRunning());
        // Reports are queued as events for target. Processing them here delivers them to the
        // handler on the test thread.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
    }

    wxEvtHandler target;
    std::vector<UpdateReport> reports;
};

}  // namespace

// With 1.09 installed, a silent check reports only a newer version. A check with UI also reports
// an equal version ("1.9" equals "1.09"), an older one, and failures as Unreadable with an empty
// version.
TEST_F(UpdateChecker, ReportsAsTheModeSays) {
    std::string feed;
    LoopbackHttpServer server([&](const std::string& path) { return feedServer(path, feed); });
    const std::string unreachable =
        "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/feed";
    struct Case {
        std::string feed;
        std::string address;
        bool withUi;
        bool reported;
        UpdateReport::Outcome outcome;
        std::string version;
    };
    using O = UpdateReport::Outcome;
    const std::string newer = appcast(enclosureItem("1.10", "https://v/110/"));
    const std::string same = appcast(enclosureItem("1.9", "https://v/19/"));
    const std::string older = appcast(enclosureItem("1.08", "https://v/108/"));
    const Case cases[] = {
        {newer, server.url("/feed"), false, true, O::Newer, "1.10"},
        {newer, server.url("/feed"), true, true, O::Newer, "1.10"},
        {same, server.url("/feed"), false, false, O::Current, ""},
        {same, server.url("/feed"), true, true, O::Current, "1.9"},
        {older, server.url("/feed"), true, true, O::Current, "1.08"},
        {"<rss><channel>", server.url("/feed"), false, false, O::Unreadable, ""},
        {"<rss><channel>", server.url("/feed"), true, true, O::Unreadable, ""},
        {newer, unreachable, false, false, O::Unreadable, ""},
        {newer, unreachable, true, true, O::Unreadable, ""},
        {newer, server.url("/hop/4"), true, true, O::Unreadable, ""},
    };
    for (const Case& c : cases) {
        // The server lambda holds feed by reference, so setting it here changes what /feed returns
        // for this case.
        feed = c.feed;
        reports.clear();
        platform::setUpdateFeedAddress(c.address);
        if (c.withUi)
            platform::checkUpdateWithUi();
        else
            platform::checkUpdateWithoutUi();
        finish();
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u) << c.address << " ui " << c.withUi;
        if (!c.reported) continue;
        EXPECT_EQ(reports[0].outcome, c.outcome);
        EXPECT_EQ(reports[0].withUi, c.withUi);
        EXPECT_EQ(reports[0].newestVersion, c.version);
        EXPECT_EQ(reports[0].currentVersion, "1.09");
        EXPECT_EQ(reports[0].productName, "Velluma");
        if (c.outcome == O::Newer) {
            EXPECT_EQ(reports[0].pageAddress, "https://v/110/");
        }
    }
}

// The first silent request is held at the server while a UI request and another silent request
// arrive. The server must see one request, and the single report must come with UI, so the later
// requests join the running check instead of starting their own.
TEST_F(UpdateChecker, OneCheckAtATimeAndADialogRequestMakesItSpeak) {
    std::atomic<int> arrived{0};
    std::atomic<bool> release{false};
    LoopbackHttpServer server([&](const std::string&) {
        ++arrived;
        // Hold the answer until the test has asked again.
        for (int i = 0; i < 2000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        LoopbackHttpServer::Response response;
        response.body = appcast(enclosureItem("1.09", "https://v/"));
        return response;
    });
    platform::setUpdateFeedAddress(server.url("/feed"));
    platform::checkUpdateWithoutUi();
    // Waits up to 10 seconds for the held request to reach the server.
    for (int i = 0; i < 2000 && arrived == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(arrived, 1);
    platform::checkUpdateWithUi();
    platform::checkUpdateWithoutUi();
    release = true;
    finish();
    EXPECT_EQ(server.requests(), 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].outcome, UpdateReport::Outcome::Current);
    EXPECT_TRUE(reports[0].withUi);
}

TEST_F(UpdateChecker, ADialogRequestAtTheSilentChecksDecisionIsShown) {
    LoopbackHttpServer server([](const std::string&) {
        LoopbackHttpServer::Response response;
        response.body = appcast(enclosureItem("1.09", "https://v/"));
        return response;
    });
    platform::setUpdateFeedAddress(server.url("/feed"));
    // The hook runs at the worker's decision point and starts a UI request from another thread
    // while the silent check decides whether to report.
    platform::setUpdateCheckTestHook(requestFromAnotherThread);
    platform::checkUpdateWithoutUi();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!requestMade) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "the worker never reached its decision";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Joined before finish so the requester's own check has started before the wait for the
    // worker.
    requester.join();
    finish();
    // The request came too late for the silent check, so it ran a check of its own.
    EXPECT_EQ(server.requests(), 2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].outcome, UpdateReport::Outcome::Current);
    EXPECT_TRUE(reports[0].withUi);
}

TEST_F(UpdateChecker, StopAbortsAHangingFeedAndReportsNothing) {
    LoopbackHttpServer server([](const std::string&) {
        LoopbackHttpServer::Response response;
        response.hang = true;
        return response;
    });
    platform::setUpdateFeedAddress(server.url("/feed"));
    platform::checkUpdateWithUi();
    for (int i = 0; i < 2000 && server.requests() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server.requests(), 1);
    // Stopping must abort the hanging transfer and return with the worker ended. Pumping events
    // afterwards must deliver no report.
    platform::stopUpdateCheck();
    EXPECT_FALSE(platform::updateCheckRunning());
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_TRUE(reports.empty());
}

TEST(UpdateExit, ExitWhileAFeedHangsEndsCleanly) {
    // The threadsafe style re-runs the test binary for the child process, which suits a child that
    // starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child starts a check that hangs at the server and exits while the worker is blocked. The
    // exit must complete with code 0, and code 3 marks that the request never reached the server.
    // An empty pattern accepts any output on stderr.
    EXPECT_EXIT(
        {
            LoopbackHttpServer server([](const std::string&) {
                LoopbackHttpServer::Response response;
                response.hang = true;
                return response;
            });
            platform::setUpdateFeedAddress(server.url("/feed"));
            platform::checkUpdateWithUi();
            for (int i = 0; i < 2000 && server.requests() == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::exit(server.requests() == 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}
