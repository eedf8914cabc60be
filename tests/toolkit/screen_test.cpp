/*
 * Tests how the screen routes input and draws frames. The fixture's press, release, move and click
 * helpers send pointer events through the screen, and frame() draws and returns the recorded
 * calls. The cases cover the focus path and window raising, modal blocking, outside clicks to
 * floating children, dragging, key delivery along the focus path, dispatch while a handler changes
 * focus or order, frame-counted delayed calls, tooltips, resizes, cursors, the wheel, exceptions
 * and when a frame is needed. Three helpers feed these cases: a floating window that records
 * outside-click targets, a screen that counts resizes, and a widget that runs a hook and declines
 * the event.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "toolkit/button.h"
#include "toolkit/popup.h"
#include "toolkit/window.h"
#include "toolkit_fixture.h"

using namespace panelkit;
using namespace panelkit_test;

namespace {

// Counts its outside clicks and the widget each one named.
class OutsideProbe : public Window {
public:
    // Being floating is what makes the screen send outside clicks to this window.
    explicit OutsideProbe(Widget* parent) : Window(parent, "") { setFloating(true); }
    // A press and a release each report, so one click outside adds two entries.
    void outsideClick(Widget* clicked) override { targets.push_back(clicked); }
    std::vector<Widget*> targets;
};

class ResizeCountingScreen : public ScreenX {
public:
    // The resize test expects this to run only when the drawn size changes.
    void resizeHook() override { ++resizes; }
    int resizes = 0;
};

// Runs a function from its button handler, then declines the event.
class HookWidget : public Widget {
public:
    HookWidget(Widget* parent, std::function<void()> hook) : Widget(parent), hook(hook) {}
    // The hook runs on a press only, and the event is always declined.
    bool mouseButtonEvent(const Vector2i&, int, bool down, int) override {
        if (down) hook();
        return false;
    }
    // The hook runs on every key action and is counted; the key is then declined so dispatch moves
    // on along the path.
    bool keyboardEvent(int, int, int, int) override {
        hook();
        ++keys;
        return false;
    }
    std::function<void()> hook;
    int keys = 0;
};

}  // namespace

class ScreenHostTest : public ScreenTest {
protected:
    // Each new window is appended to the screen's children; the last child is the top one.
    Window* addWindow(int x, int y, int w, int h, const std::string& title = "") {
        Window* window = new Window(screen, title);
        window->setPosition(x, y);
        window->setSize(w, h);
        return window;
    }
};

TEST_F(ScreenHostTest, EventCoordinatesAndTheTwoPixelFrameOffset) {
    Window* window = addWindow(100, 50, 40, 40);
    std::vector<std::string> log;
    ProbeWidget* probe = new ProbeWidget(window, 0, 0, true);
    probe->setSize(10, 10);
    probe->log = &log;
    // The probe gets local (0, 0) from a press at the window's corner. Events use widget
    // coordinates, while drawing is shifted by the frame's translate.
    press(100, 50);
    EXPECT_EQ(only(log, "button"), std::vector<std::string>{"probe button 0 down 0,0"});
    const auto& drawn = frame();
    EXPECT_EQ(viewports.back(), "0,0,800,600");
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].name, "nvgBeginFrame");
    EXPECT_EQ(drawn[0].args, (std::vector<float>{800, 600, 1}));
    EXPECT_EQ(drawn[1].name, "nvgTranslate");
    // Every frame opens with a (-2, -2) translate, so anything drawn at its own coordinates
    // appears two pixels up and to the left.
    EXPECT_EQ(drawn[1].args, (std::vector<float>{-2, -2}));
    EXPECT_EQ(drawn.back().name, "nvgEndFrame");
    // The window body is drawn at (100, 50) under a transform that puts it at (98, 48).
    const auto rects = callsNamed(drawn, "nvgRoundedRect");
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0].args[0], 100);
    EXPECT_EQ(rects[0].xform[4], -2);
    EXPECT_EQ(rects[0].xform[5], -2);
}

TEST_F(ScreenHostTest, PressAndReleaseOnAButtonFocusesItsChainAndRaisesItsWindow) {
    Window* first = addWindow(0, 0, 200, 200);
    Button* button = new Button(first, "B");
    button->setPosition(10, 10);
    button->setSize(50, 30);
    Popup* popup = new Popup(screen, first);
    Window* second = addWindow(300, 0, 100, 100);
    // The click focuses the chain button, window, screen and raises the first window. Its popup
    // stays above it, which gives the order second, first, popup.
    click(20, 20);
    const std::vector<Widget*> path = {button, first, screen};
    EXPECT_EQ(screen->focusPath(), path);
    EXPECT_TRUE(button->focused());
    EXPECT_TRUE(screen->focused());
    const std::vector<Widget*> order = {second, first, popup};
    EXPECT_EQ(screen->children(), order);
}

TEST_F(ScreenHostTest, PressOnEmptySpaceFocusesOnlyTheScreen) {
    Window* window = addWindow(0, 0, 100, 100);
    ProbeWidget* probe = new ProbeWidget(window, 0, 0);
    probe->setSize(50, 50);
    press(10, 10);
    release(10, 10);
    ASSERT_TRUE(probe->focused());
    // A press on empty space starts no drag and clears focus down to the screen. The probe is told
    // once that it lost focus.
    press(500, 500);
    EXPECT_FALSE(screen->dragActive());
    EXPECT_EQ(screen->focusPath(), std::vector<Widget*>{screen});
    EXPECT_FALSE(probe->focused());
    EXPECT_FALSE(window->focused());
    EXPECT_EQ(probe->focusLost, 1);
}

TEST_F(ScreenHostTest, ModalWindowBlocksClicksAndWheelOutsideIt) {
    Window* behind = addWindow(0, 0, 100, 100);
    ProbeWidget* probe = new ProbeWidget(behind, 0, 0);
    probe->setSize(100, 100);
    Window* modal = addWindow(300, 300, 100, 100);
    modal->setModal(true);
    // Clicking inside the modal window leaves a two-entry focus path: the window, then the screen.
    click(350, 350);
    ASSERT_EQ(screen->focusPath().size(), 2u);
    const auto pathBefore = screen->focusPath();

    move(10, 10);
    // A press outside the modal window is refused. Focus and drag stay as they were and no button
    // is held, but the modifiers 2 are still stored.
    EXPECT_FALSE(screen->mouseButtonCallbackEvent(0, 1, 2));
    EXPECT_EQ(screen->focusPath(), pathBefore);
    EXPECT_FALSE(screen->dragActive());
    EXPECT_EQ(screen->mouseState(), 0);
    EXPECT_EQ(screen->modifiers(), 2);
    EXPECT_FALSE(probe->focused());
    EXPECT_FALSE(screen->scrollCallbackEvent(0, 1));

    move(310, 310);
    // The same wheel and press at (310, 310), inside the modal window, are accepted.
    EXPECT_TRUE(screen->scrollCallbackEvent(0, 1));
    EXPECT_TRUE(screen->mouseButtonCallbackEvent(0, 1, 0));
}

TEST_F(ScreenHostTest, OutsideClicksReachVisibleFloatingChildrenOnPressAndRelease) {
    OutsideProbe* popup = new OutsideProbe(screen);
    popup->setPosition(200, 200);
    popup->setSize(50, 50);
    Widget* inside = new Widget(popup);
    inside->setSize(10, 10);
    Window* window = addWindow(0, 0, 100, 100);

    click(10, 10);
    // One click on the window reports it twice, once for the press and once for the release.
    EXPECT_EQ(popup->targets, (std::vector<Widget*>{window, window}));
    click(201, 201);
    click(230, 230);
    EXPECT_EQ(popup->targets.size(), 2u) << "clicks on the popup and its children are not outside";
    // A click on empty space names the screen itself as the target.
    click(500, 500);
    EXPECT_EQ(popup->targets.size(), 4u);
    EXPECT_EQ(popup->targets[3], screen);
    // A hidden floating child gets no outside clicks.
    popup->setVisible(false);
    click(10, 10);
    EXPECT_EQ(popup->targets.size(), 4u);
}

TEST_F(ScreenHostTest, DragFollowsTheLeftPressAndEndsWithTheNextButtonEvent) {
    Window* window = addWindow(100, 100, 200, 200, "Title");
    // A left press in the title band starts a drag. Moving by (20, 5) then shifts the window from
    // (100, 100) to (120, 105).
    press(110, 110);
    EXPECT_TRUE(screen->dragActive());
    EXPECT_EQ(screen->dragWidget(), window);
    move(130, 115);
    EXPECT_EQ(window->position(), Vector2i(120, 105));
    release(130, 115);
    EXPECT_FALSE(screen->dragActive());
    move(150, 150);
    EXPECT_EQ(window->position(), Vector2i(120, 105));

    // A right press neither starts a drag nor lets one go on.
    press(130, 115, 1);
    EXPECT_FALSE(screen->dragActive());
    press(130, 115);
    ASSERT_TRUE(screen->dragActive());
    // A right press during a drag ends it and clears the drag widget.
    press(130, 115, 1);
    EXPECT_FALSE(screen->dragActive());
    EXPECT_EQ(screen->dragWidget(), nullptr);
}

TEST_F(ScreenHostTest, DragFromTheBodyMovesNothingAndMotionFallsThrough) {
    Window* window = addWindow(100, 100, 200, 200, "Title");
    std::vector<std::string> log;
    ProbeWidget* probe = new ProbeWidget(window, 0, 0);
    probe->setPosition(0, 100);
    probe->setSize(200, 100);
    probe->log = &log;
    move(150, 150);
    // The press is in the window body, above the probe, yet it still makes the window the drag
    // widget.
    press(150, 150);
    ASSERT_EQ(screen->dragWidget(), window);
    log.clear();
    // A drag that began in the body does not move the window. The motion falls through to the
    // probe: first an enter, then the position in window coordinates, (160 - 100, 220 - 100).
    move(160, 220);
    EXPECT_EQ(window->position(), Vector2i(100, 100));
    EXPECT_EQ(log, (std::vector<std::string>{"probe enter", "probe motion 60,120"}));
}

TEST_F(ScreenHostTest, ReleaseOutsideThePressedWidgetStillReachesIt) {
    Window* window = addWindow(100, 100, 200, 200);
    std::vector<std::string> log;
    ProbeWidget* probe = new ProbeWidget(window, 0, 0, true);
    probe->setPosition(10, 10);
    probe->setSize(20, 20);
    probe->log = &log;
    press(115, 115);
    ASSERT_EQ(screen->dragWidget(), probe);
    // The release reaches the widget that took the press, even though (400, 300) is outside it.
    // Its position arrives in window coordinates as (300, 200).
    release(400, 300);
    EXPECT_EQ(only(log, "button"),
              (std::vector<std::string>{"probe button 0 down 15,15", "probe button 0 up 300,200"}));
}

TEST_F(ScreenHostTest, KeysAndCharactersGoToEveryFocusedEntryBelowTheScreen) {
    // With nothing focused below the screen, neither call is consumed.
    EXPECT_FALSE(screen->keyCallbackEvent(KeyEnter, 0));
    EXPECT_FALSE(screen->charCallbackEvent('a'));

    std::vector<std::string> log;
    Window* window = addWindow(0, 0, 200, 200);
    ProbeWidget* panel = new ProbeWidget(window, 0, 0);
    panel->setSize(100, 100);
    panel->name = "panel";
    ProbeWidget* field = new ProbeWidget(panel, 0, 0, false);
    field->setSize(50, 50);
    field->name = "field";
    for (ProbeWidget* p : {panel, field}) p->log = &log;
    // The field declines presses, so the base focuses it.
    press(10, 10);
    release(10, 10);
    log.clear();
    // The key reaches each focused widget below the screen, outermost first. Both decline it, so
    // the screen returns false.
    EXPECT_FALSE(screen->keyCallbackEvent(KeyLeft, ModifierShift));
    EXPECT_EQ(log, (std::vector<std::string>{"panel key 263 1 1", "field key 263 1 1"}));
    field->takesEvents = true;
    log.clear();
    // Now that the field consumes events, the call returns true, though the panel still saw the
    // character first.
    EXPECT_TRUE(screen->charCallbackEvent(0x263A));
    EXPECT_EQ(log, (std::vector<std::string>{"panel char 9786", "field char 9786"}));
}

TEST_F(ScreenHostTest, KeyDispatchSurvivesAHandlerThatMovesTheFocus) {
    Window* window = addWindow(0, 0, 200, 200);
    Window* other = addWindow(300, 0, 100, 100);
    HookWidget* outer = nullptr;
    ProbeWidget* inner = nullptr;
    // This handler moves focus to the other window partway through key dispatch.
    outer = new HookWidget(window, [&] { screen->updateFocus(other); });
    outer->setSize(100, 100);
    inner = new ProbeWidget(outer, 0, 0);
    inner->setSize(50, 50);
    screen->updateFocus(inner);
    std::vector<std::string> log;
    inner->log = &log;
    screen->keyCallbackEvent(KeyHome, 0);
    // The walk goes on over the path as it was; the inner widget lost its focus on the way.
    EXPECT_EQ(outer->keys, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(screen->focusPath(), (std::vector<Widget*>{other, screen}));
}

TEST_F(ScreenHostTest, ButtonDispatchSurvivesAHandlerThatRaisesAWindow) {
    Window* low = addWindow(0, 0, 100, 100);
    std::vector<std::string> log;
    ProbeWidget* lowProbe = new ProbeWidget(low, 0, 0, true);
    lowProbe->setSize(100, 100);
    lowProbe->log = &log;
    lowProbe->name = "low";
    Window* high = addWindow(0, 0, 100, 100);
    // This child raises the low window from inside its own press handler.
    new HookWidget(high, [&] { screen->moveWindowToFront(low); });
    high->childAt(0)->setSize(100, 100);
    // The press goes only to the window that was on top when it arrived, even though the low
    // window was raised during dispatch.
    press(10, 10);
    EXPECT_TRUE(only(log, "button").empty())
        << "the window under the one that took the press saw nothing";
    EXPECT_EQ(screen->children().back(), high) << "focusing the high window raised it last";
}

TEST_F(ScreenHostTest, MoveWindowToFrontActsOnlyOnChildrenOfTheScreen) {
    Window* a = addWindow(0, 0, 10, 10);
    Widget* holder = new Widget(screen);
    Window* nested = new Window(holder, "");
    Window* b = addWindow(0, 0, 10, 10);
    // A window nested in another widget is left alone; only the screen's direct children are
    // reordered.
    screen->moveWindowToFront(nested);
    EXPECT_EQ(screen->children(), (std::vector<Widget*>{a, holder, b}));
    EXPECT_EQ(holder->children(), std::vector<Widget*>{nested});
    Popup* p1 = new Popup(screen, a);
    Popup* p2 = new Popup(screen, a);
    screen->moveWindowToFront(b);
    // Raising a window also lifts the popups that belong to it above it, in their order p1 then
    // p2.
    screen->moveWindowToFront(a);
    EXPECT_EQ(screen->children(), (std::vector<Widget*>{holder, b, a, p1, p2}));
}

TEST_F(ScreenHostTest, DelayedCallsRunByFrameCount) {
    std::vector<std::string> ran;
    // Calls with waits of 0 and 1 both run in the first frame and the one with 2 in the second. A
    // call added while calls are running waits for the next frame, which is why one entry is left
    // after the second frame.
    screen->addDelayedCall([&] { ran.push_back("zero"); }, 0);
    screen->addDelayedCall([&] { ran.push_back("one"); }, 1);
    screen->addDelayedCall(
        [&] {
            ran.push_back("two");
            screen->addDelayedCall([&] { ran.push_back("queued while running"); }, 0);
        },
        2);
    frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"zero", "one"}));
    EXPECT_EQ(screen->delayedCalls().size(), 1u);
    frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"zero", "one", "two"}));
    EXPECT_EQ(screen->delayedCalls().size(), 1u);
    frame();
    EXPECT_EQ(ran.back(), "queued while running");
    EXPECT_TRUE(screen->delayedCalls().empty());
}

TEST_F(ScreenHostTest, TooltipIsCentredTenPixelsBelowItsWidget) {
    Window* window = addWindow(60, 30, 300, 300);
    Widget* target = new Widget(window);
    target->setPosition(40, 20);
    target->setSize(40, 20);
    target->setTooltip(std::string(47, 'x') + " " + std::string(47, 'y'));
    // (110, 60) lies inside the target, whose absolute box starts at (60 + 40, 30 + 20) = (100,
    // 50).
    move(110, 60);
    const auto& drawn = frame();
    const auto boxes = callsNamed(drawn, "nvgTextBox");
    ASSERT_EQ(boxes.size(), 1u);
    const auto rects = callsNamed(drawn, "nvgRoundedRect");
    const NVGrecordedCall& background = rects.back();
    const float boxWidth = background.args[2] - 8;
    EXPECT_LE(boxWidth, 150) << "lines break at 150 pixels";
    // The box is centred on the anchor using the integer half of its width. Its background reaches
    // 4 pixels further on each side, which explains the 8 taken off the width and the 116 and 76
    // below.
    const int half = static_cast<int>(boxWidth) / 2;
    // Anchor: (100 + 20, 50 + 20 + 10).
    EXPECT_EQ(boxes[0].args, (std::vector<float>{static_cast<float>(120 - half), 80, 150}));
    EXPECT_EQ(boxes[0].fontFace, "sans");
    EXPECT_EQ(boxes[0].fontSize, 17);
    EXPECT_EQ(boxes[0].textAlign, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
    EXPECT_EQ(background.args[0], 116 - half);
    EXPECT_EQ(background.args[1], 76);
    EXPECT_GT(background.args[3], 2 * 17) << "two lines at least";
    EXPECT_EQ(boxes[0].xform[4], -2);
    move(500, 500);
    // Moving off the target removes the tooltip from the next frame.
    EXPECT_TRUE(callsNamed(frame(), "nvgTextBox").empty());
}

TEST_F(ScreenHostTest, ResizeHookRunsOncePerChange) {
    ResizeCountingScreen* counting = new ResizeCountingScreen();
    counting->setViewportHook(nullptr);
    counting->initialize(ctx());
    // The hook runs for the first size and for the change to 200 wide, but not for the repeats,
    // giving 2.
    counting->drawWidgets(100, 100);
    counting->drawWidgets(100, 100);
    counting->drawWidgets(200, 100);
    counting->drawWidgets(200, 100);
    EXPECT_EQ(counting->resizes, 2);
    delete counting;
}

TEST_F(ScreenHostTest, AnEmptyFrameDrawsNothingButStillDisposesAndRunsCalls) {
    Window* window = addWindow(0, 0, 10, 10);
    window->dispose();
    bool ran = false;
    screen->addDelayedCall([&] { ran = true; }, 0);
    nvgClearRecording(ctx());
    // A zero-width frame records no drawing, yet disposed windows are still removed, delayed calls
    // still run and both sizes are still stored.
    screen->drawWidgets(0, 600);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(screen->children().empty());
    EXPECT_TRUE(ran);
    EXPECT_EQ(screen->size(), Vector2i(0, 600));
    EXPECT_EQ(screen->framebufferSize(), Vector2i(0, 600));
}

TEST_F(ScreenHostTest, CursorIdComesFromTheTargetOfTheLastButtonEvent) {
    Window* window = addWindow(0, 0, 100, 100);
    Widget* field = new Widget(window);
    field->setSize(20, 20);
    field->setCursor(IBeamCursor);
    // The cursor comes from the widget under the last button event: the field's I-beam at (5, 5),
    // and the window body's arrow at (50, 50).
    click(5, 5);
    EXPECT_EQ(screen->cursorId(), IBeamCursor);
    click(50, 50);
    EXPECT_EQ(screen->cursorId(), ArrowCursor);
}

TEST_F(ScreenHostTest, WheelGoesToTheWidgetUnderThePointer) {
    Window* window = addWindow(0, 0, 100, 100);
    std::vector<std::string> log;
    ProbeWidget* probe = new ProbeWidget(window, 0, 0, true);
    probe->setSize(20, 20);
    probe->log = &log;
    move(5, 6);
    // The probe under the pointer consumes the wheel and logs the pointer in window coordinates.
    EXPECT_TRUE(screen->scrollCallbackEvent(0, 3));
    EXPECT_EQ(only(log, "scroll"), std::vector<std::string>{"probe scroll 5,6"});
    move(50, 50);
    EXPECT_TRUE(screen->scrollCallbackEvent(0, 3)) << "a window consumes the wheel";
    move(500, 500);
    EXPECT_FALSE(screen->scrollCallbackEvent(0, 3));
}

TEST_F(ScreenHostTest, StandardExceptionsInHandlersAreReportedAndAbort) {
    Window* window = addWindow(0, 0, 100, 100);
    new HookWidget(window, [] { throw std::runtime_error("broken"); });
    window->childAt(0)->setSize(50, 50);
    move(10, 10);
    // A standard exception thrown from a handler prints its message and ends the process;
    // EXPECT_DEATH checks this in a child process.
    EXPECT_DEATH(screen->mouseButtonCallbackEvent(0, 1, 0),
                 "Caught exception in event handler: broken");
}

TEST_F(ScreenHostTest, AsksForAFrameOnlyWhenTheLastOneIsOutOfDate) {
    addWindow(100, 50, 40, 40);
    frame();
    frame();
    EXPECT_FALSE(screen->needsFrame()) << "a screen with nothing new asked for a frame";
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"motion", [this] { move(10, 10); }},
        {"button", [this] { click(110, 60); }},
        {"wheel", [this] { screen->scrollCallbackEvent(0.0, 1.0); }},
        {"key", [this] { screen->keyCallbackEvent(KeyLeft, 0); }},
        {"character", [this] { screen->charCallbackEvent('a'); }},
        {"request", [this] { screen->requestFrame(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each kind of input, or an explicit request, marks that a frame is needed, and drawing
        // that frame clears the mark.
        c.change();
        EXPECT_TRUE(screen->needsFrame());
        frame();
        EXPECT_FALSE(screen->needsFrame());
    }

    // A call waiting for later frames keeps asking until it has run.
    int runs = 0;
    // A call two frames away keeps the screen asking for frames until the frame that runs it.
    screen->addDelayedCall([&runs] { ++runs; }, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(screen->needsFrame());
        frame();
    }
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(screen->needsFrame());

    // A frame of a new size asks for one more, which places what was placed before the size.
    screen->drawWidgets(640, 480);
    // The first draw at the new size asks for one more frame; a second draw at the same size
    // clears it.
    EXPECT_TRUE(screen->needsFrame());
    screen->drawWidgets(640, 480);
    EXPECT_FALSE(screen->needsFrame());
}
