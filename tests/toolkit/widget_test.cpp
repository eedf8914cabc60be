/*
 * Exercises the core widget tree: child ordering, coordinates, hit testing, event dispatch, focus,
 * deferred disposal, drawing offsets and font-size fallback. Tests that need a live screen use
 * ScreenTest, aliased as WidgetTest, whose move, press, click and frame helpers feed input and
 * draw a recorded frame. ProbeWidget writes the events it sees into a log the test owns. Children
 * are allocated with new and never deleted here, so the parent is expected to own them. The
 * counted subclasses turn those deletions into numbers the disposal tests can check.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "toolkit/label.h"
#include "toolkit/popup.h"
#include "toolkit/window.h"
#include "toolkit_fixture.h"

using namespace panelkit;
using namespace panelkit_test;

namespace {

// Counts its deletions.
class CountedWidget : public Widget {
public:
    // Points at a counter the test owns; the counter must outlive the widget because the increment
    // runs in the destructor.
    CountedWidget(Widget* parent, int* deleted) : Widget(parent), deleted(deleted) {}
    ~CountedWidget() override { ++*deleted; }
    int* deleted;
};

class CountedWindow : public Window {
public:
    // A window variant, so the disposal test can count the window separately from its children.
    CountedWindow(Widget* parent, int* deleted) : Window(parent, "W"), deleted(deleted) {}
    ~CountedWindow() override { ++*deleted; }
    int* deleted;
};

}  // namespace

using WidgetTest = ScreenTest;

// A 20x5 widget at (10, 10) covers x 10..29 and y 10..14. The right and bottom edges at 30 and 15
// fall outside, as does anything left of or above the origin.
TEST(Widget, ContainsIsHalfOpen) {
    Widget w(nullptr);
    w.setPosition(10, 10);
    w.setSize(20, 5);
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {{10, 10, true},  {29, 14, true}, {30, 10, false},
                          {10, 15, false}, {9, 12, false}, {15, 9, false}};
    for (const Case& c : cases)
        EXPECT_EQ(w.contains(Vector2i(c.x, c.y)), c.inside) << c.x << "," << c.y;
}

TEST(Widget, ConstructorAppendsAndAddChildClampsItsIndex) {
    Widget root(nullptr);
    Widget* a = new Widget(&root);
    Widget* b = new Widget(&root);
    EXPECT_EQ(a->parent(), &root);
    ASSERT_EQ(root.childCount(), 2);
    Widget* c = new Widget(nullptr);
    // Index 99 is past the end, so c is appended. Index -5 is clamped to 0, which puts d first,
    // and e then lands at index 1, giving d, e, a, b, c.
    root.addChild(99, c);
    Widget* d = new Widget(nullptr);
    root.addChild(-5, d);
    Widget* e = new Widget(nullptr);
    root.addChild(1, e);
    const std::vector<Widget*> expected = {d, e, a, b, c};
    EXPECT_EQ(root.children(), expected);
    // addChild also sets the parent of a widget that was built without one.
    EXPECT_EQ(c->parent(), &root);
}

TEST(Widget, AbsolutePositionAndAncestry) {
    Widget root(nullptr);
    root.setPosition(1, 2);
    Widget* mid = new Widget(&root);
    mid->setPosition(10, 20);
    Widget* leaf = new Widget(mid);
    leaf->setPosition(100, 200);
    // Positions are relative to the parent, so the absolute position sums the chain: (1+10+100,
    // 2+20+200) = (111, 222).
    EXPECT_EQ(leaf->absolutePosition(), Vector2i(111, 222));
    EXPECT_TRUE(root.isAncestorOf(leaf));
    EXPECT_TRUE(mid->isAncestorOf(leaf));
    EXPECT_FALSE(leaf->isAncestorOf(mid));
    // A widget is not its own ancestor, and a null widget has no ancestor.
    EXPECT_FALSE(root.isAncestorOf(&root));
    EXPECT_FALSE(root.isAncestorOf(nullptr));
}

TEST(Widget, WindowFindsTheNearestWindowOrThrows) {
    Widget root(nullptr);
    Window* window = new Window(&root, "T");
    Widget* inner = new Widget(window);
    EXPECT_EQ(inner->window(), window);
    // A window answers with itself rather than searching its parents.
    EXPECT_EQ(window->window(), window);
    Widget* outside = new Widget(&root);
    // A widget with no window among its ancestors gets a runtime_error carrying this exact
    // message.
    try {
        outside->window();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Widget:internal error (could not find parent window)");
    }
}

TEST(Widget, FindWidgetTakesFloatingFirstThenTheLastAndSkipsHidden) {
    Widget root(nullptr);
    root.setSize(100, 100);
    Widget* early = new Widget(&root);
    early->setSize(50, 50);
    Widget* late = new Widget(&root);
    late->setSize(50, 50);
    // Both children cover the point. The one added later is on top and wins.
    EXPECT_EQ(root.findWidget(Vector2i(10, 10)), late);
    early->setFloating(true);
    // A floating child is searched before the others, whatever its order.
    EXPECT_EQ(root.findWidget(Vector2i(10, 10)), early);
    early->setVisible(false);
    EXPECT_EQ(root.findWidget(Vector2i(10, 10)), late);
    late->setVisible(false);
    // With no visible child under the point, the root itself is returned. At x 100, just outside
    // its half-open width, nothing is returned.
    EXPECT_EQ(root.findWidget(Vector2i(10, 10)), &root);
    EXPECT_EQ(root.findWidget(Vector2i(100, 10)), nullptr);
    // Points go into child space: a grandchild at (5, 5) inside a child at (20, 20).
    Widget* child = new Widget(&root);
    child->setPosition(20, 20);
    child->setSize(30, 30);
    Widget* grandchild = new Widget(child);
    grandchild->setPosition(5, 5);
    grandchild->setSize(2, 2);
    // (25, 26) is (5, 6) inside the child, which falls within the 2x2 grandchild at (5, 5). (27,
    // 26) is (7, 6), just past the grandchild, so the child answers.
    EXPECT_EQ(root.findWidget(Vector2i(25, 26)), grandchild);
    EXPECT_EQ(root.findWidget(Vector2i(27, 26)), child);
}

TEST_F(WidgetTest, ButtonDispatchGoesLastFirstAndStopsAtTheHandler) {
    std::vector<std::string> log;
    Window* window = new Window(screen, "");
    window->setSize(200, 200);
    // The fourth argument sets takesEvents: a takes the press, b does not.
    ProbeWidget* a = new ProbeWidget(window, 0, 0, true);
    a->setSize(100, 100);
    a->name = "a";
    a->log = &log;
    ProbeWidget* b = new ProbeWidget(window, 0, 0, false);
    b->setSize(100, 100);
    b->name = "b";
    b->log = &log;
    // The window moves only after its children exist, so (15, 20) becomes (5, 10) in the window
    // and, because both children sit at its origin, in each child as well.
    window->setPosition(10, 10);
    EXPECT_TRUE(window->mouseButtonEvent(Vector2i(15, 20), 0, true, 0));
    // b was added last and is asked first. It declines, so dispatch falls through to a, which
    // takes the event and makes the call return true.
    const std::vector<std::string> expected = {"b button 0 down 5,10", "a button 0 down 5,10"};
    EXPECT_EQ(log, expected);
    log.clear();
    b->takesEvents = true;
    window->mouseButtonEvent(Vector2i(15, 20), 0, false, 0);
    // Once b takes events, dispatch stops at b and a sees nothing.
    EXPECT_EQ(log, std::vector<std::string>{"b button 0 up 5,10"});
}

TEST_F(WidgetTest, MotionSendsEnterBeforeMotionAndLeaveAfter) {
    std::vector<std::string> log;
    ProbeWidget* probe = new ProbeWidget(screen, 0, 0);
    probe->setPosition(100, 50);
    probe->setSize(20, 20);
    probe->log = &log;
    // (90, 55) is left of the probe's x of 100, so nothing is logged.
    move(90, 55);
    EXPECT_TRUE(log.empty());
    move(100, 55);
    move(105, 55);
    move(130, 55);
    // Entering at x 100 logs enter before the first motion. Leaving at x 130 logs leave, and a
    // motion is still delivered afterwards.
    const std::vector<std::string> expected = {"probe enter", "probe motion 100,55",
                                               "probe motion 105,55", "probe leave",
                                               "probe motion 130,55"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(probe->mouseFocus());
}

TEST_F(WidgetTest, UnhandledLeftPressFocusesAndOtherButtonsDoNot) {
    Window* window = new Window(screen, "");
    window->setSize(200, 200);
    ProbeWidget* probe = new ProbeWidget(window, 0, 0);
    probe->setSize(50, 50);
    // Presses with buttons 1 and 2 that nobody handles neither focus the probe nor start a focus
    // path.
    for (int button : {1, 2}) {
        click(10, 10, button);
        EXPECT_FALSE(probe->focused()) << button;
        EXPECT_TRUE(screen->focusPath().empty()) << button;
    }
    press(10, 10);
    EXPECT_TRUE(probe->focused());
    EXPECT_TRUE(window->focused());
    const std::vector<Widget*> path = {probe, window, screen};
    // The focus path lists the focused widget first, then each ancestor up to the screen.
    EXPECT_EQ(screen->focusPath(), path);
    // A handled press leaves the focus alone.
    ProbeWidget* taker = new ProbeWidget(window, 0, 0, true);
    taker->setPosition(100, 100);
    taker->setSize(50, 50);
    press(110, 110);
    EXPECT_FALSE(taker->focused());
    EXPECT_TRUE(probe->focused());
}

TEST_F(WidgetTest, DeferredDisposalDeletesTheWindowAndItsChildrenAtTheNextFrame) {
    int windowsDeleted = 0, childrenDeleted = 0;
    CountedWindow* window = new CountedWindow(screen, &windowsDeleted);
    window->setSize(100, 100);
    new CountedWidget(window, &childrenDeleted);
    new CountedWidget(window, &childrenDeleted);
    Window* other = new Window(screen, "");
    other->setPosition(300, 300);
    other->setSize(10, 10);
    // The click focuses the window, giving a path of window and screen.
    click(50, 50);
    ASSERT_EQ(screen->focusPath().size(), 2u);

    window->dispose();
    // dispose only marks the window. It stays in the tree and still hit-tests until the next
    // frame.
    EXPECT_EQ(screen->findWidget(Vector2i(50, 50)), window);
    frame();
    EXPECT_EQ(windowsDeleted, 1);
    EXPECT_EQ(childrenDeleted, 2);
    // After the frame, the window and both children have been deleted and the screen keeps only
    // the other window. The focus path, which held the window, is cleared.
    EXPECT_EQ(screen->children(), std::vector<Widget*>{other});
    EXPECT_TRUE(screen->focusPath().empty());
    EXPECT_EQ(screen->findWidget(Vector2i(50, 50)), screen);
}

TEST_F(WidgetTest, DisposalEndsADragInsideTheWindowAndDeletesItsPopups) {
    int deleted = 0;
    Window* window = new Window(screen, "");
    window->setSize(100, 100);
    ProbeWidget* inner = new ProbeWidget(window, 0, 0, true);
    inner->setSize(50, 50);
    Popup* popup = new Popup(screen, window);
    new CountedWidget(popup, &deleted);
    Window* other = new Window(screen, "");
    Popup* otherPopup = new Popup(screen, other);
    // The press lands on inner, which takes events, so a drag starts with inner as its target.
    press(10, 10);
    ASSERT_TRUE(screen->dragActive());
    ASSERT_EQ(screen->dragWidget(), inner);

    window->dispose();
    frame();
    // Deleting the window ends the drag and clears its target. The popup is a child of the screen,
    // not of the window, yet it goes too, while the other window's popup stays.
    EXPECT_FALSE(screen->dragActive());
    EXPECT_EQ(screen->dragWidget(), nullptr);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(screen->childIndex(popup), -1);
    const std::vector<Widget*> rest = {other, otherPopup};
    EXPECT_EQ(screen->children(), rest);
    // The pointer moves on without reaching freed widgets.
    move(20, 20);
    release(20, 20);
}

TEST_F(WidgetTest, DrawWithoutChildrenTranslatesNothing) {
    Widget* leaf = new Widget(screen);
    leaf->setPosition(40, 40);
    Widget* holder = new Widget(screen);
    holder->setPosition(7, 9);
    // holder gets a child so that drawing translates into it. leaf has no children and gets no
    // translate.
    new Widget(holder);
    const auto translates = callsNamed(frame(), "nvgTranslate");
    // The frame's own offset, the screen at (0, 0), the holder and back, the screen back.
    ASSERT_EQ(translates.size(), 5u);
    // Entry 0 is the frame's shift of (-2, -2). Entries 2 and 3 enter and leave the holder at (7,
    // 9).
    EXPECT_EQ(translates[0].args, (std::vector<float>{-2, -2}));
    EXPECT_EQ(translates[2].args, (std::vector<float>{7, 9}));
    EXPECT_EQ(translates[3].args, (std::vector<float>{-7, -9}));
}

TEST(Widget, EffectiveFontSizeFallsBackToTheTheme) {
    // A screen on a recording context with no viewport hook is enough for a theme to exist.
    RecordingContext ctx(nvgCreateRecording(0));
    ScreenX screen;
    screen.setViewportHook(nullptr);
    screen.initialize(ctx.get());
    Widget* w = new Widget(&screen);
    // -1 means unset, so the effective size comes from the theme, which is 25 here.
    EXPECT_EQ(w->fontSize(), -1);
    EXPECT_EQ(w->effectiveFontSize(), 25);
    w->setFontSize(0);
    // Zero counts as a set value, not as a fallback.
    EXPECT_EQ(w->effectiveFontSize(), 0);
    Label* label = new Label(&screen, "x", "sans");
    // A label stores the theme size as its own, so fontSize already reads 25 rather than -1.
    EXPECT_EQ(label->fontSize(), 25);
}
