/*
 * Tests Button through the ScreenTest fixture. They call mouseButtonEvent directly or click
 * through the screen, and record each callback as a string in events so the order can be compared.
 * Drawing tests render a frame and inspect the recorded NanoVG calls: text positions and fonts,
 * caption shortening, icon placement and size, and background gradients. A table of flag
 * combinations pins down pushed state and callback order for normal, toggle, radio and popup
 * buttons.
 */
#include "toolkit/button.h"

#include <gtest/gtest.h>

#include <vector>

#include "toolkit/window.h"
#include "toolkit_fixture.h"

using namespace panelkit;
using namespace panelkit_test;

namespace {

// Puts a 100 x 30 button at (10, 10) in a 400 x 400 window on the fixture's screen.
class ButtonTest : public ScreenTest {
protected:
    ButtonTest() {
        window = new Window(screen, "");
        window->setSize(400, 400);
        button = addButton("Press", 10, 10);
    }

    Button* addButton(const std::string& caption, int x, int y) {
        Button* b = new Button(window, caption);
        b->setPosition(x, y);
        b->setSize(100, 30);
        // Each of the three callbacks appends a tagged string, so events shows both which
        // callbacks ran and their order.
        b->setCallback([this, b] { events.push_back(b->caption() + " callback"); });
        b->setSenderCallback(
            [this](Button* sender) { events.push_back(sender->caption() + " sender"); });
        b->setChangeCallback([this, b](bool state) {
            events.push_back(b->caption() + (state ? " change on" : " change off"));
        });
        return b;
    }

    // Point inside and outside the main button, in the window's space.
    bool pressAt(Button* b, int x, int y) {
        // Mouse button 0, pressed, no modifiers.
        return b->mouseButtonEvent(Vector2i(x, y), 0, true, 0);
    }
    bool releaseAt(Button* b, int x, int y) {
        return b->mouseButtonEvent(Vector2i(x, y), 0, false, 0);
    }

    Window* window;
    Button* button;
    std::vector<std::string> events;
};

}  // namespace

// Each case resets the button to unpushed, then presses and releases twice at (20, 20), checking
// pushed after every step and the full event list.
TEST_F(ButtonTest, PressAndReleaseForEveryFlagCombination) {
    struct Case {
        int flags;
        bool afterPress, afterRelease, afterSecondPress, afterSecondRelease;
        std::vector<std::string> events;
    };
    // Where NormalButton is combined with other flags, the expected results match the plain normal
    // case. RadioButton plus ToggleButton behaves like toggle.
    const int N = Button::NormalButton, T = Button::ToggleButton, R = Button::RadioButton,
              P = Button::PopupButton;
    const Case cases[] = {
        {N,
         true,
         false,
         true,
         false,
         {"Press change on", "Press callback", "Press sender", "Press change off",
          "Press change on", "Press callback", "Press sender", "Press change off"}},
        {T,
         true,
         true,
         false,
         false,
         {"Press change on", "Press callback", "Press sender", "Press change off"}},
        {N | T,
         true,
         false,
         true,
         false,
         {"Press change on", "Press callback", "Press sender", "Press change off",
          "Press change on", "Press callback", "Press sender", "Press change off"}},
        {R,
         true,
         true,
         true,
         true,
         {"Press change on", "Press callback", "Press sender", "Press callback", "Press sender"}},
        {R | T,
         true,
         true,
         false,
         false,
         {"Press change on", "Press callback", "Press sender", "Press change off"}},
        {P | T,
         true,
         true,
         false,
         false,
         {"Press change on", "Press callback", "Press sender", "Press change off"}},
        {R | P | N,
         true,
         false,
         true,
         false,
         {"Press change on", "Press callback", "Press sender", "Press change off",
          "Press change on", "Press callback", "Press sender", "Press change off"}},
    };
    // events is cleared and pushed reset first, so one case's state cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        events.clear();
        button->setPushed(false);
        button->setFlags(c.flags);
        EXPECT_TRUE(pressAt(button, 20, 20));
        EXPECT_EQ(button->pushed(), c.afterPress);
        EXPECT_TRUE(releaseAt(button, 20, 20));
        EXPECT_EQ(button->pushed(), c.afterRelease);
        // The second press and release are not asserted as consumed; only their effect on pushed
        // is checked.
        pressAt(button, 20, 20);
        EXPECT_EQ(button->pushed(), c.afterSecondPress);
        releaseAt(button, 20, 20);
        EXPECT_EQ(button->pushed(), c.afterSecondRelease);
        EXPECT_EQ(events, c.events);
    }
}

// Releasing at (300, 300), outside the button, undoes the push but fires no callback or sender
// callback.
TEST_F(ButtonTest, ReleaseOutsideUnpushesWithoutTheCallback) {
    pressAt(button, 20, 20);
    releaseAt(button, 300, 300);
    EXPECT_FALSE(button->pushed());
    EXPECT_EQ(events, (std::vector<std::string>{"Press change on", "Press change off"}));
}

// Buttons 1 and 2 are not consumed. A disabled button consumes nothing and records no event.
TEST_F(ButtonTest, OtherButtonsAndDisabledButtonsAreNotConsumed) {
    EXPECT_FALSE(button->mouseButtonEvent(Vector2i(20, 20), 1, true, 0));
    EXPECT_FALSE(button->mouseButtonEvent(Vector2i(20, 20), 2, true, 0));
    button->setEnabled(false);
    EXPECT_FALSE(pressAt(button, 20, 20));
    EXPECT_FALSE(button->pushed());
    EXPECT_TRUE(events.empty());
}

// Without a group, pressing a radio button unpushes radio siblings in the same parent. Only the
// pressed button reports "change on", so the siblings' callbacks stay silent.
TEST_F(ButtonTest, RadioPressUnpushesSiblingsOrTheGroupWithoutTheirCallbacks) {
    Button* sibling = addButton("Sibling", 10, 50);
    Button* plain = addButton("Plain", 10, 90);
    for (Button* b : {button, sibling}) b->setFlags(Button::RadioButton);
    sibling->setPushed(true);
    plain->setPushed(true);
    pressAt(button, 20, 20);
    EXPECT_FALSE(sibling->pushed());
    EXPECT_TRUE(plain->pushed()) << "not a radio button";
    EXPECT_EQ(events, std::vector<std::string>{"Press change on"});

    // With a group, only its members count, wherever they are.
    Widget* elsewhere = new Widget(screen);
    Button* member = new Button(elsewhere, "Member");
    member->setFlags(Button::RadioButton);
    member->setPushed(true);
    sibling->setPushed(true);
    button->setPushed(false);
    // With a group, membership replaces the sibling rule: member is unpushed, while sibling stays
    // pushed.
    button->setButtonGroup({button, member});
    pressAt(button, 20, 20);
    EXPECT_FALSE(member->pushed());
    EXPECT_TRUE(sibling->pushed());
}

// A popup toggle press unpushes another popup sibling and keeps itself pushed.
TEST_F(ButtonTest, PopupPressUnpushesOtherPopupSiblings) {
    Button* other = addButton("Other", 10, 50);
    button->setFlags(Button::PopupButton | Button::ToggleButton);
    other->setFlags(Button::PopupButton | Button::ToggleButton);
    other->setPushed(true);
    pressAt(button, 20, 20);
    EXPECT_FALSE(other->pushed());
    EXPECT_TRUE(button->pushed());
}

// A full click through the screen gives one press/release sequence and also gives the button
// focus.
TEST_F(ButtonTest, ThroughTheScreenAClickRunsTheCallbackOnce) {
    click(20, 20);
    EXPECT_EQ(events, (std::vector<std::string>{"Press change on", "Press callback", "Press sender",
                                                "Press change off"}));
    EXPECT_TRUE(button->focused());
}

// Each case builds a parentless button with the screen's theme and checks preferredSize against
// the fixture's measuring context.
TEST_F(ButtonTest, PreferredSizes) {
    // 40 x 20 RGBA pixels are 3200 bytes, all zero. The image's 2:1 aspect ratio drives the
    // image-icon case.
    const int image = nvgCreateImageRGBA(ctx(), 40, 20, 0, std::vector<unsigned char>(3200).data());
    ASSERT_GT(image, 0);
    struct Case {
        const char* name;
        int icon;
        int fontSize;
        Vector2i expected;
    };
    // The caption measures 12.5 x 5 at the theme's 26 whatever the button's own size.
    const Case cases[] = {
        {"caption only", 0, -1, {85, 36}},
        {"own font size changes only the height", 0, 18, {85, 28}},
        {"font icon at 1.5 x 26", 10003, -1, {int(19.5f + 65) + 20, 36}},
        {"image icon keeps its aspect", image, -1, {int(26 * 0.9f * 2 + 65) + 20, 36}},
        {"an image of height 0 counts as none", 77, -1, {85, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A font size of -1 falls back to the theme's size.
        Button b(nullptr, "Hello", c.icon);
        b.setTheme(screen->theme());
        b.setButtonFontSize(c.fontSize);
        EXPECT_EQ(b.preferredSize(ctx()), c.expected);
    }
}

// A positive maximum length counts bytes and includes the two dots, and a cut never splits a UTF-8
// character. With limit 5, "é" (2 bytes) and "t" fit, giving 3 bytes plus dots. Limit 6 would
// split the second "é", so it also gives 3 bytes. Limit 7 keeps "été". Separately, a caption too
// wide for the button keeps five bytes plus three dots, backing off to a character boundary.
TEST_F(ButtonTest, CaptionShortening) {
    struct Case {
        std::string caption;
        int limit;
        int width;
        std::string drawn;
    };
    const Case cases[] = {
        {"Load Ref Normal Map", 8, 400, "Load R.."},
        {"Load Ref Normal Map", -1, 400, "Load Ref Normal Map"},
        {"Load Ref Normal Map", 1, 400, ".."},
        {"Load Ref Normal Map", 2, 400, ".."},
        {"ab", 1, 400, "ab"},
        {"\xC3\xA9t\xC3\xA9 d\xC3\xA9j\xC3\xA0", 5, 400, "\xC3\xA9t.."},
        {"\xC3\xA9t\xC3\xA9 d\xC3\xA9j\xC3\xA0", 6, 400, "\xC3\xA9t.."},
        {"\xC3\xA9t\xC3\xA9 d\xC3\xA9j\xC3\xA0", 7, 400, "\xC3\xA9t\xC3\xA9.."},
        // Too wide for the button: the first 5 bytes and three dots.
        {"Twelve bytes", -1, 60, "Twelv..."},
        {"Fiver", -1, 10, "Fiver"},
        {"\xE2\x9A\xA0\xE2\x9A\xA0 wide caption", -1, 30, "\xE2\x9A\xA0..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + " " + std::to_string(c.limit));
        button->setCaption(c.caption);
        button->setMaxCaptionLength(c.limit);
        button->setSize(c.width, 30);
        // The caption is drawn twice, shadow then colour, so both texts must carry the same
        // shortened string.
        const auto texts = drawnTexts(frame());
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], c.drawn);
        EXPECT_EQ(texts[1], c.drawn);
    }
}

// With font size 20, the shadow is drawn at y 24 and the colour pass one pixel lower at 25, both
// in the "sans" face.
TEST_F(ButtonTest, CaptionIsDrawnWithShadowThenColourOnePixelLower) {
    button->setButtonFontSize(20);
    const auto texts = callsNamed(frame(), "nvgText");
    ASSERT_EQ(texts.size(), 2u);
    // Centre (60, 25); the caption is 5 x 10 wide.
    EXPECT_EQ(texts[0].args, (std::vector<float>{35, 24}));
    EXPECT_EQ(texts[1].args, (std::vector<float>{35, 25}));
    EXPECT_EQ(texts[0].fontSize, 20);
    EXPECT_EQ(texts[0].fontFace, "sans");
}

// Draws the font icon 10003 at 1.5 x font size and checks the x of the icon and of the caption for
// each IconPosition.
TEST_F(ButtonTest, IconPositions) {
    struct Case {
        Button::IconPosition position;
        float iconX, textX;
    };
    // fs 20: the icon glyph is 15 wide at 30, plus 0.15 x 30 for the caption; the caption 50.
    const float iw = 15 + 4.5f;
    const Case cases[] = {
        {Button::IconPosition::LeftCentered, 60 - (50 + iw) / 2, 35 + iw / 2},
        {Button::IconPosition::RightCentered, 60 + 25, 35 - iw / 2},
        {Button::IconPosition::Left, 18, 35},
        {Button::IconPosition::Right, 110 - iw - 8, 35},
    };
    // The icon is drawn as a glyph in the "icons" face at size 30, so nvgText runs three times:
    // icon, shadow and caption.
    button->setIcon(10003);
    button->setButtonFontSize(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        button->setIconPosition(c.position);
        const auto texts = callsNamed(frame(), "nvgText");
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0].text, "\xE2\x9C\x93");
        EXPECT_EQ(texts[0].fontFace, "icons");
        EXPECT_EQ(texts[0].fontSize, 30);
        EXPECT_FLOAT_EQ(texts[0].args[0], c.iconX);
        EXPECT_FLOAT_EQ(texts[0].args[1], 25);
        EXPECT_FLOAT_EQ(texts[1].args[0], c.textX);
    }
}

// Without a background, no gradient or stroke is drawn. The image fills the rectangle inset by 1
// from the 100 x 30 button at (10, 10), which gives (11, 11, 98, 28) with radius 1.
TEST_F(ButtonTest, WithoutBackgroundAnImageIconFillsTheInnerRectangle) {
    const int image = nvgCreateImageRGBA(ctx(), 40, 20, 0, std::vector<unsigned char>(3200).data());
    button->setIcon(image);
    button->setDrawBackground(false);
    const auto& drawn = frame();
    EXPECT_TRUE(callsNamed(drawn, "nvgLinearGradient").empty());
    EXPECT_TRUE(callsNamed(drawn, "nvgStroke").empty());
    const auto rects = callsNamed(drawn, "nvgRoundedRect");
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects.back().args, (std::vector<float>{11, 11, 98, 28, 1}));
    const auto patterns = callsNamed(drawn, "nvgImagePattern");
    ASSERT_EQ(patterns.size(), 1u);
    const auto fills = callsNamed(drawn, "nvgFill");
    EXPECT_EQ(fills.back().fillPaint.image, image);
    EXPECT_EQ(fills.back().fillPaint.kind, NVG_PAINT_IMAGE);

    // An image whose height is 0 is no icon at all.
    button->setIcon(77);
    EXPECT_TRUE(callsNamed(frame(), "nvgImagePattern").empty());
}

// Explicit icon width and height replace the aspect-based size, and the offsets shift the pattern.
// A disabled button draws the icon at alpha 0.35.
TEST_F(ButtonTest, ExplicitIconSizeAndDisabledAlpha) {
    const int image = nvgCreateImageRGBA(ctx(), 40, 20, 0, std::vector<unsigned char>(3200).data());
    button->setIcon(image);
    button->setIconWidth(16);
    button->setIconHeight(9);
    button->setIconOffsetX(2);
    button->setIconOffsetY(3);
    button->setIconPosition(Button::IconPosition::Left);
    button->setEnabled(false);
    const auto patterns = callsNamed(frame(), "nvgImagePattern");
    ASSERT_EQ(patterns.size(), 1u);
    // Origin (18 + 2, 24 - 4 + 3), size 16 x 9, angle 0, alpha 0.35.
    EXPECT_EQ(patterns[0].args[0], 20);
    EXPECT_EQ(patterns[0].args[1], 23);
    EXPECT_EQ(patterns[0].args[2], 16);
    EXPECT_EQ(patterns[0].args[3], 9);
    EXPECT_FLOAT_EQ(patterns[0].args.back(), 0.35f);
}

// A background alpha of 0.25 leaves the gradient at alpha 0.75. The tint itself is filled at full
// alpha.
TEST_F(ButtonTest, BackgroundTintAndGradients) {
    button->setBackgroundColor(Color(1.0f, 0.0f, 0.0f, 0.25f));
    const auto& drawn = frame();
    const auto gradients = callsNamed(drawn, "nvgLinearGradient");
    ASSERT_EQ(gradients.size(), 1u);
    // The unfocused pair with alpha 1 - 0.25.
    EXPECT_FLOAT_EQ(gradients[0].args[4], 74 / 255.0f);
    EXPECT_FLOAT_EQ(gradients[0].args[7], 0.75f);
    EXPECT_FLOAT_EQ(gradients[0].args[11], 0.75f);
    const auto fills = callsNamed(drawn, "nvgFillColor");
    bool tinted = false;
    for (const auto& f : fills) tinted |= f.args == std::vector<float>{1, 0, 0, 1};
    EXPECT_TRUE(tinted);

    // A pushed button switches to the pushed gradient colours, still reduced by the tint's alpha.
    button->setPushed(true);
    const auto pushed = callsNamed(frame(), "nvgLinearGradient");
    EXPECT_FLOAT_EQ(pushed[0].args[4], 41 / 255.0f);
    EXPECT_FLOAT_EQ(pushed[0].args[7], 0.8f);
}
