/*
 * Tests ListBox selection, scrolling, wrapping, sizing and highlighting. A click only records a
 * pending row, and the next frame resolves it against the items and runs the callback. The fixture
 * logs the selection at every callback in `notes`. `items` and `selection` are public fields;
 * `fill` writes them under `lock()`, the same mutex the list holds while its callback runs.
 * Scroll-bar clicks and wheel events change the scroll percent immediately, without a pending
 * click.
 */
#include "toolkit/list_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/window.h"
#include "toolkit_fixture.h"

using namespace panelkit;
using namespace panelkit_test;

namespace {

// A 200 x 40 list at (10, 10) in an untitled window at the origin. The recording fonts advance
// 0.5 x size a glyph, so at size 18 every row is 18 high and 22 glyphs fit on a row.
class ListBoxTest : public ScreenTest {
protected:
    ListBoxTest() {
        window = new Window(screen, "");
        window->setSize(400, 400);
        list = new ListBox(window, "Clips", "sans");
        list->setFontSize(18);
        list->setPosition(10, 10);
        list->setFixedSize(200, 40);
        list->setSize(200, 40);
        list->setCallback([this] { notes.push_back(list->selection); });
    }

    void fill(const std::vector<std::string>& items) {
        std::lock_guard<std::mutex> guard(list->lock());
        list->items = items;
        // Clears the selection so no old index refers into the new items.
        list->selection.clear();
    }
    // A click at a row's middle; resolved by the next frame.
    void clickRow(int row) { click(50, 10 + 18 * row + 9); }
    std::vector<NVGrecordedCall> rowTexts(const std::vector<NVGrecordedCall>& calls) {
        return callsNamed(calls, "nvgTextBox");
    }

    Window* window;
    ListBox* list;
    std::vector<std::vector<int>> notes;  // the selection at every callback
};

using Notes = std::vector<std::vector<int>>;

}  // namespace

TEST_F(ListBoxTest, SingleModeClicksResolveAtTheNextFrame) {
    fill({"Idle", "Walk", "Run"});
    clickRow(1);
    // The click is only recorded; the callback waits for the frame.
    EXPECT_TRUE(list->clickPending());
    EXPECT_TRUE(notes.empty());
    frame();
    EXPECT_EQ(notes, (Notes{{1}}));

    notes.clear();
    clickRow(0);
    frame();
    EXPECT_EQ(notes, (Notes{{0}}));

    // The selected row again: callback, clear, callback.
    notes.clear();
    clickRow(0);
    frame();
    EXPECT_EQ(notes, (Notes{{0}, {}}));
    EXPECT_TRUE(list->selection.empty());
}

TEST_F(ListBoxTest, ToggleModeClicksAddAndRemoveRows) {
    fill({"Idle", "Walk"});
    list->selectionMode = ListBox::ToggleSelection;
    // Toggle mode appends in click order and removes on a repeat: {1}, then {1,0}, then removing 1
    // leaves {0}, then {}, and a fifth click adds 0 back.
    const int clicks[] = {1, 0, 1, 0, 0};
    const Notes expected = {{1}, {1, 0}, {0}, {}, {0}};
    for (size_t i = 0; i < 5; ++i) {
        clickRow(clicks[i]);
        frame();
    }
    EXPECT_EQ(notes, expected);
}

TEST_F(ListBoxTest, AClickBelowTheLastRowClearsTheSelection) {
    fill({"Idle"});
    clickRow(0);
    frame();
    notes.clear();
    click(50, 45);  // row 0 spans 10..28
    frame();
    EXPECT_EQ(notes, (Notes{{}}));
}

TEST_F(ListBoxTest, APressOnAnEmptyListWaitsForRows) {
    // With no rows the pending click survives frames, and it resolves to row 1 once three rows
    // exist.
    clickRow(1);
    frame();
    EXPECT_TRUE(list->clickPending());
    EXPECT_TRUE(notes.empty());
    fill({"Idle", "Walk", "Run"});
    frame();
    EXPECT_FALSE(list->clickPending());
    EXPECT_EQ(notes, (Notes{{1}}));
}

TEST_F(ListBoxTest, TheCallbackRunsWithTheLockHeld) {
    fill({"Idle", "Walk"});
    bool lockedElsewhere = true;
    list->setCallback([&] {
        // A separate thread is needed because calling `try_lock` on a `std::mutex` the calling
        // thread already holds is undefined behaviour.
        std::thread probe([&] {
            lockedElsewhere = !list->lock().try_lock();
            if (!lockedElsewhere) list->lock().unlock();
        });
        probe.join();
    });
    clickRow(0);
    frame();
    EXPECT_TRUE(lockedElsewhere);
    // Succeeds only if the lock was released once the callback returned.
    EXPECT_TRUE(list->lock().try_lock());
    list->lock().unlock();
}

TEST_F(ListBoxTest, ScrollBarClicksSetAndClampThePosition) {
    struct Case {
        int y;
        float percent;
    };
    // The bar starts at x + fw - 10 = 200; a quarter of the height is y = 20.
    const Case cases[] = {{10, 0}, {20, 25}, {30, 50}, {49, 97.5f}, {0, 0}, {200, 100}, {-80, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_FALSE(list->mouseButtonEvent(Vector2i(205, c.y), 0, true, 0));
        EXPECT_FLOAT_EQ(list->scrollPercent(), c.percent);
    }
    EXPECT_FALSE(list->clickPending());

    list->setScrollPercent(25);
    const auto knob = callsNamed(frame(), "nvgCircle");
    ASSERT_EQ(knob.size(), 1u);
    // At 25 percent the knob is drawn at y 10 + 0.25 x 40 = 20 with radius 5.
    EXPECT_EQ(knob[0].args, (std::vector<float>{205, 20, 5}));

    list->setFixedSize(200, 0);
    // With a fixed height of 0, a bar click leaves the percent unchanged.
    EXPECT_FALSE(list->mouseButtonEvent(Vector2i(205, 30), 0, true, 0));
    EXPECT_FLOAT_EQ(list->scrollPercent(), 25);
}

TEST_F(ListBoxTest, TheWheelScrollsAndClamps) {
    list->setScrollPercent(50);
    // Here a wheel amount of 600 moves 3 percent, and positive y scrolls toward 0. The
    // screen-level event with -600 undoes it.
    EXPECT_TRUE(list->scrollEvent(Vector2i(50, 20), Vector2f(0, 600)));
    EXPECT_FLOAT_EQ(list->scrollPercent(), 47);
    move(50, 20);
    EXPECT_TRUE(screen->scrollCallbackEvent(0, -600));
    EXPECT_FLOAT_EQ(list->scrollPercent(), 50);
    list->scrollEvent(Vector2i(50, 20), Vector2f(0, -1e6f));
    EXPECT_FLOAT_EQ(list->scrollPercent(), 100);
    list->scrollEvent(Vector2i(50, 20), Vector2f(0, 1e6f));
    EXPECT_FLOAT_EQ(list->scrollPercent(), 0);
}

TEST_F(ListBoxTest, ScrolledToTheEndNoRowIsInsideTheBox) {
    fill({"Idle", "Walk", "Run"});
    list->setScrollPercent(100);
    const auto calls = frame();
    const auto texts = rowTexts(calls);
    ASSERT_EQ(texts.size(), 3u);
    // Every row's text ends at or above the box's top edge of 10.
    for (const auto& text : texts) EXPECT_LE(text.args[1] + 18, 10.0f);
    const auto knob = callsNamed(calls, "nvgCircle");
    ASSERT_EQ(knob.size(), 1u);
    EXPECT_FLOAT_EQ(knob[0].args[1], 50.0f);  // the bottom edge
    // Three rows of 18 give a content height of 54.
    EXPECT_FLOAT_EQ(list->contentHeight(), 54.0f);
}

TEST_F(ListBoxTest, LongRowsWrapAndTheirSelectionCoversEveryLine) {
    fill({"one two three four five six seven", "Run"});
    list->setFixedSize(200, 80);
    list->setSize(200, 80);
    // The first item wraps into two 18-high lines spanning y 10..46, so y 60 falls on the second
    // item.
    click(50, 60);  // the second row, below the two lines of the first
    frame();
    EXPECT_EQ(notes, (Notes{{1}}));
    click(50, 20);
    const auto calls = frame();
    EXPECT_FLOAT_EQ(list->contentHeight(), 54.0f);
    std::vector<NVGrecordedCall> bars;
    for (const auto& rect : callsNamed(calls, "nvgRect"))
        if (rect.args[2] == 190.0f) bars.push_back(rect);
    ASSERT_EQ(bars.size(), 1u);
    // The bar for row 0 is 36 high, covering both of its lines.
    EXPECT_EQ(bars[0].args, (std::vector<float>{10, 10, 190, 36}));
}

TEST_F(ListBoxTest, PreferredSizeMeasuresTheLongestItemOrTheTestString) {
    // "Hello World. This is a test string." is 35 glyphs: two lines of 18 in 200 pixels.
    EXPECT_EQ(list->preferredSize(ctx()), Vector2i(200, 360));
    fill({"Run", "Walk"});
    // The height follows the line count of the measured text: the 4-glyph "Walk" takes one line
    // and 180 pixels, half of the 360 for the two-line test string.
    EXPECT_EQ(list->preferredSize(ctx()), Vector2i(200, 180));
    EXPECT_EQ(list->longestItem(), "Walk");
    list->setFixedSize(0, 0);
    list->setRows(4);
    // Without a fixed width the width is the measured text: "Walk" is 4 glyphs of 9, giving 36.
    // With no items the 35-glyph test string gives 315.
    EXPECT_EQ(list->preferredSize(ctx()), Vector2i(36, 100));
    fill({});
    EXPECT_EQ(list->preferredSize(ctx()), Vector2i(315, 100));
}

TEST_F(ListBoxTest, ToggleSelectionRemovesEveryOccurrence) {
    list->selection = {3, 1, 3, 2};
    // Toggling 3 removes both of its duplicates, and toggling the absent 5 appends it.
    list->toggleSelection(3);
    EXPECT_EQ(list->selection, (std::vector<int>{1, 2}));
    list->toggleSelection(5);
    EXPECT_EQ(list->selection, (std::vector<int>{1, 2, 5}));
}

TEST_F(ListBoxTest, HighlightedRowsPulse) {
    fill({"Idle", "Walk"});
    list->highlighted.insert("Walk");
    const auto texts = rowTexts(frame());
    ASSERT_EQ(texts.size(), 2u);
    // The expression maps a sine in -1..1 onto 0.3..1.0. Red carries the pulse, blue carries 0.3
    // of it, and the row that is not highlighted keeps the theme text alpha.
    const float pulse = (std::sin(0.1f) * 0.5f + 0.5f) * 0.7f + 0.3f;
    EXPECT_FLOAT_EQ(texts[1].fillPaint.innerColor.r, pulse);
    EXPECT_FLOAT_EQ(texts[1].fillPaint.innerColor.b, 0.3f * pulse);
    EXPECT_FLOAT_EQ(texts[0].fillPaint.innerColor.a, screen->theme()->textColor.a);
}
