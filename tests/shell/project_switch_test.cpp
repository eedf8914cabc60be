// Replacing, creating and leaving a project: nothing of the open project is lost or damaged.
#include <gtest/gtest.h>
#include <wx/filehistory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/simplebook.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <opencv2/core.hpp>

#include "modules/normal_module.h"
#include "modules/start_screen_module.h"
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
    std::vector<cv::Mat> maps = {engine.depthMap.clone(), engine.textureMap.clone(),
                                 engine.ambientMap.clone(), engine.specularMap.clone(),
                                 engine.refNormalMap.clone()};
    for (const cv::Mat& layer : engine.depthLayers) maps.push_back(layer.clone());
    for (const auto* list : {&engine.undoList, &engine.redoList})
        for (const NMapTools::nmapSnapshot& snapshot : *list) {
            for (const cv::Mat* map : {&snapshot.height, &snapshot.sprite, &snapshot.specular})
                maps.push_back(map->clone());
            for (const cv::Mat& layer : snapshot.layers) maps.push_back(layer.clone());
        }
    return maps;
}

void expectSameMaps(const std::vector<cv::Mat>& expected, const std::vector<cv::Mat>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(sameMatrix(expected[i], actual[i])) << "map " << i;
}

const char* const kDataFiles[] = {"depth.data", "layers.data", "ref_normal.data", "specular.data"};

std::vector<std::vector<char>> dataFiles(const std::string& folder) {
    std::vector<std::vector<char>> files;
    for (const char* name : kDataFiles) files.push_back(readFileBytes(folder + "/" + name));
    return files;
}

std::vector<wxString> captions(const ScriptedPort& port) {
    std::vector<wxString> result;
    for (const auto& shown : port.of(Kind::Message)) result.push_back(shown.caption);
    return result;
}

}  // namespace

class ProjectSwitchTest : public ShellFixture {
protected:
    // A project whose maps all differ from a fresh creation's, with one step of history.
    std::string makeEditedProject(const std::string& name) {
        const std::string folder = makeProject(name);
        if (folder.empty()) return folder;
        NMapTools::nmapManager& engine = nmapManagerInstance;
        engine.pushUndo(folder);
        cv::randu(engine.depthMap, 0.0f, 40.0f);
        cv::randu(engine.depthLayers[0], -3.0f, 3.0f);
        cv::randu(engine.specularMap, 0, 255);
        engine.refNormalMap =
            cv::Mat(engine.depthMap.size(), CV_32FC3, cv::Scalar(0.1f, -0.2f, 0.9f));
        return folder;
    }
};

TEST_F(ProjectSwitchTest, CreationLeavesTheOpenProjectAsItWas) {
    const std::string open = makeEditedProject("open");
    ASSERT_FALSE(open.empty());
    ASSERT_TRUE(window->saveProjectData(open));
    const auto savedFiles = dataFiles(open);
    const std::vector<cv::Mat> maps = engineMaps(nmapManagerInstance);
    const wxString title = window->GetTitle();
    std::ofstream(work.file("plain_file")) << "x";
    const std::string sprite = writeSprite("other.png", 64, 30, 200, 90);

    const struct {
        const char* name;
        std::function<void()> attempt;
    } kCases[] = {
        {"the folder cannot be made",
         [&] {
             EXPECT_FALSE(window->createProjectFromImage(work.file("plain_file/new"), sprite));
         }},
        {"created, but the load fails",
         [&] {
             const std::string made = work.file("made.NormProj");
             EXPECT_TRUE(window->createProjectFromImage(made, sprite));
             fs::remove(NMapTools::layersDataPath(made));
             EXPECT_FALSE(window->loadProject(made));
         }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        c.attempt();
        expectSameMaps(maps, engineMaps(nmapManagerInstance));
        EXPECT_EQ(nmapManagerInstance.undoList.size(), 1u);
        EXPECT_EQ(currentProjectPath, open);
        EXPECT_EQ(window->GetTitle(), title);
        ASSERT_TRUE(window->saveProjectData(open));
        EXPECT_TRUE(dataFiles(open) == savedFiles) << "the next save differs";
    }
}

TEST_F(ProjectSwitchTest, AddedExtensionsAskBeforeReplacing) {
    // An older project of the same name, with its own mask and a reference map of another size.
    const std::string hero = makeEditedProject("hero");
    ASSERT_FALSE(hero.empty());
    nmapManagerInstance.refNormalMap = cv::Mat(5, 7, CV_32FC3, cv::Scalar(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(window->saveProjectData(hero));
    const auto oldFiles = dataFiles(hero);
    shadevoxCreateProjDialog* dialog = window->createDialog;

    // No: the choice is dropped and nothing is written.
    port.answers = {wxID_NO};
    port.paths = {wxString::FromUTF8(work.file("hero"))};
    click(dialog->folderButton);
    ASSERT_EQ(port.of(Kind::Message).size(), 1u);
    const auto question = port.of(Kind::Message)[0];
    EXPECT_EQ(question.caption, "Replace Project?");
    EXPECT_EQ(question.text, "A project named hero.NormProj already exists. Replace it?");
    EXPECT_EQ(question.style, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    EXPECT_FALSE(dialog->folderChosen);
    EXPECT_TRUE(dataFiles(hero) == oldFiles);

    // The name already ending in the extension was the file dialog's to question.
    port.shown.clear();
    port.paths = {wxString::FromUTF8(hero)};
    click(dialog->folderButton);
    EXPECT_TRUE(port.of(Kind::Message).empty());
    EXPECT_TRUE(dialog->folderChosen);

    // Yes: a new project, none of whose data comes from the old one.
    port.shown.clear();
    port.answers = {wxID_YES};
    const std::string sprite = writeSprite("new_hero.png", 32, 40, 90, 250);
    EXPECT_EQ(createThroughStartScreen(work.file("hero"), sprite), hero);
    EXPECT_EQ(captions(port), std::vector<wxString>{"Replace Project?"});
    EXPECT_EQ(currentProjectPath, hero);
    EXPECT_EQ(nmapManagerInstance.textureMap.rows, 32);
    EXPECT_TRUE(nmapManagerInstance.refNormalMap.empty());
    EXPECT_FALSE(fs::exists(NMapTools::refNormalDataPath(hero)) &&
                 readFileBytes(NMapTools::refNormalDataPath(hero)) == oldFiles[2]);
    EXPECT_NE(readFileBytes(NMapTools::specularDataPath(hero)), oldFiles[3]);
    EXPECT_EQ(window->pageBook->GetSelection(), 1);
}

TEST_F(ProjectSwitchTest, AMovieNameWithAnAddedEndingAsksBeforeReplacing) {
    ASSERT_FALSE(makeProject("movie").empty());
    ASSERT_TRUE(openEditor());
    WinShadevoxMeshPanel* view = window->editorView;
    SXNormalModule& module = *view->module;
    const std::string clip = work.file("clip.mp4");
    std::ofstream(clip) << "an older movie";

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
    port.paths = {wxString::FromUTF8(clip)};
    view->onExportMovieRequest();
    EXPECT_TRUE(port.of(Kind::Message).empty());
    EXPECT_TRUE(module.recordRequestPending);
    module.recordRequestPending = false;
}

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
             for (int i = 0; i < 5; ++i) pumpOnce();
         }},
        {"start page Create", 0,
         [this, &sprite](const std::string&) {
             createThroughStartScreen(work.file("created"), sprite);
         }},
        {"start page Exit", 0,
         [this](const std::string&) {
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
            fs::remove_all(work.file("created.NormProj"));
            window->editorView->module->modified = answer.modified;
            nmapManagerInstance.depthMap += 1.0f;
            const std::vector<char> depth = readFileBytes(NMapTools::depthDataPath(open));
            if (answer.breakSave) {
                fs::remove(NMapTools::depthDataPath(open));
                fs::create_directory(NMapTools::depthDataPath(open));
            }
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
                EXPECT_EQ(port.of(Kind::Message)[0].style, wxYES_NO | wxCANCEL);
            }
            const bool exits = std::string(action.name) == "start page Exit";
            EXPECT_EQ(port.of(Kind::Exit).size(), exits && answer.goesOn ? 1u : 0u);
            if (!exits) {
                EXPECT_EQ(currentProjectPath != open, answer.goesOn);
                EXPECT_EQ(window->pageBook->GetSelection(), answer.goesOn ? 1 : action.page);
            }
            if (!answer.breakSave) {
                EXPECT_EQ(readFileBytes(NMapTools::depthDataPath(open)) != depth, answer.saved);
            }
            fs::remove_all(NMapTools::depthDataPath(open));
        }
    }
}

TEST_F(ProjectSwitchTest, RecentProjectThatFailsToLoadStaysOnThePage) {
    ASSERT_FALSE(makeProject("kept").empty());
    window->fileHistory->AddFileToHistory(wxString::FromUTF8(work.file("gone.NormProj")));
    window->showPage(0);
    runMenu(wxID_FILE1);
    EXPECT_EQ(captions(port), std::vector<wxString>{"Invalid Project"});
    EXPECT_EQ(window->pageBook->GetSelection(), 0);
}

TEST_F(ProjectSwitchTest, NothingSwitchesWhileARecordingIsCaptured) {
    const std::string open = makeProject("recording");
    ASSERT_FALSE(open.empty());
    const std::string other = makeProject("elsewhere");
    ASSERT_FALSE(other.empty());
    ASSERT_TRUE(window->loadProject(open));
    ASSERT_TRUE(openEditor());
    SXNormalModule& module = *window->editorView->module;
    nmapManagerInstance.pushUndo(open);
    nmapManagerInstance.depthLayers[0] += 2.0f;
    const cv::Mat layer = nmapManagerInstance.depthLayers[0].clone();
    window->fileHistory->AddFileToHistory(wxString::FromUTF8(other));

    for (bool* flag : {&module.recording, &module.recordRequestPending}) {
        *flag = true;
        for (int id :
             {window->openItem->GetId(), static_cast<int>(wxID_FILE1), window->wizardItem->GetId(),
              window->undoItem->GetId(), window->redoItem->GetId()}) {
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
