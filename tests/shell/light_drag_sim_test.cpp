// The light dragged with the middle button, as real X input on an X server of the program's
// own, once without and once with a window manager (which takes Alt+drag for itself).
#include <gtest/gtest.h>
#include <wx/timer.h>

#include <array>
#include <optional>
#include <string>

#include "modules/normal_module.h"
#include "shell/editor_view.h"
#include "shell/main_window.h"
#include "support/shell_fixture.h"
#include "support/sim_desktop.h"
#include "toolkit/screen.h"

namespace {

using LightDragTest = DesktopTest;

// A point of the view (client pixels) over a panel, or over none, found on a coarse grid.
std::optional<wxPoint> viewPoint(WinShadevoxMeshPanel* view, bool overPanel) {
    panelkit::ScreenX* screen = view->module->screen;
    const wxSize size = view->GetClientSize();
    for (int y = size.y / 10; y < size.y; y += size.y / 10)
        for (int x = size.x / 10; x < size.x; x += size.x / 10) {
            const panelkit::Widget* under = screen->findWidget(panelkit::Vector2i(x, y));
            if ((under && under != screen) == overPanel) return wxPoint(x, y);
        }
    return std::nullopt;
}

TEST_P(LightDragTest, TheMiddleButtonDragsTheLightOverTheViewOnly) {
    ASSERT_FALSE(makeProject("light").empty());
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(pumpUntil([this] {
        const SXNormalModule* module = window->editorView->module;
        return module && module->panelsBuilt && module->litSpriteEntity;
    }));
    WinShadevoxMeshPanel* view = window->editorView;
    SXNormalModule& module = *view->module;
    ASSERT_TRUE(pumpFrames(view, 2));
    focusView(view);
    // What the view has been sent so far, seen before its own handlers.
    int releases = 0;
    wxPoint lastMotion;
    view->Bind(wxEVT_MIDDLE_UP, [&](wxMouseEvent& event) {
        ++releases;
        event.Skip();
    });
    view->Bind(wxEVT_MOTION, [&](wxMouseEvent& event) {
        lastMotion = event.GetPosition();
        event.Skip();
    });

    const struct {
        const char* name;
        bool overPanel, recording, moves;
    } kCases[] = {
        {"over a panel", true, false, false},
        {"while recording", false, true, false},
        {"over the view", false, false, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::optional<wxPoint> start = viewPoint(view, c.overPanel);
        const std::optional<wxPoint> end = viewPoint(view, false);
        ASSERT_TRUE(start && end);
        const wxPoint target = *end + wxPoint(37, 23);
        const std::array<float, 3> before = module.lightPosition;
        // A recording draws no frames here: only the handlers see it.
        if (c.recording) {
            view->refreshTimer->Stop();
            view->isActive = false;
            module.recording = true;
        }
        const int released = releases;
        simulator.MouseMove(view->ClientToScreen(*start));
        simulator.MouseDown(wxMOUSE_BTN_MIDDLE);
        simulator.MouseMove(view->ClientToScreen(*start + wxPoint(5, 5)));
        simulator.MouseMove(view->ClientToScreen(target));
        ASSERT_TRUE(pumpUntil([&] { return lastMotion == target; })) << "no motion arrived";
        const bool draggingBeforeRelease = module.lightDragActive;
        simulator.MouseUp(wxMOUSE_BTN_MIDDLE);
        ASSERT_TRUE(pumpUntil([&] { return releases > released; })) << "no release arrived";
        module.recording = false;
        view->isActive = true;
        view->startRefreshTimer();

        const std::array<float, 2> world = view->worldPosition(target.x, target.y);
        if (c.moves) {
            EXPECT_TRUE(draggingBeforeRelease);
            // As an Alt+left drag: the light's x is the pointer's, its y the pointer's negated.
            EXPECT_FLOAT_EQ(module.lightPosition[0], world[0]);
            EXPECT_FLOAT_EQ(module.lightPosition[1], -world[1]);
        } else {
            EXPECT_EQ(module.lightPosition[0], before[0]);
            EXPECT_EQ(module.lightPosition[1], before[1]);
        }
        EXPECT_FALSE(module.lightDragActive) << "the release left the light drag on";
    }
}

// Two suites, so that all the tests without a window manager run before it starts.
INSTANTIATE_TEST_SUITE_P(Plain, LightDragTest, ::testing::Values(Desktop::Plain));
INSTANTIATE_TEST_SUITE_P(Openbox, LightDragTest, ::testing::Values(Desktop::Openbox));

}  // namespace

int main(int argc, char** argv) {
    return runOnPrivateDisplay(argc, argv);
}
