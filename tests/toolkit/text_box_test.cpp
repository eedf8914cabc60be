/*
 * Tests an editable text box set up as a number field with value 50, default 50.0 and a number
 * format. Helpers press it, focus it, leave it with a click far away, type characters and send
 * keys through the screen. Editing works on a separate edit text with a caret and an anchor, where
 * -1 means none. The value changes only on a commit, when focus is lost or Enter is pressed, and
 * only if the format and validators allow it. Other cases cover clipboard callbacks, printable
 * input, the 1024-byte limit, presses applied at the next draw, caret and selection drawing, and
 * tab groups.
 */
#include "toolkit/text_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/window.h"
#include "toolkit_fixture.h"

using namespace panelkit;
using namespace panelkit_test;

namespace {

// The whole text must match: an optional minus, any digits, an optional point, then at least one
// digit. So "-7" and ".5" match, while "12.", "-" and "a" do not.
const char* const kNumberFormat = "[-]?[0-9]*\\.?[0-9]+";

// A number box as the editor builds it, 100 x 20 at (10, 10) in an untitled window at the
// origin. At font size 16 the recording fonts advance 8 pixels a glyph.
class TextBoxTest : public ScreenTest {
protected:
    TextBoxTest() {
        window = new Window(screen, "");
        window->setSize(400, 400);
        box = new TextBox(window, "Untitled");
        box->setEditable();
        box->setPosition(10, 10);
        box->setSize(100, 20);
        box->setFontSize(16);
        box->setValue("50");
        box->setDefaultValue("50.0");
        box->setFormat(kNumberFormat);
        box->setEditCallback([this](const std::string& text) { edits.push_back(text); });
    }

    // A press is applied by the next draw; the release follows it.
    void pressBox(int x, int modifiers = 0) {
        move(x, 15);
        screen->mouseButtonCallbackEvent(0, ActionPress, modifiers);
        frame();
        screen->mouseButtonCallbackEvent(0, ActionRelease, modifiers);
    }
    void focusBox() { pressBox(20); }
    // (700, 500) is outside the 400 x 400 window, so this click clears the focus and the box
    // commits.
    void leave() { click(700, 500); }
    void type(const std::string& text) {
        // Casting through unsigned char makes bytes above 127 arrive as 128 to 255 rather than as
        // negative values.
        for (char c : text) screen->charCallbackEvent(static_cast<unsigned char>(c));
    }
    bool key(int code, int modifiers = 0) { return screen->keyCallbackEvent(code, modifiers); }
    // Puts the box into an edit of the given text, caret and anchor.
    void editing(const std::string& text, int caret, int anchor) {
        // Focusing starts the edit; the setters below then replace whatever the focusing click
        // selected.
        focusBox();
        box->setEditText(text);
        box->setCaret(caret);
        box->setAnchor(anchor);
    }

    Window* window;
    TextBox* box;
    std::vector<std::string> edits;
};

}  // namespace

TEST_F(TextBoxTest, CommitsOnFocusLossWithDefaultAndFormat) {
    struct Case {
        std::string typed;
        bool clear;
        bool valid;
        std::string committed;
    };
    // Each case holds the typed text, whether Ctrl+A and Backspace clear the field first, whether
    // the edit matches the format, and the value after leaving. An invalid edit keeps 50, and an
    // empty one commits the default 50.0.
    const Case cases[] = {
        {"12.", false, false, "50"}, {"", true, true, "50.0"},  {".5", false, true, ".5"},
        {"-", false, false, "50"},   {"-7", false, true, "-7"}, {"a", false, false, "50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setValue("50");
        focusBox();
        ASSERT_FALSE(box->committed());
        // The focusing click leaves the whole value selected, so typing replaces it.
        ASSERT_EQ(box->caret(), 2);
        ASSERT_EQ(box->anchor(), 0);
        if (c.clear) {
            key('A', ModifierControl);
            key(KeyBackspace);
        }
        type(c.typed);
        EXPECT_EQ(box->validFormat(), c.valid);
        leave();
        EXPECT_TRUE(box->committed());
        EXPECT_EQ(box->value(), c.committed);
        // A commit resets both the caret and the anchor to -1.
        EXPECT_EQ(box->caret(), -1);
        EXPECT_EQ(box->anchor(), -1);
    }
}

TEST_F(TextBoxTest, AnInvalidEditIsShownRed) {
    focusBox();
    // The box background is found by its start at (11, 12). Following nanovg's nvgBoxGradient
    // argument order, args 6 to 9 are the inner colour and 13 is the outer alpha. A list of -1s
    // comes back when no such gradient is drawn.
    auto background = [this] {
        for (const auto& call : callsNamed(frame(), "nvgBoxGradient"))
            if (call.args[0] == 11.0f && call.args[1] == 12.0f) return call.args;
        return std::vector<float>(14, -1.0f);
    };
    std::vector<float> args = background();
    EXPECT_FLOAT_EQ(args[6], 150 / 255.0f);
    key(KeyEnd);
    type("12.");
    EXPECT_EQ(box->editText(), "5012.");
    args = background();
    EXPECT_FLOAT_EQ(args[6], 1.0f);
    EXPECT_FLOAT_EQ(args[7], 0.0f);
    EXPECT_FLOAT_EQ(args[9], 100 / 255.0f);
    EXPECT_FLOAT_EQ(args[13], 50 / 255.0f);
}

TEST_F(TextBoxTest, EnterCommitsAndEndsTheEdit) {
    std::vector<std::string> entered;
    box->setEnterCallback([&](const std::string& text) { entered.push_back(text); });
    focusBox();
    key(KeyEnd);
    type("7");
    // Enter commits 507, drops the focus and reports the text to both the enter and edit
    // callbacks. After that, typing and keys are ignored.
    EXPECT_TRUE(key(KeyEnter));
    EXPECT_EQ(box->value(), "507");
    EXPECT_TRUE(box->committed());
    EXPECT_FALSE(box->focused());
    EXPECT_EQ(entered, std::vector<std::string>{"507"});
    EXPECT_EQ(edits.back(), "507");
    type("9");
    EXPECT_EQ(box->value(), "507");
    EXPECT_FALSE(key(KeyBackspace));
}

TEST_F(TextBoxTest, Code13AndReleasesOnlyReportTheEdit) {
    focusBox();
    // Code 13 is consumed and reported to the edit callback with the text unchanged, but it does
    // not commit.
    EXPECT_TRUE(key(13));
    EXPECT_EQ(box->editText(), "50");
    EXPECT_FALSE(box->committed());
    EXPECT_EQ(edits, std::vector<std::string>{"50"});
    // A key release is consumed without editing, yet it is still reported to the edit callback.
    EXPECT_TRUE(box->keyboardEvent(KeyBackspace, 0, ActionRelease, 0));
    EXPECT_EQ(box->editText(), "50");
    EXPECT_EQ(edits.size(), 2u);
}

TEST_F(TextBoxTest, KeysMoveTheCaretAndEditTheText) {
    struct Case {
        int caret, anchor, key, modifiers;
        std::string text;
        int caretAfter, anchorAfter;
    };
    const int S = ModifierShift, C = ModifierControl;
    // Each case holds caret, anchor, key and modifiers, then the text, caret and anchor expected
    // afterwards. A move without Shift drops the anchor, and a Shift move with no anchor anchors
    // at the old caret. Shift with Control moves the caret but clears the anchor. Shift+Home or
    // Shift+End with no anchor sets it at that end and leaves the caret; with an anchor already
    // set, nothing changes. Backspace and Delete remove the selected span, or one byte beside the
    // caret.
    const Case cases[] = {
        {3, -1, KeyLeft, 0, "hello", 2, -1},
        {3, -1, KeyLeft, S, "hello", 2, 3},
        {3, 1, KeyLeft, 0, "hello", 2, -1},
        {0, -1, KeyLeft, 0, "hello", 0, -1},
        {5, -1, KeyRight, 0, "hello", 5, -1},
        {3, -1, KeyRight, S, "hello", 4, 3},
        {3, 1, KeyRight, S | C, "hello", 4, -1},
        {3, -1, KeyHome, 0, "hello", 0, -1},
        {3, -1, KeyHome, S, "hello", 3, 0},
        {3, 4, KeyHome, S, "hello", 3, 4},
        {3, -1, KeyEnd, S, "hello", 3, 5},
        {3, 1, KeyEnd, 0, "hello", 5, -1},
        {3, -1, KeyBackspace, 0, "helo", 2, -1},
        {0, -1, KeyBackspace, 0, "hello", 0, -1},
        {4, 1, KeyBackspace, 0, "ho", 1, -1},
        {1, -1, KeyDelete, 0, "hllo", 1, -1},
        {5, -1, KeyDelete, 0, "hello", 5, -1},
        {1, 3, KeyDelete, 0, "hlo", 1, -1},
        {2, -1, 'A', C, "hello", 5, 0},
        {2, -1, 'A', 0, "hello", 2, -1},
        {2, -1, 'A', S | C, "hello", 2, -1},
        {2, -1, 13, 0, "hello", 2, -1},
        // Caret and anchor past the text are clamped before the edit.
        {50, -1, KeyBackspace, 0, "hell", 4, -1},
        {-3, -1, KeyDelete, 0, "ello", 0, -1},
        {2, 40, KeyBackspace, 0, "he", 2, -1},
        {40, -1, KeyLeft, S, "hello", 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " mods " << c.modifiers << " caret "
                                        << c.caret << " anchor " << c.anchor);
        // Out-of-range values are clamped first: caret 50 becomes 5, -3 becomes 0, and anchor 40
        // becomes 5. So caret 2 with anchor 40 has Backspace remove bytes 2 to 4.
        editing("hello", c.caret, c.anchor);
        EXPECT_TRUE(key(c.key, c.modifiers));
        EXPECT_EQ(box->editText(), c.text);
        EXPECT_EQ(box->caret(), c.caretAfter);
        EXPECT_EQ(box->anchor(), c.anchorAfter);
        // Leaving ends each edit. "hello" fails the number format, so the value stays as it was.
        leave();
    }
}

TEST_F(TextBoxTest, CopyCutAndPasteGoThroughTheCallbacks) {
    std::vector<std::string> copied;
    box->setCopyCallback([&](const std::string& text) { copied.push_back(text); });
    box->setFormat(".*");
    editing("0123456789", 7, 3);
    // Caret 7 and anchor 3 select "3456". Copy passes that to the callback and leaves the text
    // unchanged.
    key('C', ModifierControl);
    EXPECT_EQ(copied, std::vector<std::string>{"3456"});
    EXPECT_EQ(box->editText(), "0123456789");
    // Cut copies the same selection, removes it and puts the caret at its start, 3.
    key('X', ModifierControl);
    EXPECT_EQ(copied.back(), "3456");
    EXPECT_EQ(box->editText(), "012789");
    EXPECT_EQ(box->caret(), 3);
    EXPECT_EQ(box->anchor(), -1);
    key('C', ModifierControl);  // nothing selected
    EXPECT_EQ(copied.size(), 2u);

    key('V', ModifierControl);  // no paste callback: nothing inserted
    EXPECT_EQ(box->editText(), "012789");
    box->setPasteCallback([] { return std::string("XY"); });
    key('V', ModifierControl);
    EXPECT_EQ(box->editText(), "012XY789");
    // Paste inserts at the caret and leaves the caret before the pasted text.
    EXPECT_EQ(box->caret(), 3);
    box->setAnchor(1);
    // With caret 3 and anchor 1, paste replaces "12" and leaves the caret at 1, the start of the
    // replaced span.
    key('V', ModifierControl);
    EXPECT_EQ(box->editText(), "0XYXY789");
    EXPECT_EQ(box->caret(), 1);
}

TEST_F(TextBoxTest, OnlyPrintableAsciiIsTyped) {
    struct Case {
        unsigned int codePoint;
        bool typed;
    };
    // Only codes 32 to 126 are typed. Lower codes, 127, anything higher, and key codes sent as
    // characters are refused, leaving the text and caret as they were.
    const Case cases[] = {{'a', true},      {' ', true},      {'~', true},   {'0', true},
                          {31, false},      {127, false},     {0xE9, false}, {0x263A, false},
                          {8, false},       {13, false},      {9, false},    {KeyBackspace, false},
                          {KeyLeft, false}, {0x1F600, false}, {0, false}};
    box->setFormat(".*");
    focusBox();
    key(KeyEnd);
    std::string expected = box->editText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoint);
        EXPECT_EQ(box->keyboardCharacterEvent(c.codePoint), c.typed);
        if (c.typed) expected += static_cast<char>(c.codePoint);
        EXPECT_EQ(box->editText(), expected);
        EXPECT_EQ(box->caret(), static_cast<int>(expected.size()));
    }
}

TEST_F(TextBoxTest, TypingReplacesTheSelectionAndClampsTheCaret) {
    // Typing over caret 1 and anchor 4 replaces "234" with "9" and leaves the caret after it, at
    // 2. A caret of 99 is clamped to the end, and -1 to the start.
    editing("12345", 1, 4);
    type("9");
    EXPECT_EQ(box->editText(), "195");
    EXPECT_EQ(box->caret(), 2);
    box->setCaret(99);
    type("7");
    EXPECT_EQ(box->editText(), "1957");
    box->setCaret(-1);
    type("0");
    EXPECT_EQ(box->editText(), "01957");
    EXPECT_EQ(box->caret(), 1);
}

TEST_F(TextBoxTest, TheEditedTextHoldsAtMost1024Bytes) {
    box->setFormat(".*");
    box->setValue(std::string(1030, '1'));
    focusBox();
    // Only the first 1024 bytes of the 1030-byte value enter the edit.
    EXPECT_EQ(box->editText().size(), 1024u);
    key(KeyEnd);
    // A full edit adds nothing, yet the call still reports the character as handled.
    EXPECT_TRUE(box->keyboardCharacterEvent('2'));
    EXPECT_EQ(box->editText(), std::string(1024, '1'));
    box->setPasteCallback([] { return std::string(50, '3'); });
    key(KeyBackspace);
    key(KeyBackspace);
    // Two Backspaces leave 1022 bytes, so only 2 of the 50 pasted bytes fit. The caret stays at
    // 1022, in front of them.
    key('V', ModifierControl);
    EXPECT_EQ(box->editText(), std::string(1022, '1') + "33");
    EXPECT_EQ(box->caret(), 1022);
    frame();  // a full box still draws
}

TEST_F(TextBoxTest, AFormatThatDoesNotCompileWarnsAndAcceptsEverything) {
    testing::internal::CaptureStdout();
    // A pattern that fails to compile prints this warning and is still kept as the format, but
    // every edit then counts as valid.
    box->setFormat("[0-9");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TextBox::setFormat() - WARNING! Invalid format: [0-9\n");
    EXPECT_EQ(box->format(), "[0-9");
    focusBox();
    key(KeyEnd);
    type("x(");
    EXPECT_TRUE(box->validFormat());
    leave();
    EXPECT_EQ(box->value(), "50x(");

    testing::internal::CaptureStdout();
    box->setFormat("[a-z]+");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    focusBox();
    // A compiling pattern prints nothing, and the restarted "50x(" edit fails it.
    EXPECT_FALSE(box->validFormat());
}

TEST_F(TextBoxTest, ValidatorsCanRefuseTheCommit) {
    std::vector<std::string> checked;
    box->setValidator([&](const std::string& v) {
        checked.push_back("validator " + v);
        return v != "51";
    });
    box->setBoxValidator([&](TextBox* sender, const std::string& v) {
        checked.push_back(std::string(sender == box ? "box " : "other ") + v);
        return v != "52";
    });
    struct Case {
        std::string typed, committed;
    };
    // "51" is refused by the plain validator, and the box validator is then called with the kept
    // value 5. "52" passes the plain validator but fails the box one, so both cases keep 5. "53"
    // passes both.
    const Case cases[] = {{"1", "5"}, {"2", "5"}, {"3", "53"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setValue("5");
        focusBox();
        key(KeyEnd);
        type(c.typed);
        leave();
        EXPECT_EQ(box->value(), c.committed);
    }
    EXPECT_EQ(checked, (std::vector<std::string>{"validator 51", "box 5", "validator 52", "box 52",
                                                 "validator 53", "box 53"}));
}

TEST_F(TextBoxTest, FocusCallbacksRunOnEveryChange) {
    std::vector<std::string> focus;
    box->setFocusCallback([&](bool f) { focus.push_back(f ? "in" : "out"); });
    box->setBoxFocusCallback([&](TextBox* sender, bool f) {
        focus.push_back((sender == box ? "box " : "other ") + std::to_string(f));
    });
    focusBox();
    leave();
    // Each focus change runs the plain focus callback first, then the one given the sender.
    EXPECT_EQ(focus, (std::vector<std::string>{"in", "box 1", "out", "box 0"}));
}

TEST_F(TextBoxTest, ANonEditableBoxIgnoresInput) {
    // This box is not made editable: its cursor is the arrow, and a press focuses it without
    // starting an edit, so it stays committed and every handler declines.
    TextBox* plain = new TextBox(window, "7");
    plain->setPosition(10, 50);
    plain->setSize(100, 20);
    EXPECT_EQ(plain->cursor(), ArrowCursor);
    EXPECT_EQ(box->cursor(), IBeamCursor);
    move(20, 55);
    screen->mouseButtonCallbackEvent(0, ActionPress, 0);
    EXPECT_TRUE(plain->focused());
    EXPECT_TRUE(plain->committed());
    EXPECT_FALSE(plain->mouseButtonEvent(Vector2i(20, 55), 0, true, 0));
    EXPECT_FALSE(plain->mouseMotionEvent(Vector2i(21, 55), Vector2i(1, 0), 0, 0));
    EXPECT_FALSE(plain->mouseDragEvent(Vector2i(21, 55), Vector2i(1, 0), 1, 0));
    EXPECT_FALSE(plain->keyboardCharacterEvent('1'));
    EXPECT_FALSE(plain->keyboardEvent(KeyBackspace, 0, ActionPress, 0));
    // (-1, -1) means no press is waiting for the next draw.
    EXPECT_EQ(plain->mouseDownPos(), Vector2i(-1, -1));
    frame();
    screen->mouseButtonCallbackEvent(0, ActionRelease, 0);
    leave();
    EXPECT_EQ(plain->value(), "7");
    EXPECT_TRUE(plain->committed());
    EXPECT_EQ(drawnTexts(frame()).back(), "7");
}

TEST_F(TextBoxTest, CursorIndexAtPicksTheNearestGlyphOrTheEnd) {
    NVGglyphPosition glyphs[3] = {};
    glyphs[0].x = 0;
    glyphs[1].x = 8;
    glyphs[2].x = 16;
    struct Case {
        float x;
        int index;
    };
    const Case cases[] = {{-3, 0}, {3, 0},  {4, 0},  {5, 1},  {12, 1},
                          {13, 2}, {20, 2}, {21, 3}, {100, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Glyphs start at 0, 8 and 16, and the text ends at 24. A position maps to the nearest of
        // these, and ties go to the earlier one: 4 gives 0, 12 gives 1, 20 gives 2, while 21 and
        // beyond give 3. With no glyphs the result is 0.
        EXPECT_EQ(TextBox::cursorIndexAt(c.x, 24, glyphs, 3), c.index);
    }
    EXPECT_EQ(TextBox::cursorIndexAt(7, 24, glyphs, 0), 0);
}

TEST_F(TextBoxTest, ClicksPlaceTheCaretFiveToTheRightOfThePointer) {
    box->setValue("1234");
    focusBox();
    EXPECT_EQ(box->caret(), 4);  // the focusing click goes to the end
    key(KeyEnd);
    // Centred at 60, the glyphs start at 44, 52, 60, 68 and end at 76.
    pressBox(47);
    // The pointer at 47 is read as 52, five to its right, which is where glyph 1 starts.
    EXPECT_EQ(box->caret(), 1);
    EXPECT_EQ(box->anchor(), -1);
    pressBox(70, ModifierShift);
    // Shift extends the selection from the old caret: 75 is nearest the end at 76, giving caret 4
    // with anchor 1.
    EXPECT_EQ(box->caret(), 4);
    EXPECT_EQ(box->anchor(), 1);
    pressBox(55);  // a plain click keeps the anchor
    // 55 + 5 = 60 is where glyph 2 starts.
    EXPECT_EQ(box->caret(), 2);
    EXPECT_EQ(box->anchor(), 1);

    key(KeyLeft);
    EXPECT_EQ(box->anchor(), -1);
    move(45, 15);
    screen->mouseButtonCallbackEvent(0, ActionPress, 0);
    frame();
    move(63, 15);
    // The stored drag position is the pointer shifted by 5 on each axis. On the next draw, the
    // press at 45 + 5 = 50 gives anchor 1 and the drag at 68 gives caret 3.
    EXPECT_EQ(box->mouseDragPos(), Vector2i(68, 20));
    frame();
    EXPECT_EQ(box->anchor(), 1);
    EXPECT_EQ(box->caret(), 3);
    screen->mouseButtonCallbackEvent(0, ActionRelease, 0);
    EXPECT_EQ(box->mouseDragPos(), Vector2i(-1, -1));
}

// Here press and release both happen before any draw, yet the focusing click still selects the
// whole value. The caret goes to the end, the anchor to 0 (or -1 when the value is empty), and no
// press is left pending. Typing then replaces the selection, Backspace clears it, and End keeps
// the value and appends.
TEST_F(TextBoxTest, TheFocusingClickSelectsToTheEndWithNoFrameBetween) {
    // A quick click: press and release before the next frame is drawn.
    struct Case {
        std::string value;
        std::vector<int> keys;
        std::string typed;
        std::string committed;
    };
    const Case cases[] = {
        {"5", {KeyBackspace}, "40", "40"},
        {"50", {}, "9", "9"},
        {"50", {KeyEnd}, "7", "507"},
        {"", {}, "3", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value + " then " + c.typed);
        box->setValue(c.value);
        move(20, 15);
        screen->mouseButtonCallbackEvent(0, ActionPress, 0);
        screen->mouseButtonCallbackEvent(0, ActionRelease, 0);
        ASSERT_TRUE(box->focused());
        EXPECT_EQ(box->caret(), static_cast<int>(c.value.size()));
        EXPECT_EQ(box->anchor(), c.value.empty() ? -1 : 0);
        EXPECT_FALSE(box->caretToEndOnClick());
        EXPECT_EQ(box->mouseDownPos(), Vector2i(-1, -1));
        for (int code : c.keys) key(code);
        type(c.typed);
        frame();
        key(KeyEnter);
        EXPECT_EQ(box->value(), c.committed);
    }
}

TEST_F(TextBoxTest, ALaterPressIsAppliedByTheDrawAndDroppedWithTheFocus) {
    box->setValue("1234");
    focusBox();
    key(KeyEnd);
    move(47, 15);
    screen->mouseButtonCallbackEvent(0, ActionPress, 0);
    EXPECT_EQ(box->caret(), 4);  // pending until the frame
    frame();
    EXPECT_EQ(box->caret(), 1);
    screen->mouseButtonCallbackEvent(0, ActionRelease, 0);

    // A press still pending when Enter ends the edit is not applied once the box is focused
    // again without a click.
    screen->mouseButtonCallbackEvent(0, ActionPress, 0);
    key(KeyEnter);
    ASSERT_TRUE(box->committed());
    EXPECT_EQ(box->mouseDownPos(), Vector2i(-1, -1));
    box->focusEvent(true);
    frame();
    // Refocusing through focusEvent alone leaves the caret at 0, and the next click will again
    // select to the end.
    EXPECT_EQ(box->caret(), 0);
    EXPECT_TRUE(box->caretToEndOnClick());
}

TEST_F(TextBoxTest, TheCaretIsDrawnAtTheGlyphOrTheTextsEnd) {
    focusBox();
    const auto calls = frame();
    const auto moves = callsNamed(calls, "nvgMoveTo");
    const auto lines = callsNamed(calls, "nvgLineTo");
    ASSERT_FALSE(moves.empty());
    // "50" centred at 60 has glyphs starting at 52 and 60 and ends at 68. Caret 2 is therefore
    // drawn at 68, from y 13 to 29, the font size in height.
    EXPECT_EQ(moves.back().args, (std::vector<float>{68, 13}));
    EXPECT_EQ(lines.back().args, (std::vector<float>{68, 29}));
    box->setCaret(1);
    box->setAnchor(0);
    const auto selected = frame();
    EXPECT_EQ(callsNamed(selected, "nvgMoveTo").back().args, (std::vector<float>{60, 13}));
    // Caret 1 is drawn at 60, and the selection covers glyph 0 from 52, 8 wide and 16 high.
    EXPECT_EQ(callsNamed(selected, "nvgRect").back().args, (std::vector<float>{52, 13, 8, 16}));
}

TEST_F(TextBoxTest, TabMovesTheFocusThroughTheGroupOnALaterFrame) {
    TextBox* second = new TextBox(window, "1");
    second->setEditable();
    second->setPosition(10, 50);
    second->setSize(100, 20);
    auto group = std::make_shared<TabGroup>();
    group->widgets = {box, second};
    // With delayFrames at 2, focus moves on the first frame after Tab and the group callback runs
    // on the second.
    group->delayFrames = 2;
    int groupCalls = 0;
    group->callback = [&] { ++groupCalls; };
    box->setTabGroup(group);
    second->setTabGroup(group);

    focusBox();
    edits.clear();
    // Tab is consumed without editing and without reporting an edit.
    EXPECT_TRUE(key(KeyTab));
    EXPECT_TRUE(edits.empty());
    EXPECT_TRUE(box->focused());
    frame();
    EXPECT_TRUE(second->focused());
    EXPECT_FALSE(box->focused());
    EXPECT_EQ(groupCalls, 0);
    frame();
    EXPECT_EQ(groupCalls, 1);

    // A member outside any window is not reached, and nothing is thrown.
    Widget loose(nullptr);
    group->widgets = {box, &loose};
    focusBox();
    // A member with no parent is never reached: Tab is still consumed, and no delayed call is
    // queued.
    EXPECT_TRUE(key(KeyTab));
    EXPECT_TRUE(screen->delayedCalls().empty());
}
