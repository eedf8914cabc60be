/*
 * Tests the settings store: where its file lives, that the update feed and documentation addresses
 * are written with their defaults when absent and read back when set, and that the recent-project
 * list keeps nine entries, newest first. Each test builds its own TemporaryHome, so every case
 * starts without any configuration. storedRecent reads the file through a new store, so a check
 * passes only when the change has already reached the file and not just the history object in
 * memory.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filehistory.h>

#include <fstream>
#include <sstream>

#include "support/temporary_home.h"

namespace {

// Reads the whole file into one string, so a test can search it for a literal "key=value" line.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The recent entries as a fresh store reads them back.
std::vector<wxString> storedRecent() {
    // A new store rather than the one the code under test holds, so only what is already in the
    // file is seen.
    std::unique_ptr<wxFileConfig> store = openConfigStore();
    std::vector<wxString> entries;
    // Keys file1 to file9 are read in order; absent or empty keys are skipped, so gaps leave no
    // empty entries in the result.
    for (int i = 1; i <= 9; ++i) {
        wxString value;
        if (store->Read(wxString::Format("file%d", i), &value) && !value.empty())
            entries.push_back(value);
    }
    return entries;
}

}  // namespace

TEST(Settings, StoreLivesInTheXdgFolderWhichIsCreatedFirst) {
    TemporaryHome home;
    EXPECT_EQ(configFilePath(), home.configFile());
    // The config folder must not exist yet, so the checks after addRecentProject show that the
    // first write created it.
    EXPECT_FALSE(wxDirExists(home.configHome()));
    addRecentProject(loadFileHistory(), "/projects/a.NormProj");
    EXPECT_TRUE(wxFileExists(home.configFile()));
    EXPECT_NE(fileText(home.configFile()).find("file1=/projects/a.NormProj"), std::string::npos);
}

TEST(Settings, WithoutXdgConfigHomeTheStoreIsInTheHomeConfigFolder) {
    TemporaryHome home;
    // With XDG_CONFIG_HOME unset, the path falls back to the home folder's ".config".
    unsetenv("XDG_CONFIG_HOME");
    const wxString expected = home.home() + "/.config/SHADEVOX_TRAVO_APP.conf";
    EXPECT_EQ(configFilePath(), expected);
    // Reading an address stores its default, which is what makes the file exist for the next
    // check.
    EXPECT_EQ(updateFeedAddress(), defaultUpdateFeed);
    EXPECT_TRUE(wxFileExists(expected));
}

TEST(Settings, AddressesAreWrittenWithTheirDefaultsWhenAbsent) {
    TemporaryHome home;
    EXPECT_EQ(updateFeedAddress(), defaultUpdateFeed);
    EXPECT_EQ(documentationPageAddress(), defaultDocumentationPage);
    std::string text = fileText(home.configFile());
    EXPECT_NE(text.find(std::string("UpdateFeed=") + defaultUpdateFeed), std::string::npos);
    EXPECT_NE(text.find(std::string("DocumentationPage=") + defaultDocumentationPage),
              std::string::npos);

    // Overwriting the file with other values shows the getters read what is stored instead of
    // always returning the defaults.
    std::ofstream(home.configFile()) << "UpdateFeed=http://127.0.0.1:9/feed.xml\n"
                                     << "DocumentationPage=http://127.0.0.1:9/docs/\n";
    EXPECT_EQ(updateFeedAddress(), "http://127.0.0.1:9/feed.xml");
    EXPECT_EQ(documentationPageAddress(), "http://127.0.0.1:9/docs/");
}

TEST(Settings, RecentProjectsKeepNineMostRecentFirstAndAreWrittenAtOnce) {
    struct Case {
        std::vector<std::string> loads;
        std::vector<std::string> expected;
    };
    // Each case lists the folders loaded in order and the list expected afterwards, newest first.
    const Case cases[] = {
        {{"/p/1"}, {"/p/1"}},
        {{"/p/1", "/p/2", "/p/3"}, {"/p/3", "/p/2", "/p/1"}},
        // A reload moves the folder to the top without a second entry.
        {{"/p/1", "/p/2", "/p/3", "/p/1"}, {"/p/1", "/p/3", "/p/2"}},
        {{"/p/1", "/p/2", "/p/2"}, {"/p/2", "/p/1"}},
        // The tenth distinct folder drops the oldest.
        {{"/p/1", "/p/2", "/p/3", "/p/4", "/p/5", "/p/6", "/p/7", "/p/8", "/p/9", "/p/10"},
         {"/p/10", "/p/9", "/p/8", "/p/7", "/p/6", "/p/5", "/p/4", "/p/3", "/p/2"}},
        {{"/p/1", "/p/2", "/p/3", "/p/4", "/p/5", "/p/6", "/p/7", "/p/8", "/p/9", "/p/1"},
         {"/p/1", "/p/9", "/p/8", "/p/7", "/p/6", "/p/5", "/p/4", "/p/3", "/p/2"}},
    };
    for (const Case& c : cases) {
        // A new home per case, so no list carries over from the previous case.
        TemporaryHome home;
        std::shared_ptr<wxFileHistory> history = loadFileHistory();
        ASSERT_EQ(history->GetCount(), 0u);
        for (const std::string& folder : c.loads) {
            addRecentProject(history, folder);
            // Written at once: a fresh store already has this load on top.
            ASSERT_FALSE(storedRecent().empty());
            EXPECT_EQ(storedRecent().front(), folder);
        }
        std::vector<wxString> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(storedRecent(), expected);
        // Rebuilding the history from the file checks the same order, menu ids starting at
        // wxID_FILE1, and a limit of nine files.
        std::shared_ptr<wxFileHistory> reloaded = loadFileHistory();
        ASSERT_EQ(reloaded->GetCount(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(reloaded->GetHistoryFile(i), expected[i]);
        EXPECT_EQ(reloaded->GetBaseId(), wxID_FILE1);
        EXPECT_EQ(reloaded->GetMaxFiles(), 9u);
    }
}
