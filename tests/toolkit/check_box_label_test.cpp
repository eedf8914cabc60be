/*
 * Tests CheckBox and Label through ScreenTest. CheckBox tests drive mouseButtonEvent and click
 * directly and record the callback and sender callback in order. They cover arming on press and
 * toggling only on a release inside the box, preferred sizes, and the drawn box gradient and check
 * glyph. Label tests check preferred size with and without a fixed width, the text position and
 * alignment, the background rectangle, shortening of wrapped captions past the right edge, and
 * where wrapped rows land inside the label.
 */
#include <gtest/gtest.h>

#include "toolkit/check_box.h"
#include "toolkit/label.h"
#include "toolkit/window.h"
#include "toolkit_fixture.h"

using namespace panelkit;
using namespace panelkit_test;

namespace {

// A 120 x 20 check box at (10, 10). Its callback and sender callback each append to events, and
// the sender callback also checks which box sent it.
class CheckBoxTest : public ScreenTest {
protected:
    CheckBoxTest() {
        window = new Window(screen, "");
        window->setSize(400, 400);
        box = new CheckBox(window, "Active", [this](bool state) {
            events.push_back(state ? "callback on" : "callback off");
        });
        box->setSenderCallback([this](CheckBox* sender, bool state) {
            events.push_back(std::string(sender == box ? "sender " : "other ") +
                             (state ? "on" : "off"));
        });
        box->setPosition(10, 10);
        box->setSize(120, 20);
    }
    Window* window;
    CheckBox* box;
    std::vector<std::string> events;
};

}  // namespace

// Every press at (12, 15) arms the box. Only a release with x below 29 (10 + 1 + 20 - 2) toggles
// it and fires both callbacks.
TEST_F(CheckBoxTest, OnlyAReleaseOnTheBoxToggles) {
    struct Case {
        int releaseX;
        bool toggles;
    };
    // The box ends before x + 1 + h - 2 = 29.
    const Case cases[] = {{10, true}, {28, true}, {29, false}, {100, false}, {300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.releaseX);
        const bool before = box->checked();
        events.clear();
        EXPECT_TRUE(box->mouseButtonEvent(Vector2i(12, 15), 0, true, 0));
        EXPECT_TRUE(box->pushed());
        EXPECT_TRUE(box->mouseButtonEvent(Vector2i(c.releaseX, 15), 0, false, 0));
        EXPECT_FALSE(box->pushed());
        // checked is compared with its state before each case, because successful cases keep
        // flipping it.
        EXPECT_EQ(box->checked(), c.toggles ? !before : before);
        EXPECT_EQ(events.size(), c.toggles ? 2u : 0u);
    }
}

// A click through the screen fires the plain callback first, then the sender callback. setChecked
// changes state without firing any callback.
TEST_F(CheckBoxTest, CallbacksRunOnceInOrderAndTheSetterRunsNone) {
    click(15, 15);
    EXPECT_EQ(events, (std::vector<std::string>{"callback on", "sender on"}));
    click(15, 15);
    EXPECT_EQ(events.back(), "sender off");
    events.clear();
    box->setChecked(true);
    EXPECT_TRUE(events.empty());
    // A release that was never armed is consumed and changes nothing.
    EXPECT_TRUE(box->mouseButtonEvent(Vector2i(12, 15), 0, false, 0));
    EXPECT_TRUE(box->checked());
}

// Mouse button 1 is ignored, and a disabled box is not armed.
TEST_F(CheckBoxTest, OtherButtonsAndDisabledBoxesAreNotConsumed) {
    EXPECT_FALSE(box->mouseButtonEvent(Vector2i(12, 15), 1, true, 0));
    box->setEnabled(false);
    EXPECT_FALSE(box->mouseButtonEvent(Vector2i(12, 15), 0, true, 0));
    EXPECT_FALSE(box->pushed());
}

// Width is the caption width plus 1.7 x font size, giving 54 + 30.6, truncated to 84. A fixed size
// overrides the result.
TEST_F(CheckBoxTest, PreferredSize) {
    box->setFontSize(18);
    // "Active" is 6 x 9 at size 18, plus 1.7 x 18.
    EXPECT_EQ(box->preferredSize(ctx()), Vector2i(int(54 + 18 * 1.7), 18));
    box->setFixedSize(0, 30);
    EXPECT_EQ(box->preferredSize(ctx()), Vector2i(0, 30));
    box->setFixedSize(0, 0);
    box->setFontSize(-1);
    // Font size -1 falls back to the theme size of 25, giving int(75 + 42.5) = 117 wide.
    EXPECT_EQ(box->preferredSize(ctx()), Vector2i(int(75 + 25 * 1.7), 25));
}

// Unchecked, only the caption is drawn. Checked and pushed, a check glyph is added in the "icons"
// face at size 36, and the box gradient's inner alpha rises from 32/255 to 100/255.
TEST_F(CheckBoxTest, DrawsCaptionBoxAndCheckMark) {
    const auto& plain = frame();
    EXPECT_EQ(drawnTexts(plain), std::vector<std::string>{"Active"});
    const auto caption = callsNamed(plain, "nvgText")[0];
    EXPECT_EQ(caption.args, (std::vector<float>{10 + 24 + 5, 20}));
    const auto gradient = callsNamed(plain, "nvgBoxGradient").back();
    EXPECT_EQ(gradient.args, (std::vector<float>{11.5f, 11.5f, 18, 18, 3, 3, 1, 1, 1, 32 / 255.0f,
                                                 1, 1, 1, 180 / 255.0f}));
    box->setChecked(true);
    box->setPushed(true);
    const auto& checked = frame();
    const auto texts = callsNamed(checked, "nvgText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, "\xE2\x9C\x93");
    EXPECT_EQ(texts[1].fontFace, "icons");
    EXPECT_EQ(texts[1].fontSize, 36);
    EXPECT_EQ(texts[1].args, (std::vector<float>{21, 20}));
    EXPECT_FLOAT_EQ(callsNamed(checked, "nvgBoxGradient").back().args[9], 100 / 255.0f);
}

using LabelTest = ScreenTest;

// An empty caption measures 0 x 0. A single line is as tall as the theme's standard size, whatever
// the label's own font size.
TEST_F(LabelTest, PreferredSizes) {
    Label* empty = new Label(screen, "");
    EXPECT_EQ(empty->preferredSize(ctx()), Vector2i(0, 0));

    Label* small = new Label(screen, "Transparent Normals", "sans-bold");
    small->setFontSize(18);
    EXPECT_EQ(small->preferredSize(ctx()), Vector2i(int(19 * 9), 25))
        << "the height is the theme's standard size";

    // A fixed width wraps the caption into rows of that width.
    Label* wrapped = new Label(screen, "aaaa bbbb cccc");
    wrapped->setFontSize(20);
    wrapped->setFixedWidth(50);
    // Three rows of 20 make the height 60. setMeasureUnwrapped keeps the fixed width but measures
    // one row.
    EXPECT_EQ(wrapped->preferredSize(ctx()), Vector2i(50, 60));
    wrapped->setMeasureUnwrapped(true);
    EXPECT_EQ(wrapped->preferredSize(ctx()), Vector2i(50, 20));
}

// The text is anchored at the label's left x and its vertical middle (20 + 30 / 2 = 35), even when
// aligned right. No rectangle is drawn until a background colour is set.
TEST_F(LabelTest, DrawsTheCaptionAtItsMiddle) {
    Label* label = new Label(screen, "Hello", "sans-bold");
    label->setPosition(10, 20);
    label->setSize(100, 30);
    label->setTextAlign(NVG_ALIGN_RIGHT);
    const auto texts = callsNamed(frame(), "nvgText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].args, (std::vector<float>{10, 35}));
    EXPECT_EQ(texts[0].textAlign, NVG_ALIGN_RIGHT | NVG_ALIGN_MIDDLE);
    EXPECT_EQ(texts[0].fontFace, "sans-bold");
    EXPECT_TRUE(callsNamed(calls(), "nvgRect").empty());

    label->setBackgroundColor(Color(0.5f, 0.5f, 0.5f, 0.5f));
    const auto rects = callsNamed(frame(), "nvgRect");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].args, (std::vector<float>{10, 20, 100, 30}));
}

// When the label is narrower than its fixed wrap width, the caption is cut to whole characters
// plus three dots, while the text box keeps the fixed width as its break width.
TEST_F(LabelTest, AWrappedCaptionBeyondTheRightEdgeIsShortened) {
    struct Case {
        std::string caption;
        int fixedWidth;
        int width;
        std::string drawn;
    };
    const Case cases[] = {
        {"Generate the normal map", 200, 100, "Gener..."},
        {"Short", 200, 10, "Short"},
        {"Fits well", 200, 200, "Fits well"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9 long caption", 300, 20, "\xC3\xA9\xC3\xA9..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Label* label = new Label(screen, c.caption);
        label->setFixedWidth(c.fixedWidth);
        label->setSize(c.width, 25);
        const auto& drawn = frame();
        const auto boxes = callsNamed(drawn, "nvgTextBox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.drawn);
        EXPECT_EQ(boxes[0].args[2], c.fixedWidth);
        // Each label is removed and deleted so that the next frame draws only one.
        screen->removeChild(label);
        delete label;
    }
    // Without a fixed width the caption is drawn whole.
    Label* line = new Label(screen, "Generate the normal map");
    line->setSize(10, 25);
    EXPECT_EQ(drawnTexts(frame()), std::vector<std::string>{"Generate the normal map"});
}

// Each case draws a wrapped label at (10, 20) and checks that every row lies inside the label's
// box and that the block of rows is centred vertically.
TEST_F(LabelTest, AWrappedCaptionDrawsItsRowsInsideItsBox) {
    struct Case {
        std::string caption;
        int fixedWidth;
        int height;  // 0 for the preferred height
        int align;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"aaaa bbbb cccc", 50, 0, NVG_ALIGN_LEFT, {"aaaa", "bbbb", "cccc"}},
        {"aaaa bbbb cccc", 50, 100, NVG_ALIGN_CENTER, {"aaaa", "bbbb", "cccc"}},
        {"first line\nsecond", 300, 0, NVG_ALIGN_RIGHT, {"first line", "second"}},
        {"One row", 200, 30, NVG_ALIGN_LEFT, {"One row"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Label* label = new Label(screen, c.caption);
        label->setFontSize(20);
        label->setTextAlign(c.align);
        label->setFixedWidth(c.fixedWidth);
        label->setPosition(10, 20);
        // A height of 0 uses the preferred height, so the box just fits the rows.
        label->setSize(c.fixedWidth, c.height ? c.height : label->preferredSize(ctx()).y());
        const auto boxes = callsNamed(frame(), "nvgTextBox");
        ASSERT_EQ(boxes.size(), 1u);
        const float top = 20, bottom = 20 + label->height();
        const std::vector<DrawnRow> rows = drawnRows(ctx(), boxes[0]);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].text, c.rows[i]);
            EXPECT_GE(rows[i].bounds[0], 10);
            EXPECT_LE(rows[i].bounds[2], 10 + c.fixedWidth);
            EXPECT_GE(rows[i].bounds[1], top) << "row " << i;
            EXPECT_LE(rows[i].bounds[3], bottom) << "row " << i;
        }
        EXPECT_FLOAT_EQ(rows.front().bounds[1] - top, bottom - rows.back().bounds[3])
            << "the rows are centred in the box";
        // With a single row, the text box is drawn at the label's vertical middle.
        if (rows.size() == 1) {
            const std::vector<float> middle{10, 20 + label->height() * 0.5f,
                                            static_cast<float>(c.fixedWidth)};
            EXPECT_EQ(boxes[0].args, middle) << "one row stays on the label's middle";
        }
        screen->removeChild(label);
        delete label;
    }
}
