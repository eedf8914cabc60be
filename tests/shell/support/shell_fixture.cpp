/*
 * Runs the main window for GUI tests inside a temporary home with its own activated event loop.
 * SetUp writes a config with both addresses set, resets the normal-map manager and the current
 * project path, opens the window and waits until the start screen has drawn two frames. The
 * helpers pump events one at a time until a condition holds or time runs out, draw and read back a
 * view's pixels, make sprites and projects, and drive buttons and menus by sending events straight
 * to their handlers. TearDown stops the views' refresh timers, destroys the window, pumps, and
 * then removes the record folder.
 */
#include "support/shell_fixture.h"

#include <GL/glew.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "modules/start_screen_module.h"
#include "normalmap/nmap_manager.h"
#include "platform/paths.h"
#include "recording/record_frames.h"
#include "shell/create_project_dialog.h"
#include "shell/editor_view.h"
#include "shell/gl_panel.h"
#include "shell/main_window.h"
#include "shell/start_view.h"

// Equal only with the same size, type and every element; reshape(1) makes one channel so
// countNonZero counts differences in all channels. Two empty matrices of the same size and type
// are equal.
bool sameMatrix(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type()) return false;
    if (a.empty()) return true;
    cv::Mat difference;
    cv::compare(a.reshape(1), b.reshape(1), difference, cv::CMP_NE);
    return cv::countNonZero(difference) == 0;
}

void ShellFixture::SetUp() {
    // An activated loop exists before any wx main loop runs, so pumpOnce has something to dispatch
    // from.
    eventLoop = std::make_unique<wxGUIEventLoop>();
    activator = std::make_unique<wxEventLoopActivator>(eventLoop.get());
    const std::string config = home.file(".config");
    wxFileName::Mkdir(config, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // GTK records every file-history entry in its recently-used list there.
    wxFileName::Mkdir(home.file(".local/share"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // Both addresses are written in advance so the program never stores or uses its defaults
    // during a test.
    std::ofstream(platform::joinPath(config, "SHADEVOX_TRAVO_APP.conf"))
        << "UpdateFeed=http://127.0.0.1:9/appcast.xml\n"
        << "DocumentationPage=http://127.0.0.1:9/docs/\n";
    // A new manager and an empty project path so no state carries over from the previous test.
    NMapTools::nmapManagerInstance = NMapTools::nmapManager();
    NMapTools::currentProjectPath.clear();
    window = new MainWindow("Velluma", wxPoint(50, 50), wxSize(1024, 768));
    window->Show();
    // The start view's module is set once the start screen has drawn.
    ASSERT_TRUE(pumpUntil([this] { return window->startView->module != nullptr; }))
        << "the start screen never drew";
    ASSERT_TRUE(pumpFrames(window->startView, 2));
}

void ShellFixture::TearDown() {
    if (window) {
        // Timers are stopped first so no refresh fires on a view that is being destroyed.
        for (WinBaseGLPanel* view : {static_cast<WinBaseGLPanel*>(window->startView),
                                     static_cast<WinBaseGLPanel*>(window->editorView)})
            if (view->refreshTimer) view->refreshTimer->Stop();
        window->Destroy();
    }
    window = nullptr;
    // Twenty turns let the deferred deletion after Destroy and any queued events run before the
    // record folder goes.
    for (int i = 0; i < 20; ++i) pumpOnce();
    // What the program's exit does: the views, and with them the export workers, are gone.
    removeTempRecordFolder();
    NMapTools::currentProjectPath.clear();
}

void ShellFixture::pumpOnce() {
    // One event at a time, so that a wait checks its condition between events.
    eventLoop->DispatchTimeout(2);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

bool ShellFixture::pumpUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // The condition is checked before each pump and once more after the deadline, so a
        // condition met in the last pump still counts.
        if (done()) return true;
        pumpOnce();
    }
    return done();
}

bool ShellFixture::pumpFrames(WinBaseGLPanel* view, int count) {
    // The views draw on demand: each frame waited for is asked for.
    for (int i = 0; i < count; ++i) {
        // The target comes from the current count, so a frame drawn before the request does not
        // count.
        const long target = view->framesDrawn + 1;
        view->requestFrame();
        // Stops at the first frame not drawn in time and reports false.
        if (!pumpUntil([&] { return view->framesDrawn >= target; })) return false;
    }
    return true;
}

wxImage ShellFixture::readView(WinBaseGLPanel* view) {
    // One frame drawn as the paint handler draws it, read from the back buffer before a swap.
    const wxSize size = view->pixelSize();
    std::vector<unsigned char> rgba(static_cast<size_t>(size.x) * size.y * 4);
    {
        // The panel's mutex is held while its context is current and drawn into and read.
        std::lock_guard<std::mutex> lock(view->panelMutex);
        view->SetCurrent(*view->glContext);
        glClearColor(view->clearColour[0], view->clearColour[1], view->clearColour[2],
                     view->clearColour[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        view->renderFrame();
        glFinish();
        // The default framebuffer, so the read is from the window's back buffer; alignment 1 reads
        // rows without padding.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    wxImage image(size.x, size.y);
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            // OpenGL rows start at the bottom, so image row 0 takes the last row read; alpha is
            // dropped.
            const size_t row = static_cast<size_t>(size.y - 1 - y);
            const unsigned char* source = &rgba[(row * size.x + x) * 4];
            unsigned char* target = rgb + (static_cast<size_t>(y) * size.x + x) * 3;
            target[0] = source[0];
            target[1] = source[1];
            target[2] = source[2];
        }
    return image;
}

std::string ShellFixture::saveArtefact(const wxImage& image, const std::string& name) {
    wxFileName::Mkdir("artefacts", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // The path is relative to the working directory; it is returned so a failing test can name the
    // file.
    const std::string path = "artefacts/" + name + ".png";
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

std::string ShellFixture::writeSprite(const std::string& name, int size, unsigned char r,
                                      unsigned char g, unsigned char b) {
    wxImage image(size, size);
    image.InitAlpha();
    // For size 64 the centre is 31.5 and the radius 25.6; pixels outside are transparent black.
    const float centre = (size - 1) / 2.0f, radius = size * 0.4f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool inside = std::hypot(x - centre, y - centre) <= radius;
            image.SetRGB(x, y, inside ? r : 0, inside ? g : 0, inside ? b : 0);
            image.SetAlpha(x, y, inside ? 255 : 0);
        }
    const std::string path = work.file(name);
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

std::string ShellFixture::createThroughStartScreen(const std::string& folder,
                                                   const std::string& sprite) {
    // Queued in the order the dialog asks for them: the folder button first, then the image
    // button.
    port.paths.push_back(wxString::FromUTF8(folder));
    port.paths.push_back(wxString::FromUTF8(sprite));
    shadevoxCreateProjDialog* dialog = window->createDialog;
    // Runs inside the dialog's modal loop.
    window->CallAfter([dialog] {
        click(dialog->folderButton);
        click(dialog->imageButton);
        click(dialog->okButton);
    });
    window->startView->onCreateProjectRequest();
    // Returns the folder with the project extension, as the shell names it.
    return withProjectExtension(wxString::FromUTF8(folder)).utf8_string();
}

std::string ShellFixture::makeProject(const std::string& name, int spriteSize) {
    const std::string sprite = writeSprite(name + "_sprite.png", spriteSize);
    const std::string folder = work.file(name + ".NormProj");
    // An empty string means creating or loading the project failed.
    if (!window->createProjectFromImage(folder, sprite) || !window->loadProject(folder)) return "";
    return folder;
}

bool ShellFixture::openEditor() {
    window->showPage(1);
    // Showing page 1 is done once the editor view has its module and has drawn two frames.
    return pumpUntil([this] { return window->editorView->module != nullptr; }) &&
           pumpFrames(window->editorView, 2);
}

void ShellFixture::click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    // ProcessEvent calls the handlers at once, without going through the event queue.
    button->GetEventHandler()->ProcessEvent(event);
}

void ShellFixture::runMenu(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

int ShellFixture::menuId(const wxString& label) {
    wxMenuBar* bar = window->GetMenuBar();
    for (size_t m = 0; m < bar->GetMenuCount(); ++m)
        for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems())
            if (item->GetItemLabelText() == label) return item->GetId();
    return wxNOT_FOUND;
}
