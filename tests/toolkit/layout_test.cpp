/*
 * Table-driven tests for BoxLayout and GridLayout, plus direct tests for GroupLayout and for a
 * widget without a layout. `check` builds a container from a `LayoutCase` (a titled or untitled
 * window, or a plain widget) and gives it a fresh layout. It fills the container with fixed-size
 * ProbeWidget children and applies the case's current and fixed sizes. It then checks the
 * preferred size before `performLayout`, and each child's position and size after it. Expected
 * values follow from margin, spacing, alignment and, for windows, a 33-pixel band above the
 * content.
 */
#include "toolkit/layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "toolkit/label.h"
#include "toolkit/window.h"
#include "toolkit_fixture.h"

using namespace panelkit;
using namespace panelkit_test;

namespace {

struct Size {
    int w, h;
};

struct Placement {
    // A child's expected position relative to its container, and its expected size.
    int x, y, w, h;
};

// One layout case: the container (a plain widget or a window), its layout, its children as
// fixed-size probes, the size it is given before the layout runs, and the results.
struct LayoutCase {
    const char* name;
    bool window;
    std::string title;
    // A factory, so each check attaches a layout built just for that container.
    std::function<Layout*()> layout;
    std::vector<Size> children;
    Size containerSize;
    // A zero component leaves that axis unfixed. A fixed width changes where children are placed
    // but not the preferred size the container reports.
    Size containerFixed;
    Size preferred;
    std::vector<Placement> placements;
};

class LayoutTest : public ScreenTest {
protected:
    void check(const LayoutCase& c) {
        SCOPED_TRACE(c.name);
        Widget* container = c.window ? new Window(screen, c.title) : new Widget(screen);
        container->setLayout(c.layout());
        std::vector<Widget*> probes;
        for (const Size& s : c.children) probes.push_back(new ProbeWidget(container, s.w, s.h));
        container->setSize(c.containerSize.w, c.containerSize.h);
        container->setFixedSize(c.containerFixed.w, c.containerFixed.h);
        EXPECT_EQ(container->preferredSize(ctx()), Vector2i(c.preferred.w, c.preferred.h));
        container->performLayout(ctx());
        // Stops before indexing `placements` if the table and the children disagree in length.
        ASSERT_EQ(probes.size(), c.placements.size());
        for (size_t i = 0; i < probes.size(); ++i) {
            const Placement& p = c.placements[i];
            EXPECT_EQ(probes[i]->position(), Vector2i(p.x, p.y)) << "child " << i;
            EXPECT_EQ(probes[i]->size(), Vector2i(p.w, p.h)) << "child " << i;
        }
    }
};

using O = Orientation;
using A = Alignment;

}  // namespace

TEST_F(LayoutTest, BoxLayout) {
    // In the window cases children start at y 43, which is the 33-pixel band plus a margin of 10.
    // The band is present even with an empty title. For the first case the height is 33 + 10 + 50
    // + 10 + 30 + 10 = 143, and the 60-wide child is centred at 10 + (100 - 60) / 2 = 30. With no
    // children a window still reports 2 x 10 wide and 33 + 20 high.
    const LayoutCase cases[] = {
        {"vertical middle in a window",
         true,
         "T",
         [] { return new BoxLayout(O::Vertical, A::Middle, 10, 10); },
         {{100, 50}, {60, 30}},
         {0, 0},
         {0, 0},
         {120, 143},
         {{10, 43, 100, 50}, {30, 103, 60, 30}}},
        {"untitled window still keeps the header band",
         true,
         "",
         [] { return new BoxLayout(O::Vertical, A::Middle, 10, 10); },
         {{100, 50}},
         {0, 0},
         {0, 0},
         {120, 103},
         {{10, 43, 100, 50}}},
        {"horizontal middle",
         false,
         "",
         [] { return new BoxLayout(O::Horizontal, A::Middle, 0, 15); },
         {{40, 20}, {30, 10}},
         {0, 0},
         {0, 0},
         {85, 20},
         {{0, 0, 40, 20}, {55, 5, 30, 10}}},
        {"vertical minimum",
         false,
         "",
         [] { return new BoxLayout(O::Vertical, A::Minimum, 5, 2); },
         {{10, 10}, {20, 5}},
         {0, 0},
         {0, 0},
         {30, 27},
         {{5, 5, 10, 10}, {5, 17, 20, 5}}},
        {"vertical maximum",
         false,
         "",
         [] { return new BoxLayout(O::Vertical, A::Maximum, 5, 2); },
         {{10, 10}, {20, 5}},
         {0, 0},
         {0, 0},
         {30, 27},
         {{15, 5, 10, 10}, {5, 17, 20, 5}}},
        {"a fixed width centres in it, the current size does not",
         false,
         "",
         [] { return new BoxLayout(O::Vertical, A::Middle, 0, 0); },
         {{40, 10}},
         {500, 500},
         {100, 0},
         {40, 10},
         {{30, 0, 40, 10}}},
        {"fill stretches across inside the margins",
         false,
         "",
         [] { return new BoxLayout(O::Vertical, A::Fill, 4, 0); },
         {{40, 10}, {20, 10}},
         {0, 0},
         {0, 0},
         {48, 28},
         {{4, 4, 40, 10}, {4, 14, 40, 10}}},
        {"no children gives the margins",
         true,
         "T",
         [] { return new BoxLayout(O::Vertical, A::Middle, 10, 10); },
         {},
         {0, 0},
         {0, 0},
         {20, 53},
         {}},
    };
    // Alignment worked through the cases above. In the horizontal case the 10-high child sits at
    // (20 - 10) / 2 = 5. Maximum puts the 10-wide child at 5 + (20 - 10) = 15. A fixed width of
    // 100 centres the child at 30 while the current 500 is ignored. Fill widens every child to 48
    // - 2 x 4 = 40.
    for (const LayoutCase& c : cases) check(c);
}

TEST_F(LayoutTest, GridLayout) {
    // In the first case, column widths are the widest child in each column (30 and 20), and row
    // heights are the tallest child in each row (20 and 30). In the second case the container is 7
    // wider than preferred; the first column gets 4 and the second 3, so column 1 starts at 14. In
    // the vertical case, children 0 and 1 stack in column 0 and child 2 starts column 1 at 1 + 20
    // + 2 = 23.
    const LayoutCase cases[] = {
        {"three children in two columns",
         false,
         "",
         [] { return new GridLayout(O::Horizontal, 2, 0, 0, A::Minimum); },
         {{10, 10}, {20, 20}, {30, 30}},
         {0, 0},
         {0, 0},
         {50, 50},
         {{0, 0, 10, 10}, {30, 0, 20, 20}, {0, 20, 30, 30}}},
        {"a gap of 7 over 2 columns gives the first one more",
         false,
         "",
         [] { return new GridLayout(O::Horizontal, 2, 0, 0, A::Minimum); },
         {{10, 5}, {10, 5}},
         {27, 5},
         {0, 0},
         {20, 5},
         {{0, 0, 10, 5}, {14, 0, 10, 5}}},
        {"vertical orientation fills columns",
         false,
         "",
         [] { return new GridLayout(O::Vertical, 2, 1, 2, A::Minimum); },
         {{10, 10}, {20, 20}, {30, 30}},
         {0, 0},
         {0, 0},
         {54, 54},
         {{1, 1, 10, 10}, {1, 33, 20, 20}, {23, 1, 30, 30}}},
        {"a window keeps its header band",
         true,
         "",
         [] { return new GridLayout(O::Horizontal, 2, 10, 0, A::Minimum); },
         {{10, 10}},
         {0, 0},
         {0, 0},
         {30, 63},
         {{10, 43, 10, 10}}},
        {"resolution 0 is taken as 1",
         false,
         "",
         [] { return new GridLayout(O::Horizontal, 0, 0, 1, A::Minimum); },
         {{10, 10}, {20, 5}},
         {0, 0},
         {0, 0},
         {20, 16},
         {{0, 0, 10, 10}, {0, 11, 20, 5}}},
    };
    // The window case adds the 33-pixel band: 33 + 10 + 10 + 10 = 63. Resolution 0 stacks the two
    // children in one column with spacing 1, giving a height of 10 + 1 + 5 = 16.
    for (const LayoutCase& c : cases) check(c);
}

TEST_F(LayoutTest, GridOfLabelsAndControlsStretchesToItsWidget) {
    GridLayout* grid = new GridLayout(O::Horizontal, 2, 15, 5, A::Middle);
    // Sets the column spacing to 10, while rows keep the spacing of 5 given to the constructor.
    grid->setSpacing(0, 10);
    grid->setColumnAlignment(std::vector<Alignment>{A::Maximum, A::Fill});
    // The preferred size is 15 + 70 + 10 + 100 + 15 = 210 wide and 15 + 25 + 5 + 25 + 15 = 85
    // high. At 300x100 the extra 90 is split 45 per column, making them 115 and 145. The extra 15
    // of height becomes 8 and 7, making the rows 33 and 32. Column 0 right-aligns, so the 40-wide
    // label sits at 15 + 115 - 40 = 90. Column 1 fills 145 from x 140.
    const LayoutCase c = {
        "editor grid",
        false,
        "",
        [grid] { return grid; },
        {{40, 20}, {100, 25}, {70, 20}, {80, 25}},
        {300, 100},
        {0, 0},
        {210, 85},
        {{90, 21, 40, 20}, {140, 19, 145, 25}, {60, 59, 70, 20}, {140, 56, 145, 25}}};
    check(c);
    // Index 5 is past the two column entries, and axis 1 was given no list, so both fall back to
    // the constructor's Middle.
    EXPECT_EQ(grid->alignment(0, 5), A::Middle);
    EXPECT_EQ(grid->alignment(1, 0), A::Middle);
}

TEST_F(LayoutTest, GroupLayoutIndentsTheControlsAfterACaptionedLabel) {
    Window* window = new Window(screen, "Group");
    window->setLayout(new GroupLayout(15));
    // Labels measure 12.5 pixels a character at size 25 with the recording metrics.
    Label* one = new Label(window, "One");
    ProbeWidget* a = new ProbeWidget(window, 100, 20);
    ProbeWidget* b = new ProbeWidget(window, 80, 30);
    Label* two = new Label(window, "Two");
    ProbeWidget* c = new ProbeWidget(window, 50, 10);
    Label* blank = new Label(window, "");
    ProbeWidget* d = new ProbeWidget(window, 60, 10);
    d->setFixedSize(60, 0);
    // 15 + 31 header; 25 + 6 + 20 + 6 + 30 + 14 + 25 + 6 + 10 + 14 + 0 + 6 + 10; + 15.
    EXPECT_EQ(window->preferredSize(ctx()), Vector2i(150, 233));
    // The preferred width is 15 + 20 indent + 100 for the widest control + 15 = 150. At that width
    // labels stretch to 120, while controls after a captioned label start at x 35 and keep their
    // own widths.
    window->setSize(150, 0);
    window->performLayout(ctx());
    EXPECT_EQ(one->position(), Vector2i(15, 46));
    EXPECT_EQ(one->size(), Vector2i(120, 25));
    EXPECT_EQ(a->position(), Vector2i(35, 77));
    EXPECT_EQ(a->size(), Vector2i(100, 20));
    EXPECT_EQ(b->position(), Vector2i(35, 103));
    EXPECT_EQ(b->size(), Vector2i(100, 30));
    EXPECT_EQ(two->position(), Vector2i(15, 147));
    EXPECT_EQ(c->position(), Vector2i(35, 178));
    EXPECT_EQ(blank->position(), Vector2i(15, 202));
    EXPECT_EQ(blank->size(), Vector2i(120, 0));
    // An empty label has height 0 and ends the indent, so d starts at x 15. Its fixed height of 0
    // leaves the probe's own height of 10.
    EXPECT_EQ(d->position(), Vector2i(15, 208));
    EXPECT_EQ(d->size(), Vector2i(60, 10));
}

TEST_F(LayoutTest, GroupLayoutOnAnUntitledWindowReservesNoHeader) {
    Window* window = new Window(screen, "");
    window->setLayout(new GroupLayout(5));
    ProbeWidget* a = new ProbeWidget(window, 30, 10);
    // GroupLayout on an untitled window adds no band, unlike the box and grid cases: 30 + 2 x 5 by
    // 10 + 2 x 5.
    EXPECT_EQ(window->preferredSize(ctx()), Vector2i(40, 20));
    window->setSize(40, 20);
    window->performLayout(ctx());
    EXPECT_EQ(a->position(), Vector2i(5, 5));
}

TEST_F(LayoutTest, HiddenChildrenKeepTheirPlace) {
    Widget* box = new Widget(screen);
    box->setLayout(new BoxLayout(O::Vertical, A::Minimum, 0, 0));
    ProbeWidget* hidden = new ProbeWidget(box, 10, 10);
    hidden->setVisible(false);
    ProbeWidget* shown = new ProbeWidget(box, 10, 10);
    // The hidden child still counts toward the preferred height and pushes the shown child down to
    // y 10.
    EXPECT_EQ(box->preferredSize(ctx()), Vector2i(10, 20));
    box->performLayout(ctx());
    EXPECT_EQ(shown->position(), Vector2i(0, 10));
}

TEST_F(LayoutTest, WithoutALayoutChildrenGetTheirSizesButKeepTheirPositions) {
    Widget* holder = new Widget(screen);
    ProbeWidget* free = new ProbeWidget(holder, 30, 40);
    free->setPosition(7, 8);
    ProbeWidget* fixed = new ProbeWidget(holder, 30, 40);
    fixed->setFixedSize(0, 5);
    // Without a layout, each child takes its preferred size, with any nonzero fixed component
    // replacing that axis. Positions are left as they were set.
    holder->performLayout(ctx());
    EXPECT_EQ(free->size(), Vector2i(30, 40));
    EXPECT_EQ(free->position(), Vector2i(7, 8));
    EXPECT_EQ(fixed->size(), Vector2i(30, 5));
}
