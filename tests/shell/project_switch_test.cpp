// Replacing, creating and leaving a project: nothing of the open project is lost or damaged.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/filehistory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/simplebook.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <opencv2/core.hpp>
#include <set>
#include <system_error>

#include "modules/normal_module.h"
#include "modules/start_screen_module.h"
#include "normalmap/atomic_write.h"
#include "normalmap/file_swap.h"
#include "normalmap/file_utils.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"
#include "recording/video_output_helper.h"
#include "shell/create_project_dialog.h"
#include "shell/editor_view.h"
#include "shell/main_window.h"
#include "shell/start_view.h"
#include "support/shell_fixture.h"

namespace fs = std::filesystem;
using NMapTools::currentProjectPath;
using NMapTools::nmapManagerInstance;
using Kind = ScriptedPort::Kind;

namespace {

// Every map of the engine, cloned.
std::vector<cv::Mat> engineMaps(const NMapTools::nmapManager& engine) {
    // Clones are taken so that later edits to the engine cannot reach these copies. The order is
    // fixed: the five whole maps, then each depth layer, then for every snapshot in the undo list
    // and then the redo list its height, sprite and specular maps followed by its layers. With one
    // layer and one undo snapshot of one layer, that is 5 + 1 + 3 + 1 = 10 maps.
    std::vector<cv::Mat> maps = {engine.depthMap.clone(), engine.textureMap.clone(),
                                 engine.ambientMap.clone(), engine.specularMap.clone(),
                                 engine.refNormalMap.clone()};
    for (const cv::Mat& layer : engine.depthLayers) maps.push_back(layer.clone());
    // Undo comes before redo, so a map keeps the same index between two calls whenever the history
    // has the same shape.
    for (const auto* list : {&engine.undoList, &engine.redoList})
        for (const NMapTools::nmapSnapshot& snapshot : *list) {
            for (const cv::Mat* map : {&snapshot.height, &snapshot.sprite, &snapshot.specular})
                maps.push_back(map->clone());
            for (const cv::Mat& layer : snapshot.layers) maps.push_back(layer.clone());
        }
    return maps;
}

// Maps are paired by index, so both vectors must come from engineMaps. The size is asserted first,
// which ends this helper before any index could run past the shorter vector.
void expectSameMaps(const std::vector<cv::Mat>& expected, const std::vector<cv::Mat>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(sameMatrix(expected[i], actual[i])) << "map " << i;
}

// The order here fixes each file's index in dataFiles' result. Index 3 is specular.data.
const char* const kDataFiles[] = {"depth.data", "layers.data", "ref_normal.data", "specular.data"};

// Comparing two results checks each of the four files byte for byte.
std::vector<std::vector<char>> dataFiles(const std::string& folder) {
    std::vector<std::vector<char>> files;
    for (const char* name : kDataFiles) files.push_back(readFileBytes(folder + "/" + name));
    return files;
}

// Every entry under the path with its bytes (none for a folder), by its name relative to the
// path; a plain file is listed under "".
std::map<std::string, std::vector<char>> contents(const std::string& path) {
    std::map<std::string, std::vector<char>> files;
    std::error_code error;
    // A plain file gets its bytes under "". The iterator below then reports an error through the
    // error code and adds nothing. A missing path gives an empty map instead of throwing.
    if (fs::is_regular_file(path, error)) files[""] = readFileBytes(path);
    // Each step goes through the error code, so the walk ends at the first failure instead of
    // throwing. A folder maps to no bytes, so adding or removing even an empty folder still
    // changes the map.
    for (fs::recursive_directory_iterator entry(path, error), end; !error && entry != end;
         entry.increment(error))
        files[fs::relative(entry->path(), path).u8string()] =
            entry->is_directory() ? std::vector<char>() : readFileBytes(entry->path());
    return files;
}

// Only the folder's direct entries are listed, not the ones below them. The tests use this to see
// that nothing extra was left beside the projects.
std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().u8string());
    return names;
}

// A project whose layers document no longer reads.
void damageLayers(const std::string& folder) {
    // The file is truncated and given plain text, so the layers document no longer parses.
    std::ofstream(NMapTools::layersDataPath(folder), std::ios::trunc) << "not a document";
}

// The same, and then no file moves back, as on a drive that went away.
void damageLayersAndFailMoves(const std::string& folder) {
    // The move failure is armed after the damage is done. The test sets it back to 0 once the
    // creation is over.
    damageLayers(folder);
    NMapTools::failFileMoves(1);
}

// A folder on the shared-memory file system, when that is another file system than the
// folder's; empty otherwise.
std::string folderOnAnotherFileSystem(const std::string& folder) {
    // Two paths on one device share st_dev. If either stat fails, or the devices match, no folder
    // is made.
    struct stat here, shared;
    if (stat(folder.c_str(), &here) != 0 || stat("/dev/shm", &shared) != 0 ||
        here.st_dev == shared.st_dev)
        return std::string();
    std::string pattern = "/dev/shm/velluma_test_XXXXXX";
    // mkdtemp fills in the trailing X's inside pattern's own buffer, so on success pattern holds
    // the path it made.
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// True when the file system takes a folder of that name.
bool takesName(const std::string& path) {
    // The path must not exist yet, because create_directory returns false for an existing folder.
    // The result is true only when the folder was both made and removed.
    std::error_code error;
    return fs::create_directory(path, error) && fs::remove(path, error);
}

// The captions of the message boxes, in the order shown. Comparing them with a vector checks both
// which boxes appeared and their order.
std::vector<wxString> captions(const ScriptedPort& port) {
    std::vector<wxString> result;
    for (const auto& shown : port.of(Kind::Message)) result.push_back(shown.caption);
    return result;
}

}  // namespace

// Adds helpers over ShellFixture for an open project with history and for scripted runs of the
// create dialog.
class ProjectSwitchTest : public ShellFixture {
protected:
    // A project whose maps all differ from a fresh creation's, with one step of history.
    std::string makeEditedProject(const std::string& name) {
        // An empty folder path means makeProject failed. It is passed on unchanged so that callers
        // can assert on it.
        const std::string folder = makeProject(name);
        if (folder.empty()) return folder;
        NMapTools::nmapManager& engine = nmapManagerInstance;
        // The snapshot is taken before the maps change, so the single undo step holds the freshly
        // made state.
        engine.pushUndo(folder);
        // Random values in ranges that a fresh creation does not produce, so depth, layer and
        // specular maps all differ from a new project's.
        cv::randu(engine.depthMap, 0.0f, 40.0f);
        cv::randu(engine.depthLayers[0], -3.0f, 3.0f);
        cv::randu(engine.specularMap, 0, 255);
        // A constant three-channel map of the depth map's size. A fresh creation leaves the
        // reference map empty.
        engine.refNormalMap =
            cv::Mat(engine.depthMap.size(), CV_32FC3, cv::Scalar(0.1f, -0.2f, 0.9f));
        return folder;
    }

    // Shows the start page's create dialog and clicks the buttons in turn; Cancel ends it when
    // they left it open. True when they did.
    bool runCreateDialog(std::vector<wxButton*> buttons) {
        shadevoxCreateProjDialog* dialog = window->createDialog;
        bool leftOpen = false;
        // The lambda is queued before the request. It therefore runs once the dialog is up and the
        // event loop handles queued calls, and it clicks the buttons in order. Clicking Cancel
        // when the dialog is still modal lets onCreateProjectRequest return. The reference
        // captures stay valid because this function waits for that return.
        window->CallAfter([&] {
            for (wxButton* button : buttons) click(button);
            leftOpen = dialog->IsModal();
            if (leftOpen) click(dialog->cancelButton);
        });
        window->startView->onCreateProjectRequest();
        return leftOpen;
    }
};

// Each row sets up a target folder, opens an edited and modified project, then runs a creation
// into the target. When the outcome is not Created, nothing of the open project may differ: its
// folder, the work folder's entries, every map and its history, the path, the title and the bytes
// of its next save.
TEST_F(ProjectSwitchTest, CreationLeavesTheOpenProjectAsItWas) {
    ASSERT_FALSE(makeProject("first").empty());
    ASSERT_TRUE(openEditor());
    const std::string sprite = writeSprite("new_sprite.png", 40, 30, 200, 90);
    enum class Target {
        OpenProject,
        OtherProject,
        EmptyFolder,
        NewFolder,
        ExtraFiles,
        OnlyNotes,
        PlainFile,
        FolderInTheWay,
        LinkElsewhere,
        LeftFolders,
    };
    enum class Choice { Remembered, WithEnding, WithoutEnding };
    // Stranded: failed, with the earlier files that could not move back kept in a folder.
    enum class Outcome { Nothing, Failed, Created, Stranded };
    // answers are fed to the port in order and boxes are the captions expected. failingWrite is
    // the write number passed to failFileWrite, with 0 failing none. failingLoad damages the
    // layers during the creation's load, and failingMovesBack also stops files moving back. A
    // non-empty folderName replaces the generated target name.
    struct Row {
        std::string name;
        Target target;
        Choice choice;
        std::vector<int> answers;
        std::vector<wxString> boxes;
        Outcome outcome;
        int failingWrite = 0;
        bool failingLoad = false;
        bool failingMovesBack = false;
        std::string folderName = "";
    };
    const wxString replace = "Replace Project?", save = "Save Changes", failed = "Create Failed";
    std::vector<Row> rows = {
        {"the remembered folder is the open project, No",
         Target::OpenProject,
         Choice::Remembered,
         {wxID_NO},
         {replace},
         Outcome::Nothing},
        {"the remembered folder is the open project, Yes",
         Target::OpenProject,
         Choice::Remembered,
         {wxID_YES},
         {replace},
         Outcome::Created},
        {"a remembered project folder, No",
         Target::OtherProject,
         Choice::Remembered,
         {wxID_NO},
         {replace},
         Outcome::Nothing},
        {"an existing folder chosen without the ending",
         Target::OtherProject,
         Choice::WithoutEnding,
         {wxID_YES, wxID_NO},
         {replace, save},
         Outcome::Created},
        // The file dialog asked about the name it returned.
        {"an existing folder chosen with the ending",
         Target::OtherProject,
         Choice::WithEnding,
         {wxID_NO},
         {save},
         Outcome::Created},
        {"an empty folder",
         Target::EmptyFolder,
         Choice::Remembered,
         {wxID_NO},
         {save},
         Outcome::Created},
        {"a new folder",
         Target::NewFolder,
         Choice::WithoutEnding,
         {wxID_NO},
         {save},
         Outcome::Created},
        {"a folder holding files of the user's",
         Target::ExtraFiles,
         Choice::Remembered,
         {wxID_YES, wxID_NO},
         {replace, save},
         Outcome::Created},
        {"a folder holding only a file of the user's",
         Target::OnlyNotes,
         Choice::Remembered,
         {wxID_YES, wxID_NO},
         {replace, save},
         Outcome::Created},
        {"a file, not a folder",
         Target::PlainFile,
         Choice::WithEnding,
         {wxID_NO},
         {save, failed},
         Outcome::Failed},
        {"the load after the swap fails",
         Target::OpenProject,
         Choice::Remembered,
         {wxID_YES},
         {replace, failed},
         Outcome::Failed,
         0,
         true},
        {"a folder named like a project file",
         Target::FolderInTheWay,
         Choice::Remembered,
         {wxID_YES, wxID_NO},
         {replace, save, failed},
         Outcome::Failed},
        {"no file moves back after the load fails",
         Target::OtherProject,
         Choice::Remembered,
         {wxID_YES, wxID_NO},
         {replace, save, failed},
         Outcome::Stranded,
         0,
         true,
         true},
        // Only the program's own folders, left by interrupted creations.
        {"folders of an earlier creation",
         Target::LeftFolders,
         Choice::Remembered,
         {wxID_NO},
         {save},
         Outcome::Created},
    };
    // The destructor removes the folder on the other file system however the test ends, including
    // an assertion that returns early.
    struct RemovedFolder {
        std::string path;
        ~RemovedFolder() {
            std::error_code error;
            if (!path.empty()) fs::remove_all(path, error);
        }
    } elsewhere{folderOnAnotherFileSystem(work.path())};
    // The linked-folder row is added only when such a folder could be made.
    if (!elsewhere.path.empty()) {
        rows.push_back({"a link to a folder on another file system",
                        Target::LinkElsewhere,
                        Choice::Remembered,
                        {wxID_YES, wxID_NO},
                        {replace, save},
                        Outcome::Created});
    } else {
        std::cout << "Skipped the linked folder: no other file system at /dev/shm\n";
    }
    // 240 letters plus the 9 bytes of ".NormProj" make 249 bytes. The row uses it as folderName,
    // so it becomes the target's name.
    const std::string longName = std::string(240, 'l') + ".NormProj";
    if (takesName(work.file(longName))) {
        rows.push_back({"a 249-byte name",
                        Target::OtherProject,
                        Choice::Remembered,
                        {wxID_YES, wxID_NO},
                        {replace, save},
                        Outcome::Created,
                        0,
                        false,
                        false,
                        longName});
    } else {
        std::cout << "Skipped the 249-byte name: the file system refuses it\n";
    }
    // Every write of a creation in turn; the first that fails nothing ends the rows.
    const size_t firstWriteRow = rows.size();
    // Row n fails the nth write of a creation. The loop below stops at the first row whose
    // creation succeeds anyway. The check there needs that row's write number to be at least 8, so
    // each of writes 1 to 7 must have been caught.
    for (int write = 1; write <= 20; ++write)
        rows.push_back({"write " + std::to_string(write) + " fails",
                        Target::OpenProject,
                        Choice::Remembered,
                        {wxID_YES},
                        {replace, failed},
                        Outcome::Failed,
                        write});
    bool writesExhausted = false;

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        // For OpenProject the name "open<i>" matches the project made below from the same name.
        // The target is then the open project's own folder.
        const std::string target = !row.folderName.empty() ? work.file(row.folderName)
                                   : row.target == Target::OpenProject
                                       ? work.file("open" + std::to_string(i) + ".NormProj")
                                       : work.file("target" + std::to_string(i) + ".NormProj");
        // Made elsewhere, then moved or linked into place.
        const std::string made = row.target == Target::LinkElsewhere
                                     ? elsewhere.path + "/linked.NormProj"
                                     : work.file("made" + std::to_string(i) + ".NormProj");
        // These targets hold a real project made from a small sprite. It is built at another path
        // and then renamed or linked into place, so the target itself never took part in a
        // creation.
        if (row.target == Target::OtherProject || row.target == Target::ExtraFiles ||
            row.target == Target::FolderInTheWay || row.target == Target::LinkElsewhere) {
            ASSERT_TRUE(window->createProjectFromImage(made, writeSprite("old.png", 24)));
            if (row.target == Target::LinkElsewhere)
                fs::create_directory_symlink(made, target);
            else
                fs::rename(made, target);
        }
        // normal.png is replaced by a folder holding a user's file, so the creation's own
        // normal.png collides with it. The expected message names it as "normal.png (a folder)".
        if (row.target == Target::FolderInTheWay) {
            fs::remove(NMapTools::normalPngPath(target));
            fs::create_directory(NMapTools::normalPngPath(target));
            std::ofstream(NMapTools::normalPngPath(target) + "/mine.txt") << "the artist's";
        }
        std::string leftBuild, leftAside;
        // Swap folders of both kinds are left in the target, each holding a normal.png. After a
        // creation the build folder must be gone, while the aside folder keeps its bytes.
        if (row.target == Target::LeftFolders) {
            fs::create_directory(target);
            leftBuild = NMapTools::makeSwapFolder(target, NMapTools::SwapFolder::build);
            leftAside = NMapTools::makeSwapFolder(target, NMapTools::SwapFolder::aside);
            ASSERT_FALSE(leftBuild.empty() || leftAside.empty());
            std::ofstream(leftBuild + "/normal.png") << "new";
            std::ofstream(leftAside + "/normal.png") << "the artist's earlier map";
        }
        // Files of the user's beside an existing project. They must come through a creation byte
        // for byte.
        if (row.target == Target::ExtraFiles) {
            std::ofstream(target + "/notes.txt") << "the artist's notes";
            fs::copy_file(sprite, target + "/sketch.png");
        }
        // A folder holding nothing but a user's file. It draws the "already holds files" question
        // instead of the replace question.
        if (row.target == Target::OnlyNotes) {
            fs::create_directory(target);
            std::ofstream(target + "/notes.txt") << "the artist's notes";
        }
        if (row.target == Target::EmptyFolder) fs::create_directory(target);
        if (row.target == Target::PlainFile) std::ofstream(target) << "not a folder";
        // The open project is made after the target, so it is the project that is current. It is
        // saved and marked modified, so leaving it raises the Save Changes box when a row expects
        // one.
        const std::string open = row.target == Target::OpenProject
                                     ? makeEditedProject("open" + std::to_string(i))
                                     : makeEditedProject("edited" + std::to_string(i));
        ASSERT_FALSE(open.empty());
        ASSERT_TRUE(window->saveProjectData(open));
        window->editorView->module->modified = true;
        const auto savedFiles = dataFiles(open);
        const std::vector<cv::Mat> maps = engineMaps(nmapManagerInstance);
        const wxString title = window->GetTitle();

        shadevoxCreateProjDialog* dialog = window->createDialog;
        // A first showing picks the target with the folder button and is cancelled. The dialog
        // then remembers the folder, and the real run needs only the image and OK buttons.
        if (row.choice == Choice::Remembered) {
            port.paths = {wxString::FromUTF8(target)};
            runCreateDialog({dialog->folderButton, dialog->cancelButton});
        }
        // The before-states are taken after the remembering run, so that run's effects are not
        // counted as the creation's.
        const auto targetBefore = contents(target);
        const auto openBefore = contents(open);
        const auto workBefore = entries(work.path());
        port.shown.clear();
        port.answers.assign(row.answers.begin(), row.answers.end());
        port.paths.clear();
        if (row.choice == Choice::WithEnding) port.paths.push_back(wxString::FromUTF8(target));
        // Trimming 9 bytes removes ".NormProj": ".../target6.NormProj" becomes ".../target6". The
        // folder button's path is queued first and the sprite for the image button after it.
        if (row.choice == Choice::WithoutEnding)
            port.paths.push_back(wxString::FromUTF8(target.substr(0, target.size() - 9)));
        port.paths.push_back(wxString::FromUTF8(sprite));
        NMapTools::failFileWrite(row.failingWrite);
        // Failing moves back also needs the load to fail, so that hook damages the layers too.
        setCreationLoadTestHook(row.failingMovesBack ? damageLayersAndFailMoves
                                : row.failingLoad    ? damageLayers
                                                     : nullptr);
        const bool leftOpen =
            row.choice == Choice::Remembered
                ? runCreateDialog({dialog->imageButton, dialog->okButton})
                : runCreateDialog({dialog->folderButton, dialog->imageButton, dialog->okButton});
        // Write failures, move failures and the hook are cleared before any check. An assertion
        // failure or a continue therefore cannot leave them armed for the next row.
        NMapTools::failFileWrite(0);
        NMapTools::failFileMoves(0);
        setCreationLoadTestHook(nullptr);

        // Only the replace box showing means the creation went through although a write was set to
        // fail. That failed write was past the creation's own.
        if (row.failingWrite > 0 && captions(port) == std::vector<wxString>{replace}) {
            // Past the creation's last write: the failed one was the load's rewrite of an image.
            EXPECT_GT(i - firstWriteRow, 6u) << "a failed write of the creation went unnoticed";
            writesExhausted = true;
            break;
        }
        // The shown captions are listed in the failure message, and the rest of the row is
        // skipped, because its other checks assume these boxes.
        if (captions(port) != row.boxes) {
            wxString shown;
            for (const wxString& caption : captions(port)) shown += "[" + caption + "]";
            ADD_FAILURE() << "the boxes shown were " << shown.utf8_string();
            continue;
        }
        if (row.boxes[0] == replace) {
            // The name is the folder's last path part, such as "open3.NormProj".
            const wxString name = wxString::FromUTF8(fs::u8path(target).filename().u8string());
            EXPECT_EQ(port.of(Kind::Message)[0].text,
                      row.target == Target::OpenProject
                          ? name + " is the open project. Replace it with a new project?"
                      : row.target == Target::OnlyNotes
                          ? "The folder " + name +
                                " already holds files. Create the project in it? Files that are "
                                "not the project's stay."
                          : "A project named " + name + " already exists. Replace it?");
        }
        const wxString lastText = port.of(Kind::Message).back().text;
        if (row.target == Target::FolderInTheWay) {
            EXPECT_EQ(lastText,
                      "The project could not be written to the chosen folder. These are in the "
                      "way of its files:\nnormal.png (a folder)");
        }
        // The message ends with the path of the folder that keeps the earlier files. That folder
        // must sit directly inside the target and hold every entry the target had before, with the
        // same bytes.
        if (row.outcome == Outcome::Stranded) {
            const wxString intro =
                "The project could not be created, and some of the folder's earlier files could "
                "not be moved back. They are kept in this folder:\n";
            EXPECT_TRUE(lastText.StartsWith(intro)) << lastText.utf8_string();
            const std::string kept = lastText.Mid(intro.size()).utf8_string();
            EXPECT_EQ(fs::path(kept).parent_path(), fs::path(target));
            const auto keptFiles = contents(kept);
            for (const auto& [name, bytes] : targetBefore)
                EXPECT_TRUE(keptFiles.count(name) && keptFiles.at(name) == bytes) << name;
        }
        // The dialog stays open only after a No to the first question. Both a creation and a
        // failure close it.
        EXPECT_EQ(leftOpen, row.outcome == Outcome::Nothing);
        // A stranded row has moved the target's files into the kept folder, so only the target's
        // unchanged state is skipped for it. The single undo step is makeEditedProject's, and the
        // final save proves the in-memory project still writes the same bytes.
        if (row.outcome != Outcome::Created) {
            if (row.outcome != Outcome::Stranded) {
                EXPECT_TRUE(contents(target) == targetBefore) << "the folder changed";
            }
            EXPECT_TRUE(contents(open) == openBefore) << "the open project's folder changed";
            EXPECT_EQ(entries(work.path()), workBefore);
            expectSameMaps(maps, engineMaps(nmapManagerInstance));
            EXPECT_EQ(nmapManagerInstance.undoList.size(), 1u);
            EXPECT_EQ(currentProjectPath, open);
            EXPECT_EQ(window->GetTitle(), title);
            ASSERT_TRUE(window->saveProjectData(open));
            EXPECT_TRUE(dataFiles(open) == savedFiles) << "the next save differs";
            continue;
        }
        // A file comparison rather than a string one, so a target reached through a link also
        // matches.
        EXPECT_TRUE(sameFile(currentProjectPath, target));
        // 40 rows come from the new sprite. An empty reference map with no data file shows that
        // nothing of an earlier project's reference was kept.
        EXPECT_EQ(nmapManagerInstance.textureMap.rows, 40);
        EXPECT_TRUE(nmapManagerInstance.refNormalMap.empty());
        for (const char* name : {"texture.png", "normal.png", "specular.png", "ambient.png",
                                 "depth.data", "layers.data", "specular.data"})
            EXPECT_TRUE(fileExists(target + "/" + name)) << name;
        EXPECT_FALSE(fs::exists(NMapTools::refNormalDataPath(target)));
        // A specular.data that was there before must have been rewritten.
        if (targetBefore.count("specular.data")) {
            EXPECT_NE(readFileBytes(NMapTools::specularDataPath(target)),
                      targetBefore.at("specular.data"));
        }
        for (const char* name : {"notes.txt", "sketch.png"}) {
            if (targetBefore.count(name)) {
                EXPECT_EQ(readFileBytes(target + "/" + name), targetBefore.at(name)) << name;
            }
        }
        // When the target is the open project's folder it was replaced. Otherwise that folder must
        // be untouched.
        if (target != open) {
            EXPECT_TRUE(contents(open) == openBefore);
        }
        if (row.target == Target::LeftFolders) {
            EXPECT_FALSE(fs::exists(leftBuild));
            EXPECT_EQ(readFileBytes(leftAside + "/normal.png"),
                      targetBefore.at(fs::path(leftAside).filename().u8string() + "/normal.png"));
        }
        // Inserting the target's name adds nothing when it was already there. Any other new entry,
        // such as a leftover build folder, fails the check.
        auto workAfter = workBefore;
        workAfter.insert(fs::u8path(target).filename().u8string());
        EXPECT_EQ(entries(work.path()), workAfter);
    }
    // Stays false when all twenty write rows failed, meaning no row reached past the creation's
    // last write.
    EXPECT_TRUE(writesExhausted) << "no creation succeeded with a late write failing";
}

TEST_F(ProjectSwitchTest, AddedExtensionsAskBeforeReplacing) {
    // An older project of the same name, with its own mask and a reference map of another size.
    const std::string hero = makeEditedProject("hero");
    ASSERT_FALSE(hero.empty());
    nmapManagerInstance.refNormalMap = cv::Mat(5, 7, CV_32FC3, cv::Scalar(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(window->saveProjectData(hero));
    // Index 3 of dataFiles is specular.data.
    const auto oldFiles = dataFiles(hero);
    ASSERT_FALSE(makeProject("elsewhere").empty());
    shadevoxCreateProjDialog* dialog = window->createDialog;
    const std::string sprite = writeSprite("new_hero.png", 32, 40, 90, 250);

    // No drops the choice and writes nothing; Yes is the answer for the rest of the showing.
    port.answers = {wxID_NO, wxID_YES};
    port.paths = {wxString::FromUTF8(work.file("hero")), wxString::FromUTF8(work.file("hero")),
                  wxString::FromUTF8(sprite)};
    bool choiceDropped = false, filesKept = false;
    // Only the first click's effect is inspected: the folder stays unchosen and the old files are
    // unchanged before the Yes. Cancel is clicked only if OK left the dialog open.
    window->CallAfter([&] {
        dialog->folderChosen = false;
        click(dialog->folderButton);
        choiceDropped = !dialog->folderChosen;
        filesKept = dataFiles(hero) == oldFiles;
        click(dialog->folderButton);
        click(dialog->imageButton);
        click(dialog->okButton);
        if (dialog->IsModal()) click(dialog->cancelButton);
    });
    window->startView->onCreateProjectRequest();
    EXPECT_TRUE(choiceDropped);
    EXPECT_TRUE(filesKept);
    ASSERT_EQ(captions(port), (std::vector<wxString>{"Replace Project?", "Replace Project?"}));
    const auto question = port.of(Kind::Message)[0];
    EXPECT_EQ(question.text, "A project named hero.NormProj already exists. Replace it?");
    // No is the default button, so pressing Enter keeps the old project.
    EXPECT_EQ(question.style, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);

    // A new project, none of whose data comes from the old one.
    EXPECT_EQ(currentProjectPath, hero);
    EXPECT_EQ(nmapManagerInstance.textureMap.rows, 32);
    EXPECT_TRUE(nmapManagerInstance.refNormalMap.empty());
    EXPECT_FALSE(fs::exists(NMapTools::refNormalDataPath(hero)));
    EXPECT_NE(readFileBytes(NMapTools::specularDataPath(hero)), oldFiles[3]);
    // Page 1 is the editor, which a successful creation opens.
    EXPECT_EQ(window->pageBook->GetSelection(), 1);

    // The next showing remembers the folder but not the answer.
    const auto newFiles = dataFiles(hero);
    port.shown.clear();
    // Only No is queued, so a second question on OK shows that the earlier Yes was not kept. No
    // then leaves the dialog open and writes nothing.
    port.answers = {wxID_NO};
    bool leftOpen = false;
    window->CallAfter([&] {
        click(dialog->okButton);
        leftOpen = dialog->IsModal();
        if (leftOpen) click(dialog->cancelButton);
    });
    window->startView->onCreateProjectRequest();
    EXPECT_TRUE(leftOpen);
    EXPECT_EQ(captions(port), std::vector<wxString>{"Replace Project?"});
    EXPECT_TRUE(dataFiles(hero) == newFiles);
}

TEST_F(ProjectSwitchTest, AMovieNameWithAnAddedEndingAsksBeforeReplacing) {
    ASSERT_FALSE(makeProject("movie").empty());
    ASSERT_TRUE(openEditor());
    WinShadevoxMeshPanel* view = window->editorView;
    SXNormalModule& module = *view->module;
    const std::string clip = work.file("clip.mp4");
    std::ofstream(clip) << "an older movie";

    // "clip" without its ending matches the existing clip.mp4 and draws a question. No leaves no
    // recording pending, and Yes makes one pending. The file stays at its 14 bytes either way,
    // since only a request is made.
    for (int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer == wxID_YES ? "Yes" : "No");
        port.shown.clear();
        port.answers = {answer};
        port.paths = {wxString::FromUTF8(work.file("clip"))};
        view->onExportMovieRequest();
        ASSERT_EQ(port.of(Kind::Message).size(), 1u);
        const auto question = port.of(Kind::Message)[0];
        EXPECT_EQ(question.caption, "Replace Movie?");
        EXPECT_EQ(question.text, "clip.mp4 already exists. Replace it?");
        EXPECT_EQ(question.style, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
        EXPECT_EQ(module.recordRequestPending, answer == wxID_YES);
        EXPECT_EQ(readFileBytes(clip).size(), 14u);
        module.recordRequestPending = false;
    }
    // The name chosen with its ending was the file dialog's to question.
    port.shown.clear();
    // A name chosen with its ending raises no question, and the recording goes pending at once.
    port.paths = {wxString::FromUTF8(clip)};
    view->onExportMovieRequest();
    EXPECT_TRUE(port.of(Kind::Message).empty());
    EXPECT_TRUE(module.recordRequestPending);
    module.recordRequestPending = false;
}

// Every action is run against every answer, 5 × 6 runs. Each run opens a fresh project with
// changed depth, so a save shows up as changed depth.data bytes.
TEST_F(ProjectSwitchTest, ChangesAreSavedOrKeptBeforeAnotherProjectOrTheStartPageExit) {
    const std::string other = makeProject("other");
    ASSERT_FALSE(other.empty());
    const std::string sprite = writeSprite("created.png", 32);

    // Each action as the artist starts it; the page it starts on.
    const struct {
        const char* name;
        int page;
        std::function<void(const std::string&)> run;
    } kActions[] = {
        {"Open Project", 1,
         [this](const std::string& target) {
             port.paths.push_front(wxString::FromUTF8(target));
             runMenu(window->openItem->GetId());
         }},
        {"Open Recent", 1,
         [this](const std::string& target) {
             window->fileHistory->AddFileToHistory(wxString::FromUTF8(target));
             runMenu(wxID_FILE1);
         }},
        {"start page Open", 0,
         [this](const std::string& target) {
             port.paths.push_front(wxString::FromUTF8(target));
             window->startView->onOpenProjectRequest();
             // A few event rounds let the queued open finish.
             for (int i = 0; i < 5; ++i) pumpOnce();
         }},
        {"start page Create", 0,
         [this, &sprite](const std::string&) {
             // The lambda captures sprite by reference, and sprite outlives the loop that calls
             // it.
             createThroughStartScreen(work.file("created"), sprite);
         }},
        {"start page Exit", 0,
         [this](const std::string&) {
             // Calling exit from inside the toolkit's callback must not ask straight away. The
             // question comes only in the event rounds after it.
             window->startView->module->exitProcess(0);
             EXPECT_TRUE(port.shown.empty()) << "asked inside the toolkit's callback";
             for (int i = 0; i < 5; ++i) pumpOnce();
         }},
    };
    const struct {
        const char* name;
        bool modified;
        bool breakSave;
        std::vector<int> answers;
        std::vector<wxString> boxes;
        bool goesOn;
        bool saved;
    } kAnswers[] = {
        {"unmodified", false, false, {}, {}, true, false},
        {"Cancel", true, false, {wxID_CANCEL}, {"Save Changes"}, false, false},
        {"No", true, false, {wxID_NO}, {"Save Changes"}, true, false},
        {"Yes", true, false, {wxID_YES}, {"Save Changes"}, true, true},
        {"Yes, save fails, stop",
         true,
         true,
         {wxID_YES, wxID_NO},
         {"Save Changes", "Save Failed"},
         false,
         false},
        {"Yes, save fails, go on",
         true,
         true,
         {wxID_YES, wxID_YES},
         {"Save Changes", "Save Failed"},
         true,
         false},
    };
    int run = 0;
    for (const auto& action : kActions) {
        for (const auto& answer : kAnswers) {
            SCOPED_TRACE(::testing::Message() << action.name << ", " << answer.name);
            const std::string open = makeProject("open" + std::to_string(run++));
            ASSERT_FALSE(open.empty());
            ASSERT_TRUE(openEditor());
            // The created folder is removed each run, so start page Create never meets an existing
            // project and a replace question.
            fs::remove_all(work.file("created.NormProj"));
            window->editorView->module->modified = answer.modified;
            // A change to every depth value, so a save is sure to write different bytes.
            nmapManagerInstance.depthMap += 1.0f;
            const std::vector<char> depth = readFileBytes(NMapTools::depthDataPath(open));
            // A folder in place of depth.data makes its write fail.
            if (answer.breakSave) {
                fs::remove(NMapTools::depthDataPath(open));
                fs::create_directory(NMapTools::depthDataPath(open));
            }
            // Page 0 is the start page and page 1 the editor, as each action starts there.
            window->showPage(action.page);
            port.shown.clear();
            port.answers.assign(answer.answers.begin(), answer.answers.end());

            action.run(other);

            ASSERT_EQ(captions(port), answer.boxes);
            if (answer.boxes.size() == 2) {
                EXPECT_EQ(port.of(Kind::Message)[1].text,
                          "The project's data files could not be written. Continue without "
                          "saving?");
            }
            if (!answer.boxes.empty()) {
                // The save question offers Cancel beside Yes and No.
                EXPECT_EQ(port.of(Kind::Message)[0].style, wxYES_NO | wxCANCEL);
            }
            const bool exits = std::string(action.name) == "start page Exit";
            // An exit shows up as one port entry only when the answer lets it go on.
            EXPECT_EQ(port.of(Kind::Exit).size(), exits && answer.goesOn ? 1u : 0u);
            if (!exits) {
                // Going on leaves the old project and ends on the editor. Stopping keeps the
                // project and the page the action began on.
                EXPECT_EQ(currentProjectPath != open, answer.goesOn);
                EXPECT_EQ(window->pageBook->GetSelection(), answer.goesOn ? 1 : action.page);
            }
            // With a broken save the path is a folder, so there are no bytes to compare.
            if (!answer.breakSave) {
                EXPECT_EQ(readFileBytes(NMapTools::depthDataPath(open)) != depth, answer.saved);
            }
            // Clears whichever depth entry is left at that path, the file or the breakSave folder.
            fs::remove_all(NMapTools::depthDataPath(open));
        }
    }
}

TEST_F(ProjectSwitchTest, RecentProjectThatFailsToLoadStaysOnThePage) {
    ASSERT_FALSE(makeProject("kept").empty());
    // A recent entry for a project that does not exist.
    window->fileHistory->AddFileToHistory(wxString::FromUTF8(work.file("gone.NormProj")));
    window->showPage(0);
    runMenu(wxID_FILE1);
    EXPECT_EQ(captions(port), std::vector<wxString>{"Invalid Project"});
    EXPECT_EQ(window->pageBook->GetSelection(), 0);
}

// While either recording flag is set, none of the five commands may ask anything, switch project,
// change page or undo and redo the layer.
TEST_F(ProjectSwitchTest, NothingSwitchesWhileARecordingIsCaptured) {
    const std::string open = makeProject("recording");
    ASSERT_FALSE(open.empty());
    const std::string other = makeProject("elsewhere");
    ASSERT_FALSE(other.empty());
    ASSERT_TRUE(window->loadProject(open));
    ASSERT_TRUE(openEditor());
    SXNormalModule& module = *window->editorView->module;
    // The undo step is taken before the layer changes, so a running undo would show in the layer.
    nmapManagerInstance.pushUndo(open);
    nmapManagerInstance.depthLayers[0] += 2.0f;
    const cv::Mat layer = nmapManagerInstance.depthLayers[0].clone();
    window->fileHistory->AddFileToHistory(wxString::FromUTF8(other));

    for (bool* flag : {&module.recording, &module.recordRequestPending}) {
        *flag = true;
        for (int id :
             {window->openItem->GetId(), static_cast<int>(wxID_FILE1), window->wizardItem->GetId(),
              window->undoItem->GetId(), window->redoItem->GetId()}) {
            // The path is set for every command, so Open would have a project to load if it ran.
            port.paths = {wxString::FromUTF8(other)};
            runMenu(id);
            EXPECT_TRUE(port.shown.empty()) << id;
            EXPECT_EQ(currentProjectPath, open) << id;
            EXPECT_EQ(window->pageBook->GetSelection(), 1) << id;
            EXPECT_TRUE(sameMatrix(nmapManagerInstance.depthLayers[0], layer)) << id;
        }
        *flag = false;
    }
}

TEST_F(ProjectSwitchTest, AReferenceMapMustHaveTheSpritesSize) {
    // A sprite 48 wide and 32 tall.
    wxImage sprite(48, 32);
    // The alpha is made fully opaque.
    sprite.InitAlpha();
    memset(sprite.GetAlpha(), 255, 48 * 32);
    const std::string spritePath = work.file("wide.png");
    ASSERT_TRUE(sprite.SaveFile(spritePath, wxBITMAP_TYPE_PNG));
    const std::string folder = work.file("wide.NormProj");
    ASSERT_TRUE(window->createProjectFromImage(folder, spritePath));
    ASSERT_TRUE(window->loadProject(folder));
    ASSERT_TRUE(openEditor());
    WinShadevoxMeshPanel* view = window->editorView;
    const cv::Mat previous(48, 32, CV_32FC3, cv::Scalar(0.0f, 0.6f, 0.8f));
    nmapManagerInstance.refNormalMap = previous.clone();

    const struct {
        int width, height;
        bool accepted;
    } kCases[] = {{32, 48, false}, {48, 33, false}, {8200, 2, false}, {48, 32, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const std::string path =
            work.file("ref_" + std::to_string(c.width) + "_" + std::to_string(c.height) + ".png");
        wxImage reference(c.width, c.height);
        ASSERT_TRUE(reference.SaveFile(path, wxBITMAP_TYPE_PNG));
        port.shown.clear();
        port.paths = {wxString::FromUTF8(path)};
        view->onLoadRefNormalRequest();
        const cv::Mat& now = nmapManagerInstance.refNormalMap;
        // Accepted replaces the map without any box. A refused size shows one box and keeps the
        // earlier map.
        if (c.accepted) {
            EXPECT_TRUE(port.of(Kind::Message).empty());
            EXPECT_EQ(now.size(), previous.size());
            EXPECT_FALSE(sameMatrix(now, previous));
        } else {
            ASSERT_EQ(port.of(Kind::Message).size(), 1u);
            EXPECT_EQ(port.of(Kind::Message)[0].caption, "Reference Normal Map");
            EXPECT_EQ(port.of(Kind::Message)[0].text,
                      wxString::FromUTF8("The reference normal map must be 48 × 32 pixels, the "
                                         "size of the sprite."));
            EXPECT_TRUE(sameMatrix(now, previous));
        }
    }
}
