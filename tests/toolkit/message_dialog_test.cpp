/*
 * Tests a warning message dialog opened over a window that fills the screen. The fixture picks the
 * icon, message and button out of the dialog's child tree by index. The tests then check the
 * layout and drawn text, that clicks outside are blocked, and that the button closes the dialog.
 * The dialog leaves the screen's children only on the frame drawn after its button asks to be
 * disposed.
 */
#include "toolkit/message_dialog.h"

#include <gtest/gtest.h>

#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit_fixture.h"

using namespace panelkit;
using namespace panelkit_test;

class MessageDialogTest : public ScreenTest {
protected:
    // The casts rely on the child order: message panel first, then button panel, with the icon
    // ahead of the message. If that order changes, these pointers name the wrong widgets.
    MessageDialogTest() {
        screen->setSize(1000, 700);
        // This window covers the whole screen, so any click outside the dialog lands on it.
        behind = new Window(screen, "Behind");
        behind->setSize(1000, 700);
        dialog = new MessageDialog(screen, MessageDialog::Type::Warning, "Note", "Saved", "OK");
        messagePanel = dialog->childAt(0);
        buttonPanel = dialog->childAt(1);
        icon = static_cast<Label*>(messagePanel->childAt(0));
        message = static_cast<Label*>(messagePanel->childAt(1));
        button = static_cast<Button*>(buttonPanel->childAt(0));
    }
    // Half the size is added to the absolute position, so the click lands inside the button: a 64
    // x 35 button at (x, y) gives (x + 32, y + 17).
    Vector2i buttonCentre() const { return button->absolutePosition() + button->size() / 2; }
    Window* behind;
    MessageDialog* dialog;
    Widget* messagePanel;
    Widget* buttonPanel;
    Label* icon;
    Label* message;
    Button* button;
};

TEST_F(MessageDialogTest, TreeAndSizes) {
    EXPECT_TRUE(dialog->modal());
    EXPECT_EQ(dialog->title(), "Note");
    EXPECT_EQ(icon->caption(), "\xE2\x9A\xA0");
    EXPECT_EQ(icon->font(), "icons");
    EXPECT_EQ(icon->fontSize(), 50);
    EXPECT_EQ(message->font(), "sans");
    EXPECT_EQ(message->fontSize(), 25);
    EXPECT_EQ(button->caption(), "OK");
    EXPECT_EQ(button->icon(), 10003);
    EXPECT_EQ(button->buttonFontSize(), 25);
}

TEST_F(MessageDialogTest, OpensCentredAtItsPreferredSizeWithTheFocus) {
    // Message panel: icon 25 x 25 and message 62 x 25, margin 10, spacing 15 -> 122 x 45.
    EXPECT_EQ(messagePanel->size(), Vector2i(122, 45));
    // Button: "OK" 26 wide at 26 plus the glyph (18.75 at 37.5), plus 20; height 35.
    EXPECT_EQ(buttonPanel->size(), Vector2i(64, 35));
    // 10 + 33 header band + 45 + 10 + 35 + 10.
    EXPECT_EQ(dialog->size(), Vector2i(142, 143));
    // Integer division centres the dialog: (1000 - 142) / 2 = 429 and (700 - 143) / 2 = 278.
    EXPECT_EQ(dialog->position(), Vector2i((1000 - 142) / 2, (700 - 143) / 2));
    // The message panel starts below the 10 margin and the 33 header band, at y = 43.
    EXPECT_EQ(messagePanel->position(), Vector2i(10, 43));
    // The button panel is centred across the dialog at (142 - 64) / 2 = 39. It sits one 10 spacing
    // below the message panel's bottom edge at 43 + 45.
    EXPECT_EQ(buttonPanel->position(), Vector2i((142 - 64) / 2, 43 + 45 + 10));
    EXPECT_EQ(screen->focusPath(), (std::vector<Widget*>{dialog, screen}));
    EXPECT_EQ(screen->children().back(), dialog);

    const auto& drawn = frame();
    bool iconAt50 = false, messageAt25 = false, buttonAt25 = false;
    // Scanning every nvgText call confirms that each text was actually drawn at its own size, not
    // only that the size was set.
    for (const auto& call : callsNamed(drawn, "nvgText")) {
        iconAt50 |= call.text == "\xE2\x9A\xA0" && call.fontSize == 50;
        messageAt25 |= call.text == "Saved" && call.fontSize == 25;
        buttonAt25 |= call.text == "OK" && call.fontSize == 25;
    }
    EXPECT_TRUE(iconAt50);
    EXPECT_TRUE(messageAt25);
    EXPECT_TRUE(buttonAt25);
}

TEST_F(MessageDialogTest, ClicksOutsideDoNothingAndTheButtonReportsAndCloses) {
    std::vector<int> results;
    dialog->setCallback([&](int result) { results.push_back(result); });
    frame();
    // (5, 5) is on the window behind, yet the modal dialog keeps the focus.
    click(5, 5);
    EXPECT_FALSE(behind->focused());
    EXPECT_EQ(screen->focusPath().front(), dialog);

    const Vector2i c = buttonCentre();
    click(c.x(), c.y());
    // The callback gets result 0, but the dialog stays among the screen's children until the next
    // frame removes it.
    EXPECT_EQ(results, std::vector<int>{0});
    EXPECT_TRUE(dialog->disposeRequested());
    frame();
    EXPECT_EQ(screen->children(), std::vector<Widget*>{behind});
    EXPECT_TRUE(screen->focusPath().empty());
    click(5, 5);
    EXPECT_TRUE(behind->focused()) << "nothing blocks the window behind any more";
}

TEST_F(MessageDialogTest, ClosesWithoutACallbackAllTheSame) {
    frame();
    const Vector2i c = buttonCentre();
    click(c.x(), c.y());
    frame();
    EXPECT_EQ(screen->children(), std::vector<Widget*>{behind});
}

// Each case opens a fresh dialog and checks that it is centred and fits the screen's width. The
// drawn message is then split into rows, and each row must lie inside the dialog and above the
// button panel. Joining the rows with single spaces must give back the whole message, so a row may
// break only at a space.
TEST_F(MessageDialogTest, ALongMessageWrapsToFitTheScreen) {
    const std::string sentence =
        "The images could not be written into /home/artist/very/long/path/seq: No space left on "
        "device.";
    const struct {
        Vector2i screenSize;
        std::string text;
    } cases[] = {
        {{1000, 700}, sentence},
        {{1000, 700}, sentence + " " + sentence + " Free some space and export again."},
        {{600, 700}, sentence},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenSize.x()) + " wide: " + c.text);
        screen->setSize(c.screenSize);
        auto* wide = new MessageDialog(screen, MessageDialog::Type::Warning, "Export", c.text);
        // Rows are measured in the message panel's space.
        const Vector2i origin = wide->childAt(0)->absolutePosition();
        const Vector2i at = wide->position(), end = at + wide->size();
        EXPECT_GE(at.x(), 0);
        EXPECT_LE(end.x(), c.screenSize.x());
        EXPECT_EQ(at, (c.screenSize - wide->size()) / 2);

        std::vector<std::string> rows;
        // A copy: measuring the rows records more calls into the frame's list.
        const std::vector<NVGrecordedCall> calls = frame();
        for (const NVGrecordedCall& call : calls) {
            // Only a call carrying the whole message is measured, and it may be either nvgText or
            // nvgTextBox.
            if ((call.name != "nvgText" && call.name != "nvgTextBox") || call.text != c.text)
                continue;
            for (const DrawnRow& row : drawnRows(ctx(), call)) {
                SCOPED_TRACE(row.text);
                EXPECT_GE(origin.x() + row.bounds[0], at.x());
                EXPECT_LE(origin.x() + row.bounds[2], end.x());
                EXPECT_GE(origin.y() + row.bounds[1], at.y());
                EXPECT_LE(origin.y() + row.bounds[3], wide->childAt(1)->absolutePosition().y())
                    << "above the button";
                rows.push_back(row.text);
            }
        }
        ASSERT_FALSE(rows.empty());
        std::string joined = rows.front();
        for (size_t i = 1; i < rows.size(); ++i) joined += " " + rows[i];
        EXPECT_EQ(joined, c.text) << "the rows hold the whole message";
        // Disposing the dialog and drawing one frame removes it, so the next case measures only
        // its own dialog.
        wide->dispose();
        frame();
    }
}
