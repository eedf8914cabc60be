/*
 * Tests how an update report becomes a message box and a browser request, and how the shell's
 * check runs from a configured feed. The presentation test gives fixed reports to
 * presentUpdateReport and reads what the scripted port recorded. The fixture tests serve an
 * appcast from a loopback HTTP server named in a fresh configuration file. They start
 * checkForUpdates, wait for the worker to end, then pump events so the queued report is shown. The
 * last test shows that a report arriving while a dialog is open is held until that dialog closes.
 */
#include "platform/update/update_check.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "shell/create_project_dialog.h"
#include "shell/export_dialog.h"
#include "shell/settings.h"
#include "shell/update_check.h"
#include "shell/wizard_dialog.h"
#include "support/event_pump.h"
#include "support/loopback_http_server.h"
#include "support/scripted_port.h"
#include "support/temporary_home.h"

using platform::UpdateReport;
using Kind = ScriptedPort::Kind;

namespace {

// A one-item appcast whose link is the page and whose enclosure carries the version; the enclosure
// address is the page with a file name appended.
std::string appcast(const std::string& version, const std::string& page) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>"
           "<link>" +
           page + "</link><enclosure url=\"" + page + "x.zip\" sparkle:version=\"" + version +
           "\"/></item></channel></rss>";
}

// A report as a check asked for through the UI would give it, with a fixed product name and
// current version 1.09, so texts compare against fixed strings.
UpdateReport report(UpdateReport::Outcome outcome, const std::string& newest,
                    const std::string& page) {
    UpdateReport r;
    r.outcome = outcome;
    r.withUi = true;
    r.productName = "Velluma";
    r.currentVersion = "1.09";
    r.newestVersion = newest;
    r.pageAddress = page;
    return r;
}

}  // namespace

TEST(UpdatePresentation, EachReportAsABox) {
    using O = UpdateReport::Outcome;
    struct Case {
        UpdateReport report;
        int answer;
        std::string text;
        long style;
        bool button;
        std::string browsed;
    };
    const std::string newerText = "Velluma 1.10 is available; this is version 1.09.";
    const std::string ask = "\n\nOpen its download page in the browser?";
    // Only Newer reports whose page is a web address offer the page: Yes opens it and No opens
    // nothing; other pages, Current and Unreadable give a plain OK box.
    const Case cases[] = {
        {report(O::Newer, "1.10", "https://velluma.app/1.10/"), wxID_YES, newerText + ask,
         wxYES_NO | wxICON_INFORMATION, true, "https://velluma.app/1.10/"},
        {report(O::Newer, "1.10", "http://127.0.0.1/p"), wxID_YES, newerText + ask,
         wxYES_NO | wxICON_INFORMATION, true, "http://127.0.0.1/p"},
        {report(O::Newer, "1.10", "https://velluma.app/1.10/"), wxID_NO, newerText + ask,
         wxYES_NO | wxICON_INFORMATION, true, ""},
        // A page that is no web address is never offered.
        {report(O::Newer, "1.10", "file:///usr/bin/xterm"), wxID_OK, newerText,
         wxOK | wxICON_INFORMATION, false, ""},
        {report(O::Newer, "1.10", "javascript:alert(1)"), wxID_OK, newerText,
         wxOK | wxICON_INFORMATION, false, ""},
        {report(O::Newer, "1.10", ""), wxID_OK, newerText, wxOK | wxICON_INFORMATION, false, ""},
        {report(O::Current, "1.09", ""), wxID_OK, "Velluma 1.09 is the newest version.",
         wxOK | wxICON_INFORMATION, false, ""},
        {report(O::Unreadable, "", ""), wxID_OK, "The update feed could not be read.",
         wxOK | wxICON_WARNING, false, ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own port, so only that case's box and browser request are looked at.
        ScriptedPort port;
        // The answer given to the single box this report shows.
        port.answers = {c.answer};
        presentUpdateReport(c.report, nullptr);
        std::vector<ScriptedPort::Shown> boxes = port.of(Kind::Message);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Check for Updates");
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].style, c.style);
        EXPECT_EQ(boxes[0].yesLabel, c.button ? "Open Page" : "");
        std::vector<ScriptedPort::Shown> browsed = port.of(Kind::Browser);
        // A browser request is expected only when the case opens the page, and its caption holds
        // the address.
        ASSERT_EQ(browsed.size(), c.browsed.empty() ? 0u : 1u) << c.report.pageAddress;
        if (!c.browsed.empty()) {
            EXPECT_EQ(browsed[0].caption, c.browsed);
        }
    }
}

namespace {

// Each test has a fresh home, a frame that parents the report boxes, and libcurl initialised
// around it.
class ShellUpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        frame = new wxFrame(nullptr, wxID_ANY, "Velluma");
        setUpdateReportWindow(frame);
    }
    void TearDown() override {
        // The worker is stopped and the report window cleared before the frame is destroyed;
        // pending events then run before libcurl is cleaned up.
        platform::stopUpdateCheck();
        setUpdateReportWindow(nullptr);
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        curl_global_cleanup();
    }

    void useFeed(const std::string& address) {
        // TemporaryHome does not create the configuration folder, so it is made here before the
        // file is written.
        wxFileName::Mkdir(home.configHome(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // Overwrites the configuration file with a single UpdateFeed entry.
        std::ofstream(home.configFile()) << "UpdateFeed=" << address << "\n";
    }

    // Lets the worker finish (bounded) and runs the queued report.
    void finish() {
        // Up to 2000 sleeps of 10 ms, about 20 seconds, for the worker to end.
        for (int i = 0; i < 2000 && platform::updateCheckRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(platform::updateCheckRunning());
        // Several turns of the event loop deliver the report that the worker queued.
        for (int i = 0; i < 5; ++i) pumpEvents();
    }

    TemporaryHome home;
    ScriptedPort port;
    wxFrame* frame = nullptr;
};

}  // namespace

TEST_F(ShellUpdateCheck, ConfiguredFeedDecidesWhatIsShown) {
    std::string feed;
    // Every request is answered with whatever feed holds at that moment, so each case changes the
    // body without a new server.
    LoopbackHttpServer server([&](const std::string&) {
        LoopbackHttpServer::Response response;
        response.body = feed;
        return response;
    });
    useFeed(server.url("/appcast.xml"));
    struct Case {
        std::string feed;
        bool withUi;
        int boxes;
        std::string browsed;
    };
    // A newer version shows a box and opens the page on Yes whether or not the check was asked
    // for; the current version and an unreadable feed show a box only when it was asked for.
    const Case cases[] = {
        {appcast("1.10", "https://velluma.app/110/"), true, 1, "https://velluma.app/110/"},
        {appcast("1.10", "https://velluma.app/110/"), false, 1, "https://velluma.app/110/"},
        {appcast("1.09", "https://velluma.app/109/"), false, 0, ""},
        {appcast("1.09", "https://velluma.app/109/"), true, 1, ""},
        {"not xml", false, 0, ""},
        {"not xml", true, 1, ""},
    };
    for (const Case& c : cases) {
        feed = c.feed;
        // The record is cleared and one Yes answer queued, so each case is judged on its own.
        port.shown.clear();
        port.answers = {wxID_YES};
        checkForUpdates(c.withUi);
        finish();
        std::vector<ScriptedPort::Shown> boxes = port.of(Kind::Message);
        ASSERT_EQ(boxes.size(), static_cast<size_t>(c.boxes)) << c.feed << " ui " << c.withUi;
        if (c.boxes) {
            EXPECT_EQ(boxes[0].parent, frame);
        }
        std::vector<ScriptedPort::Shown> browsed = port.of(Kind::Browser);
        ASSERT_EQ(browsed.size(), c.browsed.empty() ? 0u : 1u);
        if (!c.browsed.empty()) {
            EXPECT_EQ(browsed[0].caption, c.browsed);
        }
    }
    // One fetch for each of the six cases.
    EXPECT_EQ(server.requests(), 6);
}

TEST_F(ShellUpdateCheck, UnreachableFeedSpeaksOnlyWhenAsked) {
    // A loopback port where nothing listens, so the fetch fails.
    useFeed("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/a.xml");
    // A check that was not asked for and cannot read the feed shows nothing.
    checkForUpdates(false);
    finish();
    EXPECT_TRUE(port.shown.empty());
    checkForUpdates(true);
    finish();
    ASSERT_EQ(port.of(Kind::Message).size(), 1u);
    EXPECT_EQ(port.of(Kind::Message)[0].text, "The update feed could not be read.");
    EXPECT_TRUE(port.of(Kind::Browser).empty());
}

TEST_F(ShellUpdateCheck, AReportArrivingDuringADialogIsShownAfterIt) {
    LoopbackHttpServer server([](const std::string&) {
        LoopbackHttpServer::Response response;
        response.body = appcast("1.09", "https://velluma.app/109/");
        return response;
    });
    useFeed(server.url("/appcast.xml"));
    // Keeps only the update report's boxes, so the dialogs' own message boxes are not counted.
    auto updateBoxes = [&] {
        std::vector<ScriptedPort::Shown> boxes;
        for (const ScriptedPort::Shown& box : port.of(Kind::Message))
            if (box.caption == "Check for Updates") boxes.push_back(box);
        return boxes;
    };
    // Runs the check inside the toolkit's modal loop, then ends the dialog.
    auto showModal = [](wxDialog& dialog, const std::function<void()>& whileOpen) {
        // CallAfter runs the body only once ShowModal has started the modal loop; EndModal then
        // closes the dialog.
        dialog.CallAfter([&dialog, whileOpen] {
            whileOpen();
            dialog.EndModal(wxID_CANCEL);
        });
        dialog.ShowModal();
    };
    using Shown = std::function<void(const std::function<void()>&)>;
    // Each entry opens one kind of dialog and runs whileOpen while it is up: boxes and pickers
    // shown through the port get it through port.whileOpen, real dialogs through showModal.
    const Shown dialogs[] = {
        [&](auto& whileOpen) {
            port.whileOpen = whileOpen;
            showMessageBox("Export Failed", "No maps.", wxOK, frame);
        },
        [&](auto& whileOpen) {
            port.whileOpen = whileOpen;
            shellPort().chooseFile(frame, "Open PNG file", "*.png", wxFD_OPEN);
        },
        [&](auto& whileOpen) {
            port.whileOpen = whileOpen;
            shellPort().chooseFolder(frame, "Choose Folder", 0);
        },
        [&](auto& whileOpen) {
            port.whileOpen = whileOpen;
            shellPort().showAbout(frame, wxAboutDialogInfo());
        },
        [&](auto& whileOpen) {
            shadevoxCreateProjDialog dialog(frame);
            showModal(dialog, whileOpen);
        },
        [&](auto& whileOpen) {
            ShadevoxExportDialog dialog(frame);
            showModal(dialog, whileOpen);
        },
        [&](auto& whileOpen) {
            shadeVoxWizardDialog dialog(frame, "Velluma", wxSize(300, 200));
            showModal(dialog, whileOpen);
        },
        // A port box over a dialog: the report waits for both to close.
        [&](auto& whileOpen) {
            // The port box is shown over the real dialog, and whileOpen runs inside it, so both
            // are open during the check.
            shadevoxCreateProjDialog dialog(frame);
            port.whileOpen = whileOpen;
            showModal(dialog, [&] {
                showMessageBox("Create Failed", "No image.", wxOK, &dialog);
                whileOpen();
            });
        },
    };
    for (size_t i = 0; i < std::size(dialogs); ++i) {
        SCOPED_TRACE(i);
        port.shown.clear();
        // The check runs to completion before the dialog opens, so its report is already queued
        // when the dialog's loop pumps events.
        checkForUpdates(true);
        for (int turn = 0; turn < 2000 && platform::updateCheckRunning(); ++turn)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(platform::updateCheckRunning());
        size_t shownWhileOpen = 0;
        // Pumping while the dialog is open must not show the update report.
        dialogs[i]([&] {
            for (int turn = 0; turn < 5; ++turn) pumpEvents();
            shownWhileOpen += updateBoxes().size();
        });
        EXPECT_EQ(shownWhileOpen, 0u);
        // Once the dialog has closed, pumping shows the held report, still parented to the frame.
        for (int turn = 0; turn < 5; ++turn) pumpEvents();
        const std::vector<ScriptedPort::Shown> boxes = updateBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Velluma 1.09 is the newest version.");
        EXPECT_EQ(boxes[0].parent, frame);
    }
}
