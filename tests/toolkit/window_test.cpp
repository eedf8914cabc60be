/*
 * Tests windows and popups on a screen driven through ScreenTest's input helpers and a recording
 * drawing context. Drawing tests pick the recorded calls out by name with callsNamed and compare
 * their float arguments, and sameColor checks four of those floats against a theme colour.
 * PopupTest builds a window holding a PopupButton whose popup is a hidden child of the screen.
 * Several popup tests call frame() before clicking or checking, because the popup is placed and
 * shown or hidden only while a frame is drawn.
 */
#include "toolkit/window.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "toolkit/button.h"
#include "toolkit/layout.h"
#include "toolkit/popup_button.h"
#include "toolkit_fixture.h"

using namespace panelkit;
using namespace panelkit_test;

using WindowTest = ScreenTest;

namespace {

// True when args holds four floats starting at index at that exactly equal the colour's r, g, b
// and a. A list that is too short returns false instead of being read past its end.
bool sameColor(const std::vector<float>& args, size_t at, const Color& c) {
    return args.size() >= at + 4 && args[at] == c.r && args[at + 1] == c.g && args[at + 2] == c.b &&
           args[at + 3] == c.a;
}

}  // namespace

TEST_F(WindowTest, ClicksAndWheelInsideAreConsumedAndFocusTheWindow) {
    Window* window = new Window(screen, "W");
    window->setPosition(50, 50);
    window->setSize(100, 100);
    // Moving first sets the pointer position that the button callback uses. (100, 120) is inside
    // the window at (50, 50) with size 100.
    move(100, 120);
    // The press is consumed and focuses the window, and a wheel step over the window is consumed
    // as well.
    EXPECT_TRUE(screen->mouseButtonCallbackEvent(0, 1, 0));
    EXPECT_TRUE(window->focused());
    EXPECT_TRUE(screen->scrollCallbackEvent(0, -1));
}

TEST_F(WindowTest, OnlyAMovableWindowFollowsHeaderDrags) {
    Window* window = new Window(screen, "W");
    window->setSize(100, 100);
    // The previous pointer height within the window decides: 37 is in the header, 38 is not.
    EXPECT_TRUE(window->mouseDragEvent(Vector2i(10, 40), Vector2i(5, 3), 1, 0));
    EXPECT_EQ(window->position(), Vector2i(5, 3));
    // Here 44 - 3 = 41 is below the header, so the drag is refused and the window stays put.
    EXPECT_FALSE(window->mouseDragEvent(Vector2i(10, 44), Vector2i(5, 3), 1, 0));
    EXPECT_EQ(window->position(), Vector2i(5, 3));
    window->setMovable(false);
    // A window that is not movable refuses even a drag that starts at 10 - 3 = 7, well inside the
    // header.
    EXPECT_FALSE(window->mouseDragEvent(Vector2i(10, 10), Vector2i(5, 3), 1, 0));
    EXPECT_EQ(window->position(), Vector2i(5, 3));
}

TEST_F(WindowTest, DrawsBodyShadowAndTitledHeader) {
    Window* window = new Window(screen, "Title");
    window->setPosition(10, 20);
    window->setSize(200, 100);
    const Theme* theme = screen->theme();
    const auto& drawn = frame();

    const auto fills = callsNamed(drawn, "nvgFillColor");
    ASSERT_FALSE(fills.empty());
    // The first fill is the body. It uses the unfocused colour because nothing has focus yet.
    EXPECT_TRUE(sameColor(fills[0].args, 0, theme->windowFillUnfocused));

    const auto shadows = callsNamed(drawn, "nvgBoxGradient");
    ASSERT_EQ(shadows.size(), 1u);
    // The shadow gradient spans the window rectangle with radius 4 and feather 20, going from
    // black at alpha 128/255 to fully clear.
    EXPECT_EQ(shadows[0].args,
              (std::vector<float>{10, 20, 200, 100, 4, 20, 0, 0, 0, 128 / 255.0f, 0, 0, 0, 0}));
    const auto rects = callsNamed(drawn, "nvgRect");
    ASSERT_EQ(rects.size(), 1u);
    // The shadow's outer rectangle is the window grown by 10 on each side: (10-10, 20-10, 200+20,
    // 100+20). The hole winding keeps the window area itself unshaded.
    EXPECT_EQ(rects[0].args, (std::vector<float>{0, 10, 220, 120}));
    const auto windings = callsNamed(drawn, "nvgPathWinding");
    ASSERT_EQ(windings.size(), 1u);
    EXPECT_EQ(windings[0].args[0], NVG_HOLE);

    const auto header = callsNamed(drawn, "nvgLinearGradient");
    ASSERT_EQ(header.size(), 1u);
    // The header gradient runs from the window top at 20 down to 58, a header 38 high.
    EXPECT_EQ(header[0].args[1], 20);
    EXPECT_EQ(header[0].args[3], 58);

    const auto texts = callsNamed(drawn, "nvgText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Title");
    // The title is centred at x 10 + 200/2 = 110. The blurred shadow pass sits at y 39, and the
    // sharp pass one pixel higher at 38.
    EXPECT_EQ(texts[0].args, (std::vector<float>{110, 39}));
    EXPECT_EQ(texts[0].fontBlur, 2);
    EXPECT_EQ(texts[0].fontFace, "sans-bold");
    EXPECT_EQ(texts[0].fontSize, 18);
    EXPECT_EQ(texts[1].args, (std::vector<float>{110, 38}));
    EXPECT_EQ(texts[1].fontBlur, 0);
    EXPECT_EQ(texts[1].textAlign, NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);

    // The pointer inside and the focus change the body and title colours.
    click(50, 80);
    const auto& focusedFrame = frame();
    EXPECT_TRUE(
        sameColor(callsNamed(focusedFrame, "nvgFillColor")[0].args, 0, theme->windowFillFocused));
    const auto focusedTexts = callsNamed(focusedFrame, "nvgText");
    ASSERT_EQ(focusedTexts.size(), 2u);
    // The last fill of the frame belongs to the sharp title pass, now in the focused title colour.
    EXPECT_TRUE(sameColor(callsNamed(focusedFrame, "nvgFillColor").back().args, 0,
                          theme->windowTitleFocused));
}

TEST_F(WindowTest, UntitledWindowDrawsNoHeader) {
    Window* window = new Window(screen, "");
    window->setSize(200, 100);
    const auto& drawn = frame();
    // An empty title skips the header gradient and the text but keeps the shadow.
    EXPECT_TRUE(callsNamed(drawn, "nvgLinearGradient").empty());
    EXPECT_TRUE(callsNamed(drawn, "nvgText").empty());
    EXPECT_EQ(callsNamed(drawn, "nvgBoxGradient").size(), 1u);
}

TEST_F(WindowTest, CenterLaysOutAnUnsizedWindowFirst) {
    screen->setSize(1000, 700);
    Window* sized = new Window(screen, "A");
    sized->setSize(301, 200);
    sized->center();
    // A sized window is centred from its own size: ((1000-301)/2, (700-200)/2) = (349, 250), with
    // the half pixel dropped.
    EXPECT_EQ(sized->position(), Vector2i(349, 250));

    Window* unsized = new Window(screen, "B");
    unsized->setLayout(new BoxLayout(Orientation::Vertical, Alignment::Middle, 10, 10));
    ProbeWidget* probe = new ProbeWidget(unsized, 100, 50);
    // center() finds a zero size here and runs the layout first.
    unsized->center();
    // Width is 100 plus a margin of 10 on each side, 120. The probe starts at y 43, below the
    // title area, so the height is 43 + 50 + 10 = 103. Centring gives ((1000-120)/2, (700-103)/2)
    // = (440, 298).
    EXPECT_EQ(unsized->size(), Vector2i(120, 103));
    EXPECT_EQ(unsized->position(), Vector2i(440, 298));
    EXPECT_EQ(probe->position(), Vector2i(10, 43));
}

class PopupTest : public ScreenTest {
protected:
    // The button needs a window ancestor, so it is built inside one, and its popup is taken from
    // it.
    PopupTest() {
        window = new Window(screen, "W");
        window->setPosition(10, 20);
        window->setSize(200, 300);
        button = new PopupButton(window, "Choose");
        button->setPosition(15, 80);
        button->setSize(100, 30);
        popup = button->popup();
    }
    Window* window;
    PopupButton* button;
    Popup* popup;
};

TEST_F(PopupTest, IsBuiltHiddenAndFloatingAmongTheScreensChildren) {
    EXPECT_EQ(popup->parent(), screen);
    EXPECT_EQ(popup->parentWindow(), window);
    EXPECT_EQ(popup->anchorButton(), button);
    EXPECT_EQ(popup->size(), Vector2i(320, 250));
    EXPECT_TRUE(popup->floating());
    EXPECT_FALSE(popup->visible());
    EXPECT_TRUE(popup->title().empty());
    EXPECT_EQ(button->flags(), Button::ToggleButton | Button::PopupButton);
    EXPECT_EQ(button->chevronIcon(), 59234);
    Widget* loose = new Widget(screen);
    // Without a window among its ancestors, the PopupButton constructor throws.
    EXPECT_THROW(new PopupButton(loose, "x"), std::runtime_error);
}

TEST_F(PopupTest, SitsRightOfTheWindowAnchoredAtTheButtonsMiddle) {
    frame();
    EXPECT_EQ(popup->anchorPos(), Vector2i(215, 95));
    // A hidden popup is not drawn and so not placed; open it.
    button->setPushed(true);
    frame();
    EXPECT_EQ(popup->position(), Vector2i(225, 85));
    // It follows the window.
    window->setPosition(30, 20);
    // Moving the window 20 to the right moves the popup by the same 20.
    frame();
    EXPECT_EQ(popup->position(), Vector2i(245, 85));

    // OverButton puts the popup at the button's absolute corner (30 + 15, 20 + 80) and marks the
    // placement as fixed.
    button->setPlacement(PopupButton::OverButton);
    frame();
    EXPECT_TRUE(popup->fixedPlacement());
    EXPECT_EQ(popup->position(), Vector2i(45, 100));
    // AboveButton lifts the popup by its 250 height, so its bottom meets the button's top.
    button->setPlacement(PopupButton::AboveButton);
    frame();
    EXPECT_EQ(popup->position(), Vector2i(45, 100 - 250));
}

TEST_F(PopupTest, OpensOnAPressAndClosesAfterOneCompleteClickElsewhere) {
    frame();
    // (40, 110) is inside the button, which covers absolute x 25..124 and y 100..129.
    click(40, 110);
    EXPECT_TRUE(button->pushed());
    frame();
    EXPECT_TRUE(popup->visible());
    EXPECT_EQ(popup->outsideClickCount(), 0);

    // A click inside the popup is not outside.
    click(300, 150);
    frame();
    EXPECT_TRUE(popup->visible());

    press(600, 500);
    frame();
    EXPECT_TRUE(popup->visible()) << "a press alone does not close it";
    release(600, 500);
    // The press and the release each count as outside, so a full click reaches 2. The next frame
    // then closes the popup and resets the count.
    EXPECT_EQ(popup->outsideClickCount(), 2);
    frame();
    EXPECT_FALSE(button->pushed());
    EXPECT_FALSE(popup->visible());
    EXPECT_EQ(popup->outsideClickCount(), 0);
}

TEST_F(PopupTest, APressOnTheButtonClosesAnOpenPopup) {
    frame();
    click(40, 110);
    frame();
    ASSERT_TRUE(popup->visible());
    // A second click on the button toggles it off at once, and the popup hides at the next frame.
    click(40, 110);
    EXPECT_FALSE(button->pushed());
    frame();
    EXPECT_FALSE(popup->visible());
}

TEST_F(PopupTest, HidingTheWindowOrDisablingTheButtonClosesIt) {
    frame();
    click(40, 110);
    frame();
    ASSERT_TRUE(popup->visible());
    window->setVisible(false);
    frame();
    EXPECT_FALSE(popup->visible());

    // The popup shows again without another click, so hiding the window hid only the popup.
    // Disabling the button, in contrast, unpushes it.
    window->setVisible(true);
    frame();
    ASSERT_TRUE(popup->visible());
    button->setEnabled(false);
    frame();
    EXPECT_FALSE(button->pushed());
    EXPECT_FALSE(popup->visible());
}

TEST_F(PopupTest, DrawsShadowAndBodyButNoHeader) {
    frame();
    click(40, 110);
    frame();
    // Clearing the recording leaves only the popup's own draw calls for inspection.
    nvgClearRecording(ctx());
    popup->draw(ctx());
    const auto& drawn = calls();
    EXPECT_EQ(callsNamed(drawn, "nvgBoxGradient").size(), 1u);
    EXPECT_TRUE(callsNamed(drawn, "nvgLinearGradient").empty());
    const auto fills = callsNamed(drawn, "nvgFillColor");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_TRUE(sameColor(fills[0].args, 0, screen->theme()->windowPopup));
}

TEST_F(PopupTest, ASingleChildFillsThePopup) {
    ProbeWidget* only = new ProbeWidget(popup, 10, 10);
    only->setPosition(3, 3);
    // With a single child, layout stretches it over the whole popup and overrides its position.
    // Once a second child exists this stops, and the child keeps its preferred 10x10.
    popup->performLayout(ctx());
    EXPECT_EQ(only->position(), Vector2i(0, 0));
    EXPECT_EQ(only->size(), Vector2i(320, 250));
    ProbeWidget* second = new ProbeWidget(popup, 10, 10);
    popup->performLayout(ctx());
    EXPECT_EQ(second->size(), Vector2i(10, 10));
}

TEST_F(PopupTest, PreferredWidthAddsRoomForTheChevron) {
    Button plain(nullptr, "Choose");
    plain.setTheme(screen->theme());
    // The popup button is exactly 15 wider than a plain button with the same caption, which leaves
    // room for the chevron.
    EXPECT_EQ(button->preferredSize(ctx()), plain.preferredSize(ctx()) + Vector2i(15, 0));
    const auto texts = callsNamed(frame(), "nvgText");
    ASSERT_FALSE(texts.empty());
    const NVGrecordedCall& chevron = texts.back();
    EXPECT_EQ(chevron.text, "\xEE\x9D\xA2");
    EXPECT_EQ(chevron.fontFace, "icons");
    EXPECT_EQ(chevron.fontSize, 39);
    // At the right edge: 15 + 100 - 19.5 - 8, and the button's middle less 1.
    EXPECT_EQ(chevron.args, (std::vector<float>{87.5f, 94}));
}

TEST_F(PopupTest, DisposingTheWindowRemovesItsPopup) {
    frame();
    click(40, 110);
    // Disposing the window while its popup is open removes both at the next frame. The later click
    // must not reach the deleted popup.
    window->dispose();
    frame();
    EXPECT_TRUE(screen->children().empty());
    click(300, 150);
    frame();
}
