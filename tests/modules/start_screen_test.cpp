/*
 * Tests the start panel's layout, buttons and images without GL, using a recording drawing context
 * that logs calls instead of drawing. The fixture builds the UI, sizes the screen to 1024 x 768
 * and centres the window. It clicks a widget by moving the cursor to the widget's centre and
 * sending a press and a release through the screen, as the view does. Request buttons are checked
 * against a recording file request, and Exit against a replaceable exit function. Image checks
 * match the logged image-creation calls, in order, against what each resource decodes to.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "modules/file_request.h"
#include "modules/start_screen_module.h"
#include "modules/support/recording_request.h"
#include "normalmap/image_io.h"
#include "platform/vg/nanovg_recording.h"
#include "toolkit/button.h"
#include "toolkit/image_panel.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The start panel built on a recording drawing context and laid out on a 1024 x 768 screen,
// driven through the screen's pointer entry points as the view drives it. No GL is needed.
class StartPanelTest : public testing::Test {
protected:
    void SetUp() override {
        // Assigned before initUI so the whole UI is built on the recording context.
        module.nvgContext = nvgCreateRecording(NVG_ANTIALIAS);
        module.initUI();
        ASSERT_NE(module.screen, nullptr);
        ASSERT_NE(module.startWindow, nullptr);
        // Sizing the screen before centring gives the window its final position without any frame
        // being drawn.
        module.screen->setSize(kWidth, kHeight);
        module.startWindow->center();
    }
    void TearDown() override {
        // The screen is deleted before the context it was built on.
        delete module.screen;
        nvgDeleteRecording(module.nvgContext);
    }

    // Matches the caption exactly, leading spaces included; when nothing matches, it records a
    // non-fatal failure and returns nullptr.
    panelkit::Button* button(const std::string& caption) {
        for (panelkit::Widget* child : column()->children())
            if (auto* b = dynamic_cast<panelkit::Button*>(child))
                if (b->caption() == caption) return b;
        ADD_FAILURE() << "no button \"" << caption << "\"";
        return nullptr;
    }
    // The panel's items all live in a column, the window's first child.
    panelkit::Widget* column() { return module.startWindow->childAt(0); }

    void click(panelkit::Widget* widget) {
        // Centre in screen coordinates; a 350 x 70 button at (337, 200) is hit at (512, 235).
        const panelkit::Vector2i at = widget->absolutePosition() + widget->size() / 2;
        module.screen->cursorPosCallbackEvent(at.x(), at.y());
        module.screen->mouseButtonCallbackEvent(0, panelkit::ActionPress, 0);
        module.screen->mouseButtonCallbackEvent(0, panelkit::ActionRelease, 0);
    }

    SXStartScreenModule& module = *makeModule<SXStartScreenModule>();
};

// Each request caption with the code its button sends; the table is also used to find the buttons
// and to order them.
const struct {
    const char* caption;
    int code;
} kRequestButtons[] = {
    {"       Create Project", RequestCreateProject},
    {"     Open Project", RequestOpenProject},
    {"         Documentation", RequestDocumentation},
};

TEST_F(StartPanelTest, EachRequestButtonSendsItsCode) {
    RecordingFileRequest request;
    module.fileRequest = &request;
    // Codes accumulate, so after each click the whole sequence so far is compared, which catches a
    // duplicate or wrong code.
    std::vector<int> expected;
    for (const auto& entry : kRequestButtons) {
        SCOPED_TRACE(entry.caption);
        click(button(entry.caption));
        expected.push_back(entry.code);
        EXPECT_EQ(request.codes, expected);
    }
    // Request buttons only send codes; they neither begin nor end a wait.
    EXPECT_EQ(request.beginWaits, 0);
    EXPECT_EQ(request.endWaits, 0);
}

TEST_F(StartPanelTest, RequestButtonsDoNothingWithoutARequestObject) {
    int exits = 0;
    // A replacement exit function lets the test count any calls instead of ending the test run.
    module.exitProcess = [&](int) { ++exits; };
    for (const auto& entry : kRequestButtons) click(button(entry.caption));
    EXPECT_EQ(exits, 0);

    RecordingFileRequest request;
    module.fileRequest = &request;
    // Once a request object is attached, the same button sends its code.
    click(button(kRequestButtons[1].caption));
    EXPECT_EQ(request.codes, std::vector<int>{RequestOpenProject});
}

TEST_F(StartPanelTest, ExitEndsTheProcessWithStatusZero) {
    std::vector<int> statuses;
    module.exitProcess = [&](int status) { statuses.push_back(status); };
    RecordingFileRequest request;
    module.fileRequest = &request;
    click(button("Exit"));
    EXPECT_EQ(statuses, std::vector<int>{0});
    // Exit sends no request code.
    EXPECT_TRUE(request.codes.empty());
}

TEST_F(StartPanelTest, ExitByDefaultCallsTheProcessExit) {
    // The threadsafe style runs the death test in a freshly started copy of the test binary, which
    // is the gtest style meant for processes with threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With exitProcess left at its default, the click ends the child process with status 0.
    EXPECT_EXIT(click(button("Exit")), testing::ExitedWithCode(0), "");
}

TEST_F(StartPanelTest, PanelStacksLogoRoomAndFourButtonsInTheCentredWindow) {
    const panelkit::Window* window = module.startWindow;
    EXPECT_EQ(window->title(), "");
    EXPECT_FALSE(window->movable());
    EXPECT_EQ(window->position(), (panelkit::Vector2i(kWidth, kHeight) - window->size()) / 2);

    const std::vector<panelkit::Widget*>& items = column()->children();
    ASSERT_EQ(items.size(), 5u);
    auto* logoRoom = dynamic_cast<panelkit::ImagePanel*>(items[0]);
    ASSERT_NE(logoRoom, nullptr);
    // The room reserved for the logo, which the other tests show drawn in a separate frame over
    // the window.
    EXPECT_EQ(logoRoom->size(), panelkit::Vector2i(800, 80));
    const char* captions[] = {kRequestButtons[0].caption, kRequestButtons[1].caption,
                              kRequestButtons[2].caption, "Exit"};
    int previousBottom = logoRoom->position().y() + logoRoom->height();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(captions[i]);
        auto* b = dynamic_cast<panelkit::Button*>(items[i + 1]);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->caption(), captions[i]);
        EXPECT_EQ(b->size(), panelkit::Vector2i(350, 70));
        // 40, or the size at which a caption too wide for the face fits.
        EXPECT_EQ(b->buttonFontSize(), module.fittingFontSize(captions[i], i < 3));
        EXPECT_LE(b->buttonFontSize(), 40);
        // Stacked in order below the logo room, centred on it, inside the window.
        EXPECT_EQ(b->position().y(), previousBottom + 16);
        // The button's centre (x + 175) lines up with the logo room's centre (x + 400).
        EXPECT_EQ(b->position().x() + 175, logoRoom->position().x() + 400);
        previousBottom = b->position().y() + b->height();
    }
    // Item positions are relative to the column, so the column's offset is added before comparing
    // with the window height.
    EXPECT_LE(column()->position().y() + previousBottom, window->height());
}

// Each image is made at the size it decodes to, premultiplied; one that does not decode leaves
// its button without an icon (or the screen without a logo).
TEST_F(StartPanelTest, IconsAndLogoAreMadeAtTheirDecodedSize) {
    const struct {
        const char* caption;
        int resourceId;
    } icons[] = {
        {kRequestButtons[0].caption, 796},
        {kRequestButtons[1].caption, 783},
        {kRequestButtons[2].caption, 778},
        {nullptr, 1798},
    };
    // Every nvgCreateImageRGBA call in creation order; the recording stores width, height, flags
    // and the returned handle as its arguments.
    std::vector<std::vector<float>> made;
    for (const NVGrecordedCall& call : nvgRecordedCalls(module.nvgContext))
        if (call.name == "nvgCreateImageRGBA") made.push_back(call.args);

    // Advances only for images that decoded, so images must be created in table order, with failed
    // decodes creating nothing.
    size_t next = 0;
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.resourceId);
        int width = 0;
        int height = 0;
        // Decoded again only to learn the expected size; the pixels are freed at once.
        unsigned char* pixels = loadWinImageFromResource(icon.resourceId, width, height);
        std::free(pixels);
        // A null caption marks the logo entry.
        const int image = icon.caption ? button(icon.caption)->icon() : module.logoImage;
        if (!pixels) {
            EXPECT_EQ(image, 0);
            continue;
        }
        ASSERT_LT(next, made.size());
        EXPECT_EQ(made[next],
                  (std::vector<float>{static_cast<float>(width), static_cast<float>(height),
                                      static_cast<float>(NVG_IMAGE_PREMULTIPLIED),
                                      static_cast<float>(image)}));
        ++next;
        EXPECT_NE(image, 0);
        if (icon.caption) {
            // Icons are shown at 80 x 80, whatever size they decode to.
            EXPECT_EQ(button(icon.caption)->iconWidth(), 80);
            EXPECT_EQ(button(icon.caption)->iconHeight(), 80);
        } else {
            EXPECT_EQ(module.logoWidth, width);
            EXPECT_EQ(module.logoHeight, height);
        }
    }
    // No images are created beyond the ones in the table.
    EXPECT_EQ(next, made.size());
    EXPECT_EQ(button("Exit")->icon(), 0);
}

}  // namespace
