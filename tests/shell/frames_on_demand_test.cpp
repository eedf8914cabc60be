// The views draw a frame only when something on them can have changed.
#include <wx/event.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "modules/normal_module.h"
#include "recording/video_output_helper.h"
#include "shell/editor_view.h"
#include "shell/main_window.h"
#include "shell/start_view.h"
#include "support/shell_fixture.h"
#include "support/sim_desktop.h"
#include "toolkit/screen.h"

namespace {

// Joins the name to the folder named by VELLUMA_TEST_DATA; when the variable is unset the folder
// part is empty and the result is "/" followed by the name.
std::string dataFile(const std::string& name) {
    const char* folder = std::getenv("VELLUMA_TEST_DATA");
    return std::string(folder ? folder : "") + "/" + name;
}

}  // namespace

// Relies on the view's framesAsked and framesDrawn counters and its frameWanted flag to tell
// whether a view goes idle between changes.
class FramesOnDemand : public ShellFixture {
protected:
    // Waits until the view has nothing left to draw.
    bool settle(WinBaseGLPanel* view) {
        return pumpUntil([view] { return !view->frameWanted(); }, std::chrono::seconds(60));
    }
    // The frames the view asks for while events are processed for a second (exposes are not
    // counted).
    long framesAskedInASecond(WinBaseGLPanel* view) {
        const long before = view->framesAsked;
        // A condition that never holds makes pumpUntil process events for the whole second.
        pumpUntil([] { return false; }, std::chrono::seconds(1));
        return view->framesAsked - before;
    }
    // True once at least one more frame has been drawn, within twenty seconds.
    bool drawsAFrame(WinBaseGLPanel* view) {
        const long before = view->framesDrawn;
        return pumpUntil([&] { return view->framesDrawn > before; }, std::chrono::seconds(20));
    }
    // Sets the view as the event's object so handlers that read it find the view, then processes
    // the event at once instead of queuing it.
    static void send(WinBaseGLPanel* view, wxEvent& event) {
        event.SetEventObject(view);
        view->ProcessWindowEvent(event);
    }
};

TEST_F(FramesOnDemand, TheStartScreenIdlesUntilThePointerMoves) {
    WinShadevoxMainMenu* view = window->startView;
    ASSERT_TRUE(settle(view));
    // Once settled, the start screen asks for no frames at all while events are pumped.
    EXPECT_EQ(framesAskedInASecond(view), 0);
    wxMouseEvent motion(wxEVT_MOTION);
    motion.m_x = 20;
    motion.m_y = 20;
    send(view, motion);
    // A single motion must bring a frame, and afterwards the view must go quiet again.
    EXPECT_TRUE(drawsAFrame(view));
    ASSERT_TRUE(settle(view));
    EXPECT_EQ(framesAskedInASecond(view), 0);
}

TEST_F(FramesOnDemand, TheEditorDrawsAfterEachKindOfChangeAndOnlyThen) {
    const std::string folder = makeProject("frames");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(openEditor());
    WinShadevoxMeshPanel* view = window->editorView;
    SXNormalModule* module = view->module;
    ASSERT_NE(module->screen, nullptr);
    ASSERT_TRUE(settle(view));
    EXPECT_EQ(framesAskedInASecond(view), 0) << "an editor with nothing to do drew";

    const std::string pattern = writeSprite("pattern.png", 16);
    bool delayedCallRan = false;
    // Each case makes one change, must bring at least frames draws, then runs after to undo
    // anything that keeps the view drawing, such as a held press or a playing preview, before the
    // check that it idles again.
    struct Case {
        const char* name;
        std::function<void()> change;
        // Frames it must bring at the least: a playing preview keeps drawing.
        int frames = 1;
        std::function<void()> after = [] {};
    };
    const Case cases[] = {
        {"pointer motion",
         [&] {
             wxMouseEvent motion(wxEVT_MOTION);
             motion.m_x = 30;
             motion.m_y = 30;
             send(view, motion);
         }},
        {"key press",
         [&] {
             wxKeyEvent key(wxEVT_KEY_DOWN);
             key.m_keyCode = WXK_LEFT;
             send(view, key);
         }},
        {"resize",
         [&] {
             wxSizeEvent size(view->GetSize());
             send(view, size);
         }},
        {"expose", [&] { view->Refresh(false); }},
        {"textures changed", [&] { module->texturesDirty = true; }},
        {"stroke in progress", [&] { view->dragRouting.press = DragRouting::Press::View; }, 3,
         [&] { view->dragRouting.press = DragRouting::Press::None; }},
        {"view-mode banner", [&] { module->bannerCountdown = 3; }, 3},
        {"toolkit hover", [&] { module->screen->cursorPosCallbackEvent(200.0, 200.0); }},
        {"toolkit delayed call",
         [&] { module->screen->addDelayedCall([&] { delayedCallRan = true; }, 3); }, 3},
        {"pattern request",
         [&] {
             module->patternPath = pattern;
             module->patternPending = true;
         }},
        {"undo", [&] { runMenu(menuId("Undo")); }},
        {"redo", [&] { runMenu(menuId("Redo")); }},
        {"project load", [&] { window->loadProject(folder); }},
        {"animation request and playing preview",
         [&] {
             module->openAnimation(dataFile("wave_animation.json"));
             module->setViewMode(ViewAnimationPreview);
         },
         10, [&] { module->setViewMode(ViewEditNormalMap); }},
        {"recording and its encoding",
         [&] {
             view->videoOutput->formatCode = WinVideoRecordHelper::kFormatPngSequence;
             view->videoOutput->outputPath = work.path();
             const wxSize size = view->pixelSize();
             module->startRecording(work.path(), size.x, size.y);
         },
         3},
        {"encoding percentage", [&] { view->videoOutput->doneFlag = false; }, 3,
         [&] { view->videoOutput->doneFlag = true; }},
        {"message", [&] { module->raiseMessage("Frames", "A message opens on a frame."); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Frames are awaited one at a time, so a case with frames 3 needs three separate draws,
        // each within twenty seconds.
        for (int i = 0; i < c.frames; ++i) ASSERT_TRUE(drawsAFrame(view));
        c.after();
        ASSERT_TRUE(settle(view));
        EXPECT_EQ(framesAskedInASecond(view), 0);
    }
    // Checked after all the cases: the delayed call, the pattern request, the export watch and the
    // message countdown must each have been served by the frames drawn above.
    EXPECT_TRUE(delayedCallRan);
    EXPECT_FALSE(module->patternPending);
    EXPECT_FALSE(module->exportWatching) << "no frame read the export's result";
    EXPECT_EQ(module->messageCountdown, 0);
    // Saves what the view shows at the end under the given name.
    saveArtefact(readView(view), "frames_on_demand_editor");
}

// A display of its own: other tests' windows mapping under the pointer would send the view enter
// and leave events, which ask for frames.
int main(int argc, char** argv) {
    return runOnPrivateDisplay(argc, argv);
}
