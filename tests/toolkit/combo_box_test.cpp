/*
 * Tests a ComboBox holding five paint-mode items inside a plain window, driving it through screen
 * clicks, wheel events and direct setters. The fixture records every index the combo reports
 * through its callback, so each test can compare the exact sequence of reports in `chosen`. Tests
 * check the caption, the selected index, the pushed state and whether the popup is visible. Item
 * buttons only get positions after a layout pass, so `openPopup` clicks the combo and then lays
 * the tree out before any item button is clicked.
 */
#include "toolkit/combo_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "toolkit/layout.h"
#include "toolkit/window.h"
#include "toolkit_fixture.h"

using namespace panelkit;
using namespace panelkit_test;

namespace {

// Shared by the fixture and the assertions, so entry i is the caption expected when index i is
// selected.
const std::vector<std::string> kPaintModes = {"General", "Paint Height", "Paint Texture", "Blur",
                                              "Specular"};

class ComboBoxTest : public ScreenTest {
protected:
    ComboBoxTest() {
        window = new Window(screen, "");
        window->setPosition(20, 20);
        window->setSize(300, 200);
        combo = new ComboBox(window, kPaintModes);
        combo->setPosition(10, 10);
        combo->setSize(200, 30);
        // Only indices the combo reports land here; a test that leaves `chosen` empty shows that
        // no report happened.
        combo->setCallback([this](int index) { chosen.push_back(index); });
    }

    // Lays the tree out and draws, so the popup and its buttons have their places.
    void layOut() {
        screen->performLayout(ctx());
        frame();
    }
    void clickButton(Button* button) {
        // The screen point at the centre of the button: its absolute corner plus half its size.
        const Vector2i p = button->absolutePosition() + button->size() / 2;
        click(p.x(), p.y());
    }
    void openPopup() {
        // The combo spans 200x30 starting at (30,30): the window's (20,20) plus the combo's own
        // (10,10). The point (40,45) falls inside it, so this click toggles the popup open.
        click(40, 45);
        layOut();
        // An ASSERT inside a void helper only returns from the helper, so the calling test keeps
        // running after a failure here.
        ASSERT_TRUE(combo->popup()->visible());
    }

    Window* window;
    ComboBox* combo;
    std::vector<int> chosen;
};

}  // namespace

// Checks construction. The first item is selected and shown, and there is one popup child per item
// with matching caption, font size 17 and plain button flags. The popup uses a GroupLayout with
// margin 5 and spacing 6, and the combo itself is both a toggle and a popup button.
TEST_F(ComboBoxTest, BuildsOneButtonPerItemInTheGroupLayout) {
    EXPECT_EQ(combo->caption(), "General");
    EXPECT_EQ(combo->selectedIndex(), 0);
    const auto& buttons = combo->itemButtons();
    ASSERT_EQ(buttons.size(), kPaintModes.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->parent(), combo->popup());
        EXPECT_EQ(buttons[i]->caption(), kPaintModes[i]);
        EXPECT_EQ(buttons[i]->buttonFontSize(), 17);
        EXPECT_EQ(buttons[i]->flags(), Button::NormalButton);
    }
    const auto* layout = dynamic_cast<const GroupLayout*>(combo->popup()->layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->margin(), 5);
    EXPECT_EQ(layout->spacing(), 6);
    EXPECT_EQ(combo->flags(), Button::ToggleButton | Button::PopupButton);
}

TEST_F(ComboBoxTest, ChoosingAnItemShowsItAndClosesThePopup) {
    openPopup();
    EXPECT_TRUE(combo->pushed());
    clickButton(combo->itemButtons()[3]);
    EXPECT_EQ(chosen, std::vector<int>{3});
    EXPECT_EQ(combo->caption(), "Blur");
    EXPECT_EQ(combo->selectedIndex(), 3);
    EXPECT_FALSE(combo->pushed());
    EXPECT_FALSE(combo->popup()->visible());
    layOut();
    // A further layout pass must not reopen the popup that choosing an item closed.
    EXPECT_FALSE(combo->popup()->visible());
}

TEST_F(ComboBoxTest, TheWheelStepsThroughTheItemsAndAlwaysReports) {
    struct Step {
        float amount;
        int index;
    };
    combo->setSelectedIndex(4);
    // Start at index 4. A step of -1 cannot go past the last item, so the index stays 4, yet 4 is
    // still reported. A step of +1 moves to a lower index. A step of 2 from index 3 lands on 2, so
    // any amount moves a single item. At index 0 a further +1 stays at 0 and reports 0 again.
    const Step steps[] = {{-1, 4}, {1, 3}, {1, 2}, {-1, 3}, {2, 2}, {1, 1}, {1, 0}, {1, 0}};
    std::vector<int> expected;
    for (const Step& s : steps) {
        EXPECT_TRUE(combo->scrollEvent(Vector2i(15, 15), Vector2f(0, s.amount)));
        EXPECT_EQ(combo->selectedIndex(), s.index);
        EXPECT_EQ(combo->caption(), kPaintModes[s.index]);
        expected.push_back(s.index);
    }
    EXPECT_EQ(chosen, expected);
    // A purely horizontal scroll is not consumed and reports nothing.
    EXPECT_FALSE(combo->scrollEvent(Vector2i(15, 15), Vector2f(3, 0)));
    EXPECT_EQ(chosen.size(), expected.size());
}

TEST_F(ComboBoxTest, SetSelectedIndexRunsNoCallbackAndIgnoresIndicesOutOfRange) {
    combo->setSelectedIndex(2);
    EXPECT_EQ(combo->caption(), "Paint Texture");
    EXPECT_EQ(combo->selectedIndex(), 2);
    // Both -1 and 5 (equal to the item count) are out of range, and like 100 they leave the
    // caption and the index unchanged.
    for (int bad : {-1, 5, 100}) {
        combo->setSelectedIndex(bad);
        EXPECT_EQ(combo->caption(), "Paint Texture");
        EXPECT_EQ(combo->selectedIndex(), 2);
    }
    EXPECT_TRUE(chosen.empty());
}

TEST_F(ComboBoxTest, AMissingShortFormShowsTheFullText) {
    // Only index 0 has a short form. Index 1 falls back to its full text, and so does index 2 when
    // it is chosen through the popup.
    combo->setItems({"Images", "Movie", "Animated GIF"}, {"Img"});
    combo->setSelectedIndex(1);
    EXPECT_EQ(combo->caption(), "Movie");
    combo->setSelectedIndex(0);
    EXPECT_EQ(combo->caption(), "Img");
    openPopup();
    clickButton(combo->itemButtons()[2]);
    EXPECT_EQ(combo->caption(), "Animated GIF");
    EXPECT_EQ(chosen, std::vector<int>{2});
}

TEST_F(ComboBoxTest, SettingTheItemsAgainReleasesTheOldButtons) {
    combo->setSelectedIndex(4);
    openPopup();
    Button* old = combo->itemButtons()[1];
    const Vector2i p = old->absolutePosition() + old->size() / 2;
    // Pressing on an old item button makes it the drag widget and puts it on the focus path. The
    // checks below then show that replacing the items clears both.
    press(p.x(), p.y());
    ASSERT_EQ(screen->dragWidget(), old);
    ASSERT_NE(std::find(screen->focusPath().begin(), screen->focusPath().end(), old),
              screen->focusPath().end());

    combo->setItems({"Images", "Movie"}, {"Images", "Movie"});
    EXPECT_EQ(screen->dragWidget(), nullptr);
    EXPECT_TRUE(screen->focusPath().empty());
    EXPECT_EQ(combo->popup()->childCount(), 2);
    // The new list holds two items, so the old selection 4 falls back to 0.
    EXPECT_EQ(combo->selectedIndex(), 0);  // 4 is past the new items
    EXPECT_EQ(combo->caption(), "Images");
    // Moving and releasing over the spot where the old button was must not produce a report.
    move(p.x() + 1, p.y());
    release(p.x() + 1, p.y());
    layOut();
    EXPECT_TRUE(chosen.empty());
}

TEST_F(ComboBoxTest, AnItemsCallbackMayReplaceTheItems) {
    combo->setCallback([this](int index) {
        chosen.push_back(index);
        // Replaces the items from inside the callback while the click on the old button is still
        // being handled.
        combo->setItems({"A", "B", "C"}, {"a", "b", "c"});
    });
    openPopup();
    clickButton(combo->itemButtons()[1]);
    EXPECT_EQ(chosen, std::vector<int>{1});
    layOut();
    ASSERT_EQ(combo->itemButtons().size(), 3u);
    // After the swap, index 1 shows the short form of the new list.
    EXPECT_EQ(combo->caption(), "b");
    EXPECT_EQ(combo->popup()->childCount(), 3);
}
