/*
 * Tests for the main window's project commands: opening a recent folder, saving, creating a
 * project from an image, exporting maps, undo and redo, and exiting. Each test works through the
 * ShellFixture members `window`, `port`, `work`, `makeProject` and `runMenu`, and checks the
 * dialogs recorded by `port`. `nmapManagerInstance` and `currentProjectPath` are globals that the
 * window reads and writes. The tests inspect or reset them directly to see what a command changed.
 */
#include <gtest/gtest.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/simplebook.h>

#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <set>

#include "modules/normal_module.h"
#include "normalmap/file_utils.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"
#include "platform/paths.h"
#include "shell/editor_view.h"
#include "shell/export_dialog.h"
#include "shell/main_window.h"
#include "support/shell_fixture.h"

namespace fs = std::filesystem;
using NMapTools::currentProjectPath;
using NMapTools::nmapManagerInstance;

namespace {

// Returns bare file names from one folder level, not full paths, so tests can compare exact
// contents regardless of order; `fs::directory_iterator` throws if the folder does not exist.
std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

void writeText(const std::string& path, const std::string& text) {
    // Binary mode writes the bytes unchanged; the temporary stream is flushed and closed at the
    // end of the statement.
    std::ofstream(path, std::ios::binary) << text;
}

// Joins caption and text as "Caption: text" so one string comparison checks both; entries of other
// kinds, such as exits, are skipped.
std::vector<wxString> messages(const ScriptedPort& port) {
    std::vector<wxString> captions;
    for (const auto& shown : port.of(ScriptedPort::Kind::Message))
        captions.push_back(shown.caption + ": " + shown.text);
    return captions;
}

}  // namespace

using ProjectCommandsTest = ShellFixture;

// Each case damages a copy of a good project and opens it from the recent-files menu; the open
// project must survive untouched.
TEST_F(ProjectCommandsTest, BrokenRecentFoldersChangeNothing) {
    const std::string open = makeProject("open");
    ASSERT_FALSE(open.empty());
    const struct {
        const char* name;
        void (*damage)(const std::string& folder);
    } kCases[] = {
        {"layers.data missing", [](const std::string& f) { fs::remove(f + "/layers.data"); }},
        {"depth.data damaged", [](const std::string& f) { writeText(f + "/depth.data", "%YAML"); }},
        {"texture.png no PNG", [](const std::string& f) { writeText(f + "/texture.png", "x"); }},
        {"depth of another size",
         [](const std::string& f) {
             // Writes a well-formed depth entry of 5 rows by 7 columns, so the file parses but its
             // size does not match the project's other maps.
             cv::FileStorage storage(f + "/depth.data", cv::FileStorage::WRITE);
             storage << "depth" << cv::Mat(cv::Mat::zeros(5, 7, CV_32FC1));
         }},
        {"folder gone", [](const std::string& f) { fs::remove_all(f); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A distinct folder per case keeps the copies from colliding across iterations.
        const std::string broken = work.file(std::string("broken_") + c.name);
        fs::copy(open, broken);
        c.damage(broken);
        // Listed from an earlier session; then the open project is loaded again on top.
        window->fileHistory->AddFileToHistory(wxString::FromUTF8(broken));
        // Loading after adding the broken entry puts the open project first in history and the
        // broken copy second.
        ASSERT_TRUE(window->loadProject(open));
        // Cloned so the snapshot keeps its own pixels if the engine's matrix is changed in place.
        const cv::Mat depth = nmapManagerInstance.depthMap.clone();
        // Drops any messages from loading, so only the reopen attempt is checked.
        port.shown.clear();
        window->showPage(0);

        // wxID_FILE2 opens history index 1, which is the broken copy.
        runMenu(wxID_FILE2);

        EXPECT_EQ(messages(port),
                  std::vector<wxString>{
                      "Invalid Project: Selected folder does not contain the required files."});
        EXPECT_EQ(currentProjectPath, open);
        EXPECT_EQ(window->GetTitle(), wxString::FromUTF8(open));
        EXPECT_TRUE(sameMatrix(nmapManagerInstance.depthMap, depth));
        EXPECT_EQ(window->fileHistory->GetHistoryFile(0), wxString::FromUTF8(open));
        // A failed open leaves the broken entry in the list and does not reorder it.
        EXPECT_EQ(window->fileHistory->GetHistoryFile(1), wxString::FromUTF8(broken));
        // The page it was started from stays.
        EXPECT_EQ(window->pageBook->GetSelection(), 0);
    }
}

TEST_F(ProjectCommandsTest, SaveAndReopenReproducesTheMapsExactly) {
    const std::string folder = makeProject("saved", 48);
    ASSERT_FALSE(folder.empty());
    // Edits as the brushes make them: painted height, a reference map, specular intensity.
    NMapTools::nmapManager& engine = nmapManagerInstance;
    // Layer 0 gets random heights in [-3, 3), so a save that rounded or dropped values would not
    // reproduce it.
    cv::randu(engine.depthLayers[0], -3.0f, 3.0f);
    // A second layer checks that the layer count is saved, not just the first layer.
    engine.depthLayers.push_back(cv::Mat::ones(engine.depthMap.size(), CV_32FC1) * 0.25f);
    cv::randu(engine.depthMap, 0.0f, 40.0f);
    cv::randu(engine.specularMap, 0, 255);
    engine.refNormalMap = cv::Mat(engine.depthMap.size(), CV_32FC3, cv::Scalar(0.1f, -0.2f, 0.9f));
    engine.useRefNormal = true;
    const NMapTools::nmapManager saved(engine);
    const auto clone = [](const cv::Mat& m) { return m.clone(); };
    // Deep copies, because plain `cv::Mat` copies share pixel buffers with the engine and would
    // change along with it.
    const cv::Mat depth = clone(saved.depthMap), specular = clone(saved.specularMap),
                  reference = clone(saved.refNormalMap), layer0 = clone(saved.depthLayers[0]),
                  layer1 = clone(saved.depthLayers[1]), texture = clone(saved.textureMap);

    window->showPage(1);
    runMenu(window->saveItem->GetId());
    EXPECT_TRUE(port.of(ScriptedPort::Kind::Message).empty());

    // Resetting the engine and path first means the checks below can only pass if the data came
    // back from disk.
    nmapManagerInstance = NMapTools::nmapManager();
    currentProjectPath.clear();
    ASSERT_TRUE(window->loadProject(folder));
    // `engine` still refers to `nmapManagerInstance`, so these checks compare the reloaded state
    // against the snapshots.
    EXPECT_TRUE(sameMatrix(engine.depthMap, depth));
    EXPECT_TRUE(sameMatrix(engine.specularMap, specular));
    EXPECT_TRUE(sameMatrix(engine.refNormalMap, reference));
    EXPECT_TRUE(sameMatrix(engine.textureMap, texture));
    ASSERT_EQ(engine.depthLayers.size(), 2u);
    EXPECT_TRUE(sameMatrix(engine.depthLayers[0], layer0));
    EXPECT_TRUE(sameMatrix(engine.depthLayers[1], layer1));
    EXPECT_TRUE(engine.useRefNormal);
}

TEST_F(ProjectCommandsTest, SaveThatCannotWriteSaysSo) {
    const std::string folder = makeProject("vanishing");
    ASSERT_FALSE(folder.empty());
    // With the folder deleted, every write of the save has nowhere to go.
    fs::remove_all(folder);
    window->showPage(1);
    runMenu(window->saveItem->GetId());
    EXPECT_EQ(messages(port), std::vector<wxString>{"Save Failed: The project's data files "
                                                    "could not be written."});
}

// No project is made here, so every command runs with no project open.
TEST_F(ProjectCommandsTest, WithoutAProjectSaveExportUndoAndRedoDoNothing) {
    // The commands themselves, whatever enables their items.
    const fs::path before = fs::current_path();
    // A listing of the working directory catches any file a command writes to a default location.
    const std::set<std::string> files = filesIn(before.string());
    for (wxMenuItem* item :
         {window->saveItem, window->exportItem, window->undoItem, window->redoItem})
        runMenu(item->GetId());
    EXPECT_TRUE(port.shown.empty());
    EXPECT_EQ(filesIn(before.string()), files);
    EXPECT_TRUE(currentProjectPath.empty());
}

TEST_F(ProjectCommandsTest, CreationRefusesWhatItCannotUse) {
    const std::string open = makeProject("kept");
    ASSERT_FALSE(open.empty());
    const cv::Mat texture = nmapManagerInstance.textureMap.clone();

    const std::string notPng = work.file("not.png");
    writeText(notPng, "not an image");
    // 8193 pixels is one past the 8192 limit quoted in the expected message.
    wxImage wide(8193, 1);
    const std::string tooWide = work.file("wide.png");
    wide.SaveFile(tooWide, wxBITMAP_TYPE_PNG);
    // A regular file named plain_file, so "plain_file/d.NormProj" cannot be created as a folder.
    writeText(work.file("plain_file"), "x");
    const std::string sprite = writeSprite("fine.png", 32);

    const struct {
        const char* name;
        std::string image;
        std::string folder;
        const char* message;
    } kCases[] = {
        {"not a PNG", notPng, work.file("a.NormProj"),
         "Invalid Image: The selected image could not be loaded."},
        {"missing", work.file("nowhere.png"), work.file("b.NormProj"),
         "Invalid Image: The selected image could not be loaded."},
        {"too wide", tooWide, work.file("c.NormProj"),
         "Image Too Large: Sprites may be at most 8192 pixels on a side."},
        {"folder under a file", sprite, work.file("plain_file/d.NormProj"),
         "Create Failed: The project could not be written to the chosen folder."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        port.shown.clear();
        EXPECT_FALSE(window->createProjectFromImage(c.folder, c.image));
        EXPECT_EQ(messages(port), std::vector<wxString>{c.message});
        // A refused creation must not leave a partial project folder behind.
        EXPECT_FALSE(fs::exists(c.folder));
        EXPECT_EQ(currentProjectPath, open);
        // The texture of the project that was already open must be unchanged.
        EXPECT_TRUE(sameMatrix(nmapManagerInstance.textureMap, texture));
    }
}

TEST_F(ProjectCommandsTest, ExportWritesTheCheckedMapsAndAlwaysTheDecal) {
    const std::string folder = makeProject("exported");
    ASSERT_FALSE(folder.empty());
    // Bit 0 selects normal, bit 1 ambient, bit 2 depth and bit 3 specular; for example, mask 5
    // expects decal.png, normal.png, depth.png and depth_bw.png.
    for (int mask = 0; mask < 16; ++mask) {
        const bool normal = mask & 1, ambient = mask & 2, depth = mask & 4, specular = mask & 8;
        SCOPED_TRACE(::testing::Message() << "normal " << normal << " ambient " << ambient
                                          << " depth " << depth << " specular " << specular);
        const std::string target = work.file("export_" + std::to_string(mask));
        fs::create_directory(target);
        EXPECT_TRUE(window->exportProjectMaps(target, normal, ambient, depth, specular).empty());
        std::set<std::string> expected = {"decal.png"};
        if (normal) expected.insert("normal.png");
        if (ambient) expected.insert("ambient.png");
        // The depth option produces two files.
        if (depth) expected.insert({"depth.png", "depth_bw.png"});
        if (specular) expected.insert("specular.png");
        EXPECT_EQ(filesIn(target), expected);
        // A byte comparison shows these exports are direct copies of the project's files; ambient
        // and depth are checked only by name.
        const auto same = [&](const char* name, const std::string& source) {
            return readFileBytes(platform::joinPath(target, name)) == readFileBytes(source);
        };
        EXPECT_TRUE(same("decal.png", NMapTools::texturePngPath(folder)));
        if (normal) {
            EXPECT_TRUE(same("normal.png", NMapTools::normalPngPath(folder)));
        }
        if (specular) {
            EXPECT_TRUE(same("specular.png", NMapTools::specularPngPath(folder)));
        }
    }
}

TEST_F(ProjectCommandsTest, ExportOntoTheProjectItselfKeepsItsFiles) {
    const std::string folder = makeProject("self");
    ASSERT_FALSE(folder.empty());
    const std::vector<char> normal = readFileBytes(NMapTools::normalPngPath(folder));
    const std::vector<char> ambient = readFileBytes(NMapTools::ambientPngPath(folder));
    ASSERT_FALSE(normal.empty());
    // The same folder spelled another way.
    const std::string spelled = work.file("./self.NormProj/.");
    EXPECT_TRUE(window->exportProjectMaps(spelled, true, true, true, true).empty());
    EXPECT_EQ(readFileBytes(NMapTools::normalPngPath(folder)), normal);
    EXPECT_EQ(readFileBytes(NMapTools::ambientPngPath(folder)), ambient);
    // Confirms the project is still complete enough to load.
    EXPECT_TRUE(window->loadProject(folder));
}

TEST_F(ProjectCommandsTest, ExportFromTheMenuNamesTheFilesThatFailed) {
    const std::string folder = makeProject("menu_export");
    ASSERT_FALSE(folder.empty());
    ShadevoxExportDialog* dialog = window->exportDialog;
    // Queues the target path as the chooser's answer and schedules the Export click through
    // CallAfter, so it runs once the menu command has shown the dialog.
    const auto exportTo = [&](const std::string& target) {
        port.paths.push_back(wxString::FromUTF8(target));
        window->CallAfter([dialog] { click(dialog->exportButton); });
        runMenu(window->exportItem->GetId());
    };
    // Unchecked boxes keep their values for the second export too, so only normal, decal and
    // specular are attempted there.
    dialog->ambientCheck->SetValue(false);
    dialog->depthCheck->SetValue(false);
    const std::string target = work.file("from_menu");
    fs::create_directory(target);
    exportTo(target);
    EXPECT_EQ(filesIn(target), (std::set<std::string>{"decal.png", "normal.png", "specular.png"}));
    EXPECT_TRUE(port.of(ScriptedPort::Kind::Message).empty());

    // A folder that vanished between the dialog and the copies.
    exportTo(work.file("gone"));
    // The failed names come one per line, in the order the copies were attempted.
    EXPECT_EQ(messages(port), std::vector<wxString>{"Export Incomplete: These files could not be "
                                                    "exported:\nnormal.png\ndecal.png\n"
                                                    "specular.png"});
}

TEST_F(ProjectCommandsTest, UndoAndRedoFromTheMenu) {
    const std::string folder = makeProject("history");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(openEditor());
    SXNormalModule& module = *window->editorView->module;
    NMapTools::nmapManager& engine = nmapManagerInstance;
    const cv::Mat original = engine.depthLayers[0].clone();
    // Records the state before the edit, as a brush stroke would, so undo has one step to restore.
    engine.pushUndo(folder);
    engine.depthLayers[0] += 2.0f;
    const cv::Mat painted = engine.depthLayers[0].clone();

    // Undo restores the original and redo the painted state; the final undo, with nothing left to
    // undo, must leave the original in place.
    const struct {
        wxMenuItem* item;
        const cv::Mat* expected;
    } kSteps[] = {{window->undoItem, &original},
                  {window->redoItem, &painted},
                  {window->undoItem, &original},
                  {window->undoItem, &original}};
    for (const auto& step : kSteps) {
        // Cleared before each step so every command must mark the textures for refresh on its own.
        module.texturesDirty = false;
        runMenu(step.item->GetId());
        EXPECT_TRUE(sameMatrix(engine.depthLayers[0], *step.expected))
            << step.item->GetItemLabelText();
        EXPECT_TRUE(module.texturesDirty);
        EXPECT_FALSE(module.animationPending);
    }
    EXPECT_TRUE(port.shown.empty());
}

// Every case is run twice, once through the close box and once through the Exit menu item.
TEST_F(ProjectCommandsTest, ExitAsksToSaveOnlyWhenThereAreChanges) {
    const struct {
        const char* name;
        bool editor;
        bool modified;
        bool breakFolder;
        std::vector<int> answers;
        std::vector<wxString> boxes;
        bool exits;
        bool saved;
    } kCases[] = {
        {"no editor module", false, false, false, {}, {}, true, false},
        {"nothing changed", true, false, false, {}, {}, true, false},
        {"changes, No", true, true, false, {wxID_NO}, {"Save Changes"}, true, false},
        {"changes, Yes", true, true, false, {wxID_YES}, {"Save Changes"}, true, true},
        {"failed save, stay",
         true,
         true,
         true,
         {wxID_YES, wxID_NO},
         {"Save Changes", "Save Failed"},
         false,
         false},
        {"failed save, quit",
         true,
         true,
         true,
         {wxID_YES, wxID_YES},
         {"Save Changes", "Save Failed"},
         true,
         false},
    };
    for (const auto& c : kCases) {
        for (bool closeBox : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (closeBox ? ", close box" : ", Exit"));
            const std::string folder = makeProject(c.name + std::string(closeBox ? "_c" : "_e"));
            ASSERT_FALSE(folder.empty());
            if (c.editor) {
                ASSERT_TRUE(openEditor());
            }
            // Without an editor the module pointer is null and the modified flag cannot be set.
            if (SXNormalModule* module = window->editorView->module) module->modified = c.modified;
            // Changing the depth means that a save would alter the bytes of the depth file.
            nmapManagerInstance.depthMap += 1.0f;
            // Read before the exit, to tell afterwards whether a save happened.
            const std::vector<char> depth = readFileBytes(NMapTools::depthDataPath(folder));
            if (c.breakFolder) {
                // A folder where the document should be: it cannot be written.
                fs::remove(NMapTools::depthDataPath(folder));
                fs::create_directory(NMapTools::depthDataPath(folder));
            }
            port.shown.clear();
            // The answers are given to the message boxes in the order they appear: "Save Changes"
            // first, then "Save Failed".
            port.answers.assign(c.answers.begin(), c.answers.end());

            if (closeBox) {
                wxCloseEvent close(wxEVT_CLOSE_WINDOW, window->GetId());
                close.SetEventObject(window);
                close.SetCanVeto(true);
                window->GetEventHandler()->ProcessEvent(close);
                // The scripted port returns from the exit, so the window stays either way.
                EXPECT_TRUE(close.GetVeto());
            } else {
                runMenu(wxID_EXIT);
            }

            std::vector<wxString> boxes;
            for (const auto& shown : port.of(ScriptedPort::Kind::Message))
                boxes.push_back(shown.caption);
            EXPECT_EQ(boxes, c.boxes);
            const auto exits = port.of(ScriptedPort::Kind::Exit);
            // Exit is recorded at most once, and only when the case expects the program to quit.
            EXPECT_EQ(exits.size(), c.exits ? 1u : 0u);
            if (!exits.empty()) {
                EXPECT_EQ(exits[0].exitCode, 0);
            }
            // With the data file replaced by a folder, there are no bytes to compare.
            if (!c.breakFolder) {
                EXPECT_EQ(readFileBytes(NMapTools::depthDataPath(folder)) != depth, c.saved);
            }
            // When a save fails, the second box must ask the user whether to quit without saving.
            if (c.boxes.size() == 2) {
                EXPECT_NE(port.of(ScriptedPort::Kind::Message)[1].text.Find("Quit without saving?"),
                          wxNOT_FOUND);
            }
        }
    }
}
