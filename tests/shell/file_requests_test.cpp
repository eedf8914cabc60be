/*
 * Drives the shell's file requests through the fixture's scripted port, which records each dialog
 * it is asked to show in port.shown and answers from port.paths instead of opening anything. A
 * request object is given a requestCode, and performRequest only queues the matching dialog, so
 * the tests pump events before checking which kind of dialog came up, with what caption, wildcard
 * and parent. Further tests feed chosen paths into the editor view's handlers and check what
 * reaches the module and the video output. The last one loads a reference normal map and checks
 * how its pixel bytes decode into vectors.
 */
#include "shell/file_requests.h"

#include <gtest/gtest.h>
#include <wx/simplebook.h>
#include <wx/utils.h>

#include <opencv2/core.hpp>

#include "modules/normal_module.h"
#include "modules/start_screen_module.h"
#include "normalmap/nmap_manager.h"
#include "recording/video_output_helper.h"
#include "shell/create_project_dialog.h"
#include "shell/editor_view.h"
#include "shell/main_window.h"
#include "shell/start_view.h"
#include "support/shell_fixture.h"

using Kind = ScriptedPort::Kind;

namespace {

// One row per request code: whether the code brings up a dialog at all and, if it does, which
// kind, its caption, and for file dialogs the wildcard the port records as the dialog's text. Rows
// with shows false only check that nothing appears, so their other fields are never read.
struct Expected {
    int code;
    bool shows;
    Kind kind;
    const char* message;
    const char* wildcard;
};

}  // namespace

using FileRequestTest = ShellFixture;

TEST_F(FileRequestTest, StartScreenCodesQueueTheirDialogs) {
    SXBaseFileRequest* request = window->startView->module->fileRequest;
    ASSERT_NE(request, nullptr);
    const Expected kCodes[] = {
        {1, true, Kind::Folder, "Open Normal Map Project Folder", ""},
        {2, true, Kind::Browser, "http://127.0.0.1:9/docs/", ""},
        {5, false, Kind::Message, "", ""},
        {-1, false, Kind::Message, "", ""},
    };
    for (const Expected& c : kCodes) {
        SCOPED_TRACE(c.code);
        port.shown.clear();
        request->requestCode = c.code;
        request->performRequest();
        EXPECT_TRUE(port.shown.empty()) << "a request only queues";
        // Twenty event passes let the queued call run; the count is checked only after them.
        for (int i = 0; i < 20; ++i) pumpOnce();
        ASSERT_EQ(port.shown.size(), c.shows ? 1u : 0u);
        if (!c.shows) continue;
        EXPECT_EQ(port.shown[0].kind, c.kind);
        EXPECT_EQ(port.shown[0].caption, c.message);
    }

    // Code 0 opens the create dialog; cancelling it creates nothing and stays on the start page.
    bool shownModal = false;
    // Code 0 opens the create dialog modally, so the cancel has to happen from inside that
    // dialog's own event loop.
    shadevoxCreateProjDialog* dialog = window->createDialog;
    request->requestCode = 0;
    request->performRequest();
    // Queued after the request, so it runs inside the dialog's modal loop.
    window->CallAfter([&shownModal, dialog] {
        shownModal = dialog->IsModal();
        click(dialog->cancelButton);
    });
    // pumpUntil returns true only once the queued lambda has seen the dialog modal and clicked
    // cancel; a dialog that never opens times out here.
    ASSERT_TRUE(pumpUntil([&] { return shownModal; }));
    EXPECT_TRUE(NMapTools::currentProjectPath.empty());
    // Page 0 of the book is the start page, so a cancelled create leaves the selection there.
    EXPECT_EQ(window->pageBook->GetSelection(), 0);
}

TEST_F(FileRequestTest, EditorCodesQueueTheirDialogsAndWaitNests) {
    ASSERT_FALSE(makeProject("requests").empty());
    ASSERT_TRUE(openEditor());
    SXBaseFileRequest* request = window->editorView->module->fileRequest;
    ASSERT_NE(request, nullptr);
    const Expected kCodes[] = {
        {0, true, Kind::File, "Open PNG file", "PNG files (*.png)|*.png"},
        {1, true, Kind::File, "Open Animation JSON file", "JSON files (*.json)|*.json"},
        {2, true, Kind::File, "Open PNG file", "PNG files (*.png)|*.png"},
        {3, true, Kind::Folder, "Choose Folder to export to...", ""},
        {4, true, Kind::File, "Save Movie file", "Movie files (*.mp4)|*.mp4"},
        {5, false, Kind::File, "", ""},
    };
    for (const Expected& c : kCodes) {
        SCOPED_TRACE(c.code);
        port.shown.clear();
        request->requestCode = c.code;
        request->performRequest();
        EXPECT_TRUE(port.shown.empty());
        for (int i = 0; i < 20; ++i) pumpOnce();
        ASSERT_EQ(port.shown.size(), c.shows ? 1u : 0u);
        if (!c.shows) continue;
        EXPECT_EQ(port.shown[0].kind, c.kind);
        EXPECT_EQ(port.shown[0].caption, c.message);
        if (c.kind == Kind::File) {
            EXPECT_EQ(port.shown[0].text, c.wildcard);
        }
        // Each editor dialog must be parented to the editor view itself.
        EXPECT_EQ(port.shown[0].parent, window->editorView);
    }

    // Waits nest: the busy state lasts until every beginWait is matched by an endWait, so two
    // begins need two ends before wxIsBusy turns false.
    request->beginWait();
    request->beginWait();
    request->endWait();
    EXPECT_TRUE(wxIsBusy());
    request->endWait();
    EXPECT_FALSE(wxIsBusy());
}

TEST_F(FileRequestTest, EditorAnswersReachTheModule) {
    ASSERT_FALSE(makeProject("answers").empty());
    ASSERT_TRUE(openEditor());
    WinShadevoxMeshPanel* view = window->editorView;
    SXNormalModule& module = *view->module;

    // The port answers dialogs in order, one path each: the pattern request takes the first, the
    // animation request the second.
    port.paths = {"/pictures/bricks.png", "/anim/hero.json"};
    view->onChoosePatternRequest();
    EXPECT_EQ(module.patternPath, "/pictures/bricks.png");
    EXPECT_TRUE(module.patternPending);
    // Reset by hand so the next check sees only what the next handler sets.
    module.patternPending = false;
    view->onOpenAnimationRequest();
    EXPECT_EQ(module.animationPath, "/anim/hero.json");
    EXPECT_TRUE(module.animationPending);
    module.animationPending = false;

    // A movie path gets its ending; a second recording waits for the first.
    port.paths = {work.file("take"), work.file("frames")};
    // The chosen path has no ending, so the handler appends .mp4 and passes the same path and the
    // view's pixel width to the module's pending recording.
    view->onExportMovieRequest();
    EXPECT_EQ(view->videoOutput->formatCode, WinVideoRecordHelper::kFormatMovie);
    EXPECT_EQ(view->videoOutput->outputPath, work.file("take.mp4"));
    EXPECT_TRUE(module.recordRequestPending);
    EXPECT_EQ(module.pendingRecordPath, work.file("take.mp4"));
    EXPECT_EQ(module.pendingRecordWidth, view->pixelSize().x);
    port.shown.clear();
    // While a recording request is still pending, the images export asks for no folder and leaves
    // the format at movie.
    view->onExportImagesRequest();
    EXPECT_TRUE(port.shown.empty());
    EXPECT_EQ(view->videoOutput->formatCode, WinVideoRecordHelper::kFormatMovie);

    // With the request cleared but doneFlag false, the export counts as still running and again no
    // dialog appears; only with doneFlag true does the images export take the second path
    // unchanged, with no ending added, and switch to the PNG sequence format.
    module.recordRequestPending = false;
    view->videoOutput->doneFlag = false;
    view->onExportImagesRequest();
    EXPECT_TRUE(port.shown.empty()) << "an export still running";
    view->videoOutput->doneFlag = true;
    view->onExportImagesRequest();
    EXPECT_EQ(view->videoOutput->formatCode, WinVideoRecordHelper::kFormatPngSequence);
    EXPECT_EQ(view->videoOutput->outputPath, work.file("frames"));
    module.recordRequestPending = false;
}

TEST_F(FileRequestTest, ReferenceNormalsKeepTheirColourUnderLowAlpha) {
    // A reference map has the sprite's size: 3 x 2.
    wxImage sprite(3, 2);
    sprite.InitAlpha();
    const std::string spritePath = work.file("small.png");
    ASSERT_TRUE(sprite.SaveFile(spritePath, wxBITMAP_TYPE_PNG));
    const std::string folder = work.file("reference.NormProj");
    ASSERT_TRUE(window->createProjectFromImage(folder, spritePath));
    ASSERT_TRUE(window->loadProject(folder));
    ASSERT_TRUE(openEditor());
    WinShadevoxMeshPanel* view = window->editorView;

    // A normal map whose alpha is low must still decode to its colour's vectors.
    wxImage image(3, 2);
    image.InitAlpha();
    // The alphas run from 0 to 255, so each colour has to come through whatever its alpha is.
    const unsigned char kPixels[6][4] = {{255, 128, 0, 64},    {0, 0, 255, 0},
                                         {128, 128, 255, 255}, {10, 200, 30, 1},
                                         {90, 60, 30, 128},    {255, 255, 255, 255}};
    for (int i = 0; i < 6; ++i) {
        // Pixel i sits at column i % 3, row i / 3; pixel 4, for example, goes to x 1, y 1.
        image.SetRGB(i % 3, i / 3, kPixels[i][0], kPixels[i][1], kPixels[i][2]);
        image.SetAlpha(i % 3, i / 3, kPixels[i][3]);
    }
    const std::string path = work.file("reference.png");
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    port.paths = {wxString::FromUTF8(path)};
    view->onLoadRefNormalRequest();
    const cv::Mat& reference = NMapTools::nmapManagerInstance.refNormalMap;
    ASSERT_EQ(reference.rows, 3);  // engine orientation: a row per image column
    ASSERT_EQ(reference.cols, 2);
    // Each channel decodes as byte / 255 * 2 - 1: 255 gives 1, 0 gives -1 and 128 gives about
    // 0.0039. The map is read at (image x, image y), matching the transposed shape checked above.
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(reference.at<cv::Vec3f>(i % 3, i / 3)[c],
                            kPixels[i][c] / 255.0f * 2.0f - 1.0f)
                << "pixel " << i << " channel " << c;
    // A good load raises no message.
    EXPECT_TRUE(port.of(Kind::Message).empty());

    // A file that does not load keeps the map and says so.
    const cv::Mat kept = reference.clone();
    port.paths = {wxString::FromUTF8(work.file("missing.png"))};
    view->onLoadRefNormalRequest();
    ASSERT_EQ(port.of(Kind::Message).size(), 1u);
    EXPECT_EQ(port.of(Kind::Message)[0].caption, "Invalid Image");
    cv::Mat difference;
    // reshape(1) folds the three float channels into one, because countNonZero takes
    // single-channel input.
    cv::compare(kept.reshape(1), NMapTools::nmapManagerInstance.refNormalMap.reshape(1), difference,
                cv::CMP_NE);
    EXPECT_EQ(cv::countNonZero(difference), 0);
}
