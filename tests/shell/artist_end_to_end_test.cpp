// The whole program in one session as an artist uses it: the real main window and views, the
// panels clicked with pointer events, the dialogs answered through the scripted port.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dir.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/simplebook.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <opencv2/core.hpp>
#include <string>
#include <thread>
#include <vector>

#include "modules/normal_module.h"
#include "modules/start_screen_module.h"
#include "movie_reader.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"
#include "recording/video_output_helper.h"
#include "shell/create_project_dialog.h"
#include "shell/editor_view.h"
#include "shell/export_dialog.h"
#include "shell/main_window.h"
#include "shell/start_view.h"
#include "support/event_pump.h"
#include "support/loopback_http_server.h"
#include "support/private_home.h"
#include "support/scripted_port.h"
#include "support/temp_folder.h"
#include "support/window_capture.h"
#include "toolkit/button.h"
#include "toolkit/combo_box.h"
#include "toolkit/list_box.h"
#include "toolkit/popup.h"
#include "toolkit/screen.h"
#include "toolkit/text_box.h"
#include "toolkit/window.h"

namespace {

using panelkit::Widget;

// Reads the whole file as bytes. A file that cannot be opened yields an empty string rather than
// an error.
std::string readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Equal only when size, type and every element match. NORM_INF of the difference is its largest
// absolute element, so zero means identical. Two empty mats of one type count as equal without
// calling norm.
bool sameMat(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type()) return false;
    if (a.empty()) return true;
    return cv::norm(a, b, cv::NORM_INF) == 0.0;
}

// The open project's maps as the engine holds them.
struct EngineMaps {
    // Snapshots of the engine's depth, texture and specular maps, plus one per depth layer.
    cv::Mat depth, texture, specular;
    std::vector<cv::Mat> layers;

    // Deep copies, so later edits to the engine cannot change a snapshot taken earlier.
    static EngineMaps capture() {
        const NMapTools::nmapManager& engine = NMapTools::nmapManagerInstance;
        EngineMaps maps;
        maps.depth = engine.depthMap.clone();
        maps.texture = engine.textureMap.clone();
        maps.specular = engine.specularMap.clone();
        for (const cv::Mat& layer : engine.depthLayers) maps.layers.push_back(layer.clone());
        return maps;
    }
    // Layer counts are compared first, so the loop never indexes past the shorter list.
    bool operator==(const EngineMaps& other) const {
        if (layers.size() != other.layers.size()) return false;
        for (size_t i = 0; i < layers.size(); ++i)
            if (!sameMat(layers[i], other.layers[i])) return false;
        return sameMat(depth, other.depth) && sameMat(texture, other.texture) &&
               sameMat(specular, other.specular);
    }
};

class ArtistSession : public ::testing::Test {
protected:
    void SetUp() override {
        // The process's home (set in main): HOME may not change while the toolkit runs.
        const std::string config = privateHome().file(".config");
        wxFileName::Mkdir(config, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // Nothing listens on the feed's port: the silent check at start-up stays silent.
        const std::string closed = std::to_string(LoopbackHttpServer::closedPort());
        std::ofstream(config + "/SHADEVOX_TRAVO_APP.conf")
            << "UpdateFeed=http://127.0.0.1:" << closed << "/appcast.xml\n"
            << "DocumentationPage=http://127.0.0.1:" << closed << "/docs/\n";
        // The engine and project path are reset before and after each test, so no maps or path
        // carry from one session into the next.
        NMapTools::nmapManagerInstance = NMapTools::nmapManager();
        NMapTools::currentProjectPath.clear();
        window = new MainWindow("Velluma", wxPoint(0, 0), wxSize(1200, 900));
        window->Show();
    }

    void TearDown() override {
        // Destroy defers the deletion, and the pumped turns let it finish before the engine is
        // reset.
        if (window) window->Destroy();
        for (int i = 0; i < 20; ++i) pumpEvents();
        NMapTools::currentProjectPath.clear();
        NMapTools::nmapManagerInstance = NMapTools::nmapManager();
    }

    // Runs event-loop turns until done() holds, for at most the given seconds of wall time.
    bool pumpUntil(const std::function<bool()>& done, int seconds = 20) {
        // done() is checked before every turn and once more at the deadline, so a condition met
        // during the last turn still counts. The 2 ms sleep keeps the loop from spinning.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            pumpEvents();
            wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // Requests one frame at a time and waits until the counter passes its value from before the
    // request, so each counted frame is a new one. Returns false as soon as a frame fails to
    // arrive within pumpUntil's default 20 s.
    bool frames(WinBaseGLPanel* view, int count = 3) {
        for (int i = 0; i < count; ++i) {
            const long target = view->framesDrawn + 1;
            view->requestFrame();
            if (!pumpUntil([&] { return view->framesDrawn >= target; })) return false;
        }
        return true;
    }

    // The event goes straight to the view's handler, so no real pointer is needed. m_leftDown
    // tells the handlers whether the button is held during motion.
    static void sendMouse(WinBaseGLPanel* view, wxEventType type, int x, int y, bool left) {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = left;
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    }
    // Sends only a key-down event. Printable characters and special keys both travel in m_keyCode.
    static void sendKey(WinBaseGLPanel* view, int code) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    }
    // A click at a view pixel, then a few frames so that the panels see it.
    void clickAt(WinBaseGLPanel* view, int x, int y) {
        sendMouse(view, wxEVT_MOTION, x, y, false);
        sendMouse(view, wxEVT_LEFT_DOWN, x, y, true);
        // A frame between press and release, as with a hand on the mouse.
        frames(view, 1);
        sendMouse(view, wxEVT_LEFT_UP, x, y, false);
        frames(view, 2);
    }
    // Centre in view pixels, from the absolute position plus half the size. For a 100x20 widget at
    // (10,40) that is (60,50).
    static wxPoint centreOf(const Widget* widget) {
        const panelkit::Vector2i p = widget->absolutePosition();
        return wxPoint(p.x() + widget->width() / 2, p.y() + widget->height() / 2);
    }
    void clickWidget(WinBaseGLPanel* view, const Widget* widget) {
        // A hidden widget cannot take the click, so the test stops here instead of failing at some
        // later, less clear check.
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->visibleRecursive());
        const wxPoint p = centreOf(widget);
        clickAt(view, p.x, p.y);
    }
    // Opens a combo box and clicks the item with the caption.
    void chooseItem(WinBaseGLPanel* view, panelkit::ComboBox* combo, const std::string& caption) {
        ASSERT_NE(combo, nullptr);
        clickWidget(view, combo);
        ASSERT_TRUE(combo->popup()->visible()) << "the combo box did not open";
        frames(view, 2);
        // Items are matched by exact caption, and the first match is clicked.
        for (panelkit::Button* item : combo->itemButtons())
            if (item->caption() == caption) {
                clickWidget(view, item);
                return;
            }
        FAIL() << "no item " << caption;
    }
    // Clicks into a number box at its right end, clears it and types the text, then Return.
    void typeInto(WinBaseGLPanel* view, panelkit::TextBox* box, const std::string& text) {
        ASSERT_NE(box, nullptr);
        const panelkit::Vector2i p = box->absolutePosition();
        // The click focuses the box and puts the cursor at its end.
        clickAt(view, p.x() + box->width() - 3, p.y() + box->height() / 2);
        ASSERT_TRUE(box->focused()) << "the text box took no focus";
        // Sends two more backspaces than the current text has characters, which leaves the box
        // empty before typing.
        for (size_t i = box->value().size() + 2; i > 0; --i) sendKey(view, WXK_BACK);
        for (char c : text) sendKey(view, c);
        sendKey(view, WXK_RETURN);
        frames(view, 2);
    }
    // A left drag over the view through the points, released at the last one.
    void dragThrough(WinBaseGLPanel* view, const std::vector<wxPoint>& points) {
        // The press lands at the first point, and the first held motion repeats that point, so the
        // stroke starts exactly where it was pressed.
        sendMouse(view, wxEVT_MOTION, points.front().x, points.front().y, false);
        sendMouse(view, wxEVT_LEFT_DOWN, points.front().x, points.front().y, true);
        for (const wxPoint& p : points) sendMouse(view, wxEVT_MOTION, p.x, p.y, true);
        sendMouse(view, wxEVT_LEFT_UP, points.back().x, points.back().y, false);
        frames(view, 3);
    }

    // Takes the same path as a menu click without opening the menu. ProcessEvent runs the handler
    // before returning, including any modal dialog it shows.
    void runMenu(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
    // Matches the label without mnemonics or accelerators. Returns wxNOT_FOUND when no item of any
    // menu carries it.
    int menuId(const wxString& label) {
        wxMenuBar* bar = window->GetMenuBar();
        for (size_t m = 0; m < bar->GetMenuCount(); ++m)
            for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems())
                if (item->GetItemLabelText() == label) return item->GetId();
        return wxNOT_FOUND;
    }
    static void press(wxButton* button) {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    // What the X server shows of the view, saved under artefacts/; fails when it is all black.
    wxImage screenshot(WinBaseGLPanel* view, const std::string& name) {
        frames(view, 2);
        // A drawn frame reaches the server a little later on a busy machine: wait until it shows.
        const auto lit = [](const wxImage& image) {
            long drawn = 0;
            const unsigned char* p = image.GetData();
            for (long i = 0, n = static_cast<long>(image.GetWidth()) * image.GetHeight(); i < n;
                 ++i, p += 3)
                if (p[0] + p[1] + p[2] > 30) ++drawn;
            return drawn;
        };
        wxImage image;
        pumpUntil(
            [&] {
                // Captures afresh on every turn until more than 1000 pixels are lit, for up to 30
                // s.
                image = captureScreenRect(view->GetScreenRect());
                return image.IsOk() && lit(image) > 1000;
            },
            30);
        EXPECT_TRUE(image.IsOk()) << name;
        // An invalid capture cannot be counted or saved, so the function returns at once.
        if (!image.IsOk()) return image;
        EXPECT_GT(lit(image), 1000) << name << ": nothing shown within 30 s";
        wxFileName::Mkdir("artefacts", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(image.SaveFile("artefacts/artist_" + name + ".png", wxBITMAP_TYPE_PNG));
        return image;
    }

    // A sprite: a shaded disc, opaque, on a transparent square.
    std::string writeSprite(const std::string& name, int size) {
        wxImage image(size, size);
        image.InitAlpha();
        // For size 96 the centre is 47.5 and the radius 40.32. Red runs from 240 at the centre
        // down to 120 at the rim, green is half of red and blue a fixed 60. Outside the disc every
        // channel and the alpha are 0.
        const float c = (size - 1) / 2.0f, radius = size * 0.42f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float d = std::hypot(x - c, y - c);
                const bool inside = d <= radius;
                const unsigned char shade =
                    static_cast<unsigned char>(inside ? 120 + 120 * (1.0f - d / radius) : 0);
                image.SetRGB(x, y, shade, inside ? shade / 2 : 0, inside ? 60 : 0);
                image.SetAlpha(x, y, inside ? 255 : 0);
            }
        const std::string path = work.file(name);
        image.SaveFile(path, wxBITMAP_TYPE_PNG);
        return path;
    }

    // Searches the start window's widget tree depth-first for the first button whose caption
    // contains the text. Returns nullptr while the start module or its window does not yet exist.
    panelkit::Button* startButton(const std::string& caption) {
        SXStartScreenModule* module = window->startView->module;
        if (!module || !module->startWindow) return nullptr;
        std::vector<Widget*> open = {module->startWindow};
        while (!open.empty()) {
            Widget* widget = open.back();
            open.pop_back();
            auto* button = dynamic_cast<panelkit::Button*>(widget);
            if (button && button->caption().find(caption) != std::string::npos) return button;
            for (Widget* child : widget->children()) open.push_back(child);
        }
        return nullptr;
    }

    // Clicks the start screen's Create Project and answers its dialog with the folder and the
    // sprite.
    void createFromStartScreen(const std::string& folder, const std::string& sprite) {
        // Paths are queued in the order the dialog's buttons are pressed below: folder first, then
        // image.
        port.paths.push_back(wxString::FromUTF8(folder));
        port.paths.push_back(wxString::FromUTF8(sprite));
        // Taken before the click so that the answer can refer to the dialog.
        shadevoxCreateProjDialog* dialog = window->createDialog;
        bool answered = false;
        panelkit::Button* create = startButton("Create Project");
        ASSERT_NE(create, nullptr);
        ASSERT_TRUE(create->visibleRecursive());
        // The click queues the request; the answer is queued after it and so runs inside the
        // dialog's modal loop (queued again, a bounded number of times, if it comes first).
        const wxPoint p = centreOf(create);
        sendMouse(window->startView, wxEVT_MOTION, p.x, p.y, false);
        sendMouse(window->startView, wxEVT_LEFT_DOWN, p.x, p.y, true);
        sendMouse(window->startView, wxEVT_LEFT_UP, p.x, p.y, false);
        // The answer is requeued at most 199 times. After that it stops, and the failure shows up
        // as the pumpUntil assertion below.
        int retries = 200;
        // Kept in a member so that the lambda can queue itself again. answered and retries live in
        // this frame, which waits in pumpUntil below.
        answerDialog = [this, dialog, &answered, &retries] {
            if (!dialog->IsModal()) {
                if (--retries > 0) window->CallAfter(answerDialog);
                return;
            }
            press(dialog->folderButton);
            press(dialog->imageButton);
            press(dialog->okButton);
            answered = true;
        };
        window->CallAfter(answerDialog);
        // Done only once the buttons have been pressed and the modal loop has ended.
        ASSERT_TRUE(pumpUntil([&] { return answered && !dialog->IsModal(); }))
            << "the create dialog was not answered";
    }

    WinShadevoxMeshPanel* editor() { return window->editorView; }
    SXNormalModule* module() { return window->editorView->module; }

    TempFolder work;
    ScriptedPort port;
    MainWindow* window = nullptr;
    std::function<void()> answerDialog;
};

int countFilesWithEnding(const std::string& folder, const std::string& ending) {
    wxArrayString files;
    // Counts only plain files directly inside the folder whose names end with the given text.
    wxDir::GetAllFiles(wxString::FromUTF8(folder), &files, "*" + wxString(ending), wxDIR_FILES);
    return static_cast<int>(files.size());
}

}  // namespace

TEST_F(ArtistSession, CreateShapeSaveReopenRecordExportAndQuit) {
    // The start view's module exists only once the view has drawn.
    ASSERT_TRUE(pumpUntil([this] { return window->startView->module != nullptr; }))
        << "the start screen never drew";
    ASSERT_TRUE(frames(window->startView, 3));
    screenshot(window->startView, "1_start_screen");

    // Create a project from the sprite on the start screen.
    const std::string sprite = writeSprite("hero.png", 96);
    const std::string project = work.file("hero.NormProj");
    createFromStartScreen(work.file("hero"), sprite);
    // Creation writes the project folder with all its images and data files at once.
    for (const char* name : {"texture.png", "normal.png", "ambient.png", "specular.png",
                             "depth.data", "layers.data", "specular.data"})
        EXPECT_TRUE(wxFileExists(project + "/" + name)) << name;
    ASSERT_EQ(NMapTools::currentProjectPath, project);
    EXPECT_EQ(window->GetTitle().utf8_string(), project);
    // The book is expected on page 1, the editor. The wizard later returns it to page 0, the start
    // screen.
    EXPECT_EQ(window->pageBook->GetSelection(), 1);
    ASSERT_TRUE(pumpUntil([this] { return module() && module()->panelsBuilt; }))
        << "the editor module was not created";
    ASSERT_TRUE(frames(editor(), 3));
    screenshot(editor(), "2_created");
    EXPECT_TRUE(port.of(ScriptedPort::Kind::Message).empty());

    // Generate with a stronger bevel than the creation's.
    const std::string createdNormal = readBytes(project + "/normal.png");
    // Snapshot before generating, so it can be shown that Generate changes the depth map.
    const EngineMaps created = EngineMaps::capture();
    // The bevel is typed as text and confirmed with Return, the way an artist would enter it.
    typeInto(editor(), module()->bevelFactorBox, "90");
    EXPECT_EQ(module()->bevelFactorBox->value(), "90");
    clickWidget(editor(), module()->generateButton);
    ASSERT_TRUE(frames(editor(), 3));
    const std::string generatedNormal = readBytes(project + "/normal.png");
    EXPECT_NE(generatedNormal, createdNormal) << "Generate did not rewrite normal.png";
    EXPECT_FALSE(sameMat(NMapTools::nmapManagerInstance.depthMap, created.depth));
    EXPECT_TRUE(module()->modified);
    screenshot(editor(), "3_generated");

    // One Paint Height stroke across the middle of the sprite.
    chooseItem(editor(), module()->paintModeCombos.front(), "Paint Height");
    ASSERT_EQ(module()->paintMode, PaintHeight);
    ASSERT_TRUE(module()->paintHeightWindow->visible());
    frames(editor(), 2);
    const EngineMaps generated = EngineMaps::capture();
    const int w = module()->lastViewWidth, h = module()->lastViewHeight;
    // The view position of the world origin. The stroke crosses it sideways in 13 points, from -30
    // to +30 pixels in steps of 5.
    const std::array<float, 2> centre = module()->worldToView({0.0f, 0.0f}, w, h);
    const int cx = static_cast<int>(centre[0]), cy = static_cast<int>(centre[1]);
    std::vector<wxPoint> stroke;
    for (int dx = -30; dx <= 30; dx += 5) stroke.emplace_back(cx + dx, cy);
    dragThrough(editor(), stroke);
    const cv::Mat& depth = NMapTools::nmapManagerInstance.depthMap;
    ASSERT_EQ(depth.size(), generated.depth.size());
    // The element-wise comparison gives a mask that is non-zero wherever the depths differ.
    cv::Mat changed = depth != generated.depth;
    EXPECT_GT(cv::countNonZero(changed), 0) << "the stroke changed no height";
    // The engine's matrices are column-major images: rows are x. The corners are untouched.
    const int last = depth.rows - 1;
    // at() is called with x first, as the row index. The corners lie far from a stroke across the
    // middle.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{0, 0}, {last, 0}, {0, last}, {last, last}})
        EXPECT_EQ(depth.at<float>(x, y), generated.depth.at<float>(x, y));
    const std::string strokeNormal = readBytes(project + "/normal.png");
    EXPECT_NE(strokeNormal, generatedNormal) << "the stroke did not rewrite normal.png";
    screenshot(editor(), "4_stroke");

    // Save: the data files now hold the stroke.
    const std::string createdDepthData = readBytes(project + "/depth.data");
    runMenu(menuId("Save Project"));
    EXPECT_TRUE(port.of(ScriptedPort::Kind::Message).empty());
    EXPECT_NE(readBytes(project + "/depth.data"), createdDepthData);
    // The state right after saving, to be compared after reopening and after exporting.
    const EngineMaps saved = EngineMaps::capture();
    const std::string savedNormal = readBytes(project + "/normal.png");

    // A second project, made from the File menu's wizard page, then the first one again from
    // Open Recent.
    runMenu(menuId("Project Wizard..."));
    ASSERT_EQ(window->pageBook->GetSelection(), 0);
    frames(window->startView, 2);
    const std::string other = work.file("other.NormProj");
    // Saving keeps the changes marked, so the switch asks; just saved, the artist says No.
    port.answers = {wxID_NO};
    createFromStartScreen(work.file("other"), writeSprite("other.png", 40));
    ASSERT_EQ(port.of(ScriptedPort::Kind::Message).size(), 1u);
    EXPECT_EQ(port.of(ScriptedPort::Kind::Message)[0].caption, "Save Changes");
    // Clears the recorded boxes so that later checks start from none.
    port.shown.clear();
    ASSERT_EQ(NMapTools::currentProjectPath, other);
    // The history lists the newest first: the other project at 0, the first one at 1.
    ASSERT_EQ(window->fileHistory->GetCount(), 2u);
    EXPECT_EQ(window->fileHistory->GetHistoryFile(1).utf8_string(), project);
    EXPECT_FALSE(EngineMaps::capture() == saved);
    // wxID_FILE2 is the second recent entry, the first project. Opening it moves it to the top of
    // the history.
    runMenu(wxID_FILE2);
    ASSERT_EQ(NMapTools::currentProjectPath, project);
    EXPECT_EQ(window->GetTitle().utf8_string(), project);
    EXPECT_EQ(window->fileHistory->GetHistoryFile(0).utf8_string(), project);
    // Reopening loads from the saved files, so the maps equal the snapshot taken right after
    // saving and the modified flag ends clear.
    EXPECT_TRUE(EngineMaps::capture() == saved) << "reopening did not reproduce the maps";
    EXPECT_EQ(readBytes(project + "/normal.png"), savedNormal);
    ASSERT_TRUE(frames(editor(), 3));
    EXPECT_FALSE(module()->modified);
    screenshot(editor(), "5_reopened");

    // The animation preview with the fixture animation.
    ASSERT_GE(module()->iconSlots.size(), 4u);
    // Icon slot 3 opens the animation preview. The click lands 30 pixels inside the slot's corner.
    const iconSlot preview = module()->iconSlots[3];
    clickAt(editor(), static_cast<int>(preview.x) + 30, static_cast<int>(preview.y) + 30);
    ASSERT_EQ(module()->viewMode, ViewAnimationPreview);
    // The fixture data folder comes from the environment, and the test cannot go on without it.
    const char* data = std::getenv("VELLUMA_TEST_DATA");
    ASSERT_NE(data, nullptr);
    port.paths.push_back(wxString::FromUTF8(std::string(data) + "/wave_animation.json"));
    clickWidget(editor(), module()->loadAnimationButton);
    ASSERT_TRUE(pumpUntil([this] { return module()->animationManager != nullptr; }))
        << "the animation was not loaded";
    ASSERT_TRUE(frames(editor(), 5));
    // The fixture holds a single clip, wave, whose frames run from 10 to 40.
    ASSERT_EQ(module()->clipsList->items, std::vector<std::string>{"wave"});
    EXPECT_EQ(module()->startFrameBox->value(), "10");
    EXPECT_EQ(module()->endFrameBox->value(), "40");
    screenshot(editor(), "6_animation");

    // Record frames 12 to 16 to a movie; the dialog's name has no ending.
    chooseItem(editor(), module()->animationModeCombos.front(), "Record");
    ASSERT_TRUE(module()->recordWindow->visible());
    typeInto(editor(), module()->startFrameBox, "12");
    typeInto(editor(), module()->endFrameBox, "16");
    EXPECT_EQ(module()->startFrameBox->value(), "12");
    EXPECT_EQ(module()->endFrameBox->value(), "16");
    chooseItem(editor(), module()->recordTypeCombo, "Movie");
    // Recording is finished when the module has neither a recording nor a pending request and the
    // video writer has raised its done flag.
    const auto recorded = [this] {
        return !module()->recording && !module()->recordRequestPending &&
               editor()->videoOutput->doneFlag.load();
    };
    // Given without an ending, so the movie is written to wave.mp4, where decodeMovie below looks
    // for it.
    port.paths.push_back(wxString::FromUTF8(work.file("wave")));
    clickWidget(editor(), module()->recordButton);
    // Asked for the movie's name; the frames are recorded one per paint.
    ASSERT_FALSE(port.of(ScriptedPort::Kind::File).empty());
    // The file dialog was opened with the mp4 filter.
    EXPECT_EQ(port.of(ScriptedPort::Kind::File).back().text, "Movie files (*.mp4)|*.mp4");
    ASSERT_TRUE(pumpUntil(recorded, 60)) << "the movie was not written";
    const DecodedMovie movie = decodeMovie(work.file("wave.mp4"));
    ASSERT_TRUE(movie.opened) << "no movie at wave.mp4";
    // Frames 12 to 16 inclusive make 5 frames.
    EXPECT_EQ(movie.frames.size(), 5u);
    ASSERT_FALSE(movie.frames.empty());
    EXPECT_GT(movie.width, 0);
    EXPECT_GT(movie.height, 0);
    // The lit sprite is in the frames: some pixels are well above black.
    const std::vector<unsigned char>& firstFrame = movie.frames.front();
    // Expects more than 100 byte values above 60 in the first frame.
    EXPECT_GT(
        std::count_if(firstFrame.begin(), firstFrame.end(), [](unsigned char v) { return v > 60; }),
        100);

    // The same frames as PNG images.
    const std::string images = work.file("frames");
    ASSERT_TRUE(wxFileName::Mkdir(images, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // The same frame range again, this time as images in the folder the dialog returns.
    chooseItem(editor(), module()->recordTypeCombo, "Images");
    port.paths.push_back(wxString::FromUTF8(images));
    clickWidget(editor(), module()->recordButton);
    ASSERT_FALSE(port.of(ScriptedPort::Kind::Folder).empty());
    ASSERT_TRUE(pumpUntil(recorded, 60)) << "the images were not written";
    EXPECT_EQ(countFilesWithEnding(images, ".png"), 5);
    wxArrayString frameFiles;
    wxDir::GetAllFiles(wxString::FromUTF8(images), &frameFiles, "*.png", wxDIR_FILES);
    if (!frameFiles.empty()) {
        wxImage frame(frameFiles[0]);
        ASSERT_TRUE(frame.IsOk());
        // The movie's sides are the frames' rounded down to even numbers (4:2:0 colour).
        EXPECT_EQ(frame.GetWidth() & ~1, movie.width);
        EXPECT_EQ(frame.GetHeight() & ~1, movie.height);
    }
    screenshot(editor(), "8_recorded");
    // Recording must have raised no message box. Any box that was shown is reported with its
    // caption and text.
    for (const ScriptedPort::Shown& shown : port.of(ScriptedPort::Kind::Message))
        ADD_FAILURE() << "unexpected box: " << shown.caption << ": " << shown.text;

    // Export every map.
    const std::string exported = work.file("export");
    ASSERT_TRUE(wxFileName::Mkdir(exported, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    port.paths.push_back(wxString::FromUTF8(exported));
    ShadevoxExportDialog* exportDialog = window->exportDialog;
    // Queued before the menu runs, so it executes inside the export dialog's modal loop, ticks all
    // four maps and presses Export.
    window->CallAfter([exportDialog] {
        for (wxCheckBox* box : {exportDialog->normalCheck, exportDialog->ambientCheck,
                                exportDialog->depthCheck, exportDialog->specularCheck})
            box->SetValue(true);
        press(exportDialog->exportButton);
    });
    runMenu(menuId("Export..."));
    // Four checked maps give six files: the list also holds decal.png and depth_bw.png.
    for (const char* name :
         {"normal.png", "ambient.png", "decal.png", "depth.png", "depth_bw.png", "specular.png"})
        EXPECT_TRUE(wxFileExists(exported + "/" + name)) << name;
    // The exported normal map must be byte-equal to the one saved, and the decal and ambient
    // images must equal the project's own files.
    EXPECT_EQ(readBytes(exported + "/normal.png"), savedNormal);
    EXPECT_EQ(readBytes(exported + "/decal.png"), readBytes(project + "/texture.png"));
    EXPECT_EQ(readBytes(exported + "/ambient.png"), readBytes(project + "/ambient.png"));

    // One more stroke, then quit answering Yes to the save question.
    // Back from the preview to editing.
    const iconSlot edit = module()->iconSlots[0];
    // Icon slot 0 leads back to editing the normal map.
    clickAt(editor(), static_cast<int>(edit.x) + 30, static_cast<int>(edit.y) + 30);
    ASSERT_EQ(module()->viewMode, ViewEditNormalMap);
    // The combo shown for the current mode sits at index paintMode - 1. It is used only when the
    // mode has left Paint Height.
    if (module()->paintMode != PaintHeight)
        chooseItem(editor(),
                   module()->paintModeCombos[static_cast<size_t>(module()->paintMode) - 1],
                   "Paint Height");
    ASSERT_EQ(module()->paintMode, PaintHeight);
    frames(editor(), 2);
    std::vector<wxPoint> second;
    // A vertical stroke through the same centre, 13 points from -30 to +30.
    for (int dy = -30; dy <= 30; dy += 5) second.emplace_back(cx, cy + dy);
    dragThrough(editor(), second);
    ASSERT_TRUE(module()->modified);
    const EngineMaps beforeQuit = EngineMaps::capture();
    EXPECT_FALSE(beforeQuit == saved);
    screenshot(editor(), "9_before_quit");
    port.shown.clear();
    // Yes answers the Save Changes box that the exit raises.
    port.answers.push_back(wxID_YES);
    // The test keeps running after the exit, and the port records one Exit with code 0.
    runMenu(wxID_EXIT);
    const std::vector<ScriptedPort::Shown> boxes = port.of(ScriptedPort::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Save Changes");
    const std::vector<ScriptedPort::Shown> exits = port.of(ScriptedPort::Kind::Exit);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].exitCode, 0);
    // What the Yes wrote is what the engine held.
    NMapTools::nmapManager reloaded;
    ASSERT_TRUE(reloaded.loadProjectFiles(project));
    EXPECT_TRUE(sameMat(reloaded.depthMap, beforeQuit.depth));
    ASSERT_EQ(reloaded.depthLayers.size(), beforeQuit.layers.size());
    for (size_t i = 0; i < beforeQuit.layers.size(); ++i)
        EXPECT_TRUE(sameMat(reloaded.depthLayers[i], beforeQuit.layers[i]));
}
