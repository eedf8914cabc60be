// A number field of the editor clicked and typed into as the artist does, with real X input on
// an X server of the program's own, once without and once with a window manager.
#include <gtest/gtest.h>
#include <wx/timer.h>

#include <string>

#include "modules/normal_module.h"
#include "shell/editor_view.h"
#include "shell/main_window.h"
#include "support/shell_fixture.h"
#include "support/sim_desktop.h"
#include "toolkit/text_box.h"

namespace {

using NumberFieldTest = DesktopTest;

TEST_P(NumberFieldTest, AClickReleasedBeforeTheNextFrameStillPutsTheCaretAtTheEnd) {
    ASSERT_FALSE(makeProject("field").empty());
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(pumpUntil([this] {
        const SXNormalModule* module = window->editorView->module;
        return module && module->panelsBuilt && module->bevelFactorBox;
    }));
    WinShadevoxMeshPanel* view = window->editorView;
    panelkit::TextBox* box = view->module->bevelFactorBox;
    ASSERT_TRUE(box->visibleRecursive());
    ASSERT_TRUE(pumpFrames(view, 2));
    focusView(view);
    int releases = 0;
    view->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& event) {
        ++releases;
        event.Skip();
    });

    // The panels draw nothing between the press and the release, as with a tap on a touchpad.
    view->isActive = false;
    const panelkit::Vector2i p = box->absolutePosition();
    simulator.MouseMove(
        view->ClientToScreen(wxPoint(p.x() + box->width() / 2, p.y() + box->height() / 2)));
    simulator.MouseClick(wxMOUSE_BTN_LEFT);
    ASSERT_TRUE(pumpUntil([&] { return releases > 0; })) << "no release arrived";
    view->isActive = true;
    ASSERT_TRUE(box->focused()) << "the click gave the field no focus";

    simulator.Char(WXK_BACK);
    simulator.Text("40");
    simulator.Char(WXK_RETURN);
    ASSERT_TRUE(pumpUntil([&] { return box->committed(); })) << "Return never ended the edit";
    EXPECT_EQ(box->value(), "40");
    ASSERT_TRUE(pumpFrames(view, 2));
    const wxImage shot = readView(view);
    if (shot.IsOk()) saveArtefact(shot, "number_field_typed");
}

// Two suites, so that all the tests without a window manager run before it starts.
INSTANTIATE_TEST_SUITE_P(Plain, NumberFieldTest, ::testing::Values(Desktop::Plain));
INSTANTIATE_TEST_SUITE_P(Openbox, NumberFieldTest, ::testing::Values(Desktop::Openbox));

}  // namespace

int main(int argc, char** argv) {
    return runOnPrivateDisplay(argc, argv);
}
