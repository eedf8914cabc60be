/*
 * Tests ImagePanel's thumbnail grid: how it sizes itself, how it hit-tests points, how it handles
 * the mouse and what it draws. The fixture puts a 300x300 panel in a 600x600 window and creates
 * solid images through the NanoVG context. `addImages` appends to the current list rather than
 * replacing it. The drawing tests read the recorded NanoVG calls from `frame()`, mainly the
 * arguments passed to `nvgImagePattern` and `nvgRoundedRect`.
 */
#include "toolkit/image_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "toolkit/window.h"
#include "toolkit_fixture.h"

using namespace panelkit;
using namespace panelkit_test;

namespace {

class ImagePanelTest : public ScreenTest {
protected:
    ImagePanelTest() {
        window = new Window(screen, "");
        window->setSize(600, 600);
        panel = new ImagePanel(window);
        panel->setSize(300, 300);
    }

    int image(int w, int h) {
        // Every channel of every pixel is 255. The element count is computed in `size_t` before
        // the buffer is allocated.
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4, 255);
        return nvgCreateImageRGBA(ctx(), w, h, 0, pixels.data());
    }
    void addImages(int count, int w = 8, int h = 8) {
        // Starts from the panel's current list, so repeated calls add up. `setImages` is then
        // handed the whole list.
        ImagePanel::Images images = panel->images();
        for (int i = 0; i < count; ++i) images.emplace_back(image(w, h), "image");
        panel->setImages(images);
    }

    Window* window;
    ImagePanel* panel;
};

}  // namespace

TEST_F(ImagePanelTest, GridFollowsTheWidth) {
    struct Case {
        int width, thumb, images;
        Vector2i grid, preferred;
    };
    // Columns: 1 + (w - 2 margin - thumb) / (thumb + spacing), truncated.
    const Case cases[] = {
        {300, 64, 7, {3, 3}, {232, 232}},  {300, 64, 0, {3, 0}, {232, 10}},
        {128, 128, 1, {1, 1}, {148, 148}}, {50, 64, 2, {1, 2}, {84, 158}},
        {158, 64, 4, {2, 2}, {158, 158}},  {157, 64, 4, {1, 4}, {84, 306}},
    };
    // Worked example with width 300 and thumb 64: 1 + (300 - 20 - 64) / 74 = 1 + 2 = 3 columns,
    // and 7 images fill 3 rows. Each side of the preferred size is count x (thumb + 10) + 10, so 3
    // x 74 + 10 = 232. With 0 rows the height is just 10. For width 50, 1 + (-34 / 74) truncates
    // to 1 column.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.thumb << " " << c.images);
        panel->setImages({});
        addImages(c.images);
        panel->setSize(c.width, 100);
        panel->setThumbSize(c.thumb);
        EXPECT_EQ(panel->gridSize(), c.grid);
        EXPECT_EQ(panel->preferredSize(ctx()), c.preferred);
    }
}

TEST_F(ImagePanelTest, PointsMapToThumbnailsOnlyOverAnImage) {
    panel->setPosition(20, 30);
    addImages(7);  // 3 columns, 3 rows, the last row holds one image
    struct Case {
        int x, y, index;
    };
    // Cell 0's corner is at (30,40): the panel's position (20,30) plus the 10-pixel margin. Cells
    // are 64 wide and sit 74 apart. Offset 63 is the last pixel of a cell and offset 64 lies in
    // the gap. Row 2 column 0 is index 6, while row 2 column 1 would be index 7, past the seven
    // images. Column 3 is outside the three columns, and points in the margin hit nothing.
    const Case cases[] = {
        {30, 40, 0},        {30 + 63, 40 + 63, 0},
        {30 + 64, 40, -1},  // gap after cell 0
        {30 + 74, 40, 1},   {30 + 148, 40 + 74, 5},
        {30, 40 + 148, 6},  {30 + 74, 40 + 148, -1},  // past the last image
        {30 + 222, 40, -1},                           // beyond the columns
        {30 - 15, 45, -1},  {35, 40 - 15, -1},
        {30 - 74, 40, -1},  // left of, above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(panel->indexForPosition(Vector2i(c.x, c.y)), c.index);
    }
}

TEST_F(ImagePanelTest, HoverAndPressesReportTheIndex) {
    addImages(2);
    std::vector<int> pressed;
    // With no callback set, a press is still consumed.
    EXPECT_TRUE(panel->mouseButtonEvent(Vector2i(20, 20), 0, true, 0));  // no callback yet
    panel->setCallback([&](int index) { pressed.push_back(index); });
    // With the panel at the origin, cell 1 spans x 84..147. So x 90 hovers index 1 and x 80, in
    // the gap, hovers nothing.
    EXPECT_TRUE(panel->mouseMotionEvent(Vector2i(90, 20), Vector2i(1, 0), 0, 0));
    EXPECT_EQ(panel->mouseIndex(), 1);
    EXPECT_TRUE(panel->mouseMotionEvent(Vector2i(80, 20), Vector2i(1, 0), 0, 0));
    EXPECT_EQ(panel->mouseIndex(), -1);
    // Only this press over cell 1 reports. Neither the release nor the button-2 press over the gap
    // adds an entry.
    EXPECT_TRUE(panel->mouseButtonEvent(Vector2i(90, 20), 0, true, 0));
    EXPECT_TRUE(panel->mouseButtonEvent(Vector2i(90, 20), 0, false, 0));
    EXPECT_TRUE(panel->mouseButtonEvent(Vector2i(80, 20), 2, true, 0));
    EXPECT_EQ(pressed, std::vector<int>{1});
}

TEST_F(ImagePanelTest, ImagesCoverTheirSquareCentred) {
    struct Case {
        int w, h;
        std::vector<float> pattern;  // origin and size
    };
    // Each image is scaled so its shorter side fills the 64-pixel square and is centred along the
    // longer side. A 256x128 image is scaled by 0.5 to 128x64, and its x moves by -(128 - 64) / 2
    // = -32.
    const Case cases[] = {
        {256, 128, {10 - 32, 10, 128, 64}},
        {50, 100, {10, 10 - 32, 64, 128}},
        {64, 64, {10, 10, 64, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        panel->setImages({{image(c.w, c.h), "pattern"}});
        const auto patterns = callsNamed(frame(), "nvgImagePattern");
        ASSERT_EQ(patterns.size(), 1u);
        EXPECT_EQ(std::vector<float>(patterns[0].args.begin(), patterns[0].args.begin() + 4),
                  c.pattern);
        // Argument 6 is the pattern alpha, which is 0.7 for a thumbnail the pointer is not over.
        EXPECT_FLOAT_EQ(patterns[0].args[6], 0.7f);
    }
}

TEST_F(ImagePanelTest, ASingleThumbnailSitsInsideTheMarginAndLightsUpUnderThePointer) {
    panel->setSize(128, 128);
    panel->setThumbSize(128);
    addImages(1, 128, 128);
    panel->setMouseIndex(0);
    const auto calls = frame();
    const auto patterns = callsNamed(calls, "nvgImagePattern");
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_FLOAT_EQ(patterns[0].args[0], 10.0f);
    EXPECT_FLOAT_EQ(patterns[0].args[1], 10.0f);
    // Under the pointer the alpha rises to 1.0.
    EXPECT_FLOAT_EQ(patterns[0].args[6], 1.0f);
    const auto rounded = callsNamed(calls, "nvgRoundedRect");
    ASSERT_FALSE(rounded.empty());
    // The last rounded rectangle sits on the half-pixel at 10.5, one pixel smaller than the
    // 128-pixel thumbnail, with radius 3.5.
    EXPECT_EQ(rounded[rounded.size() - 1].args, (std::vector<float>{10.5f, 10.5f, 127, 127, 3.5f}));
}

TEST_F(ImagePanelTest, AnEmptyImageKeepsItsCellButIsNotDrawn) {
    const int good = image(8, 8);
    // Handle 999 was not created in this test. It gets no pattern, but it still takes cell 0, so
    // the good image is drawn at 10 + 74 and argument 5 carries its handle.
    panel->setImages({{999, "missing"}, {good, "good"}});
    const auto patterns = callsNamed(frame(), "nvgImagePattern");
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_FLOAT_EQ(patterns[0].args[0], 10.0f + 74.0f);
    EXPECT_FLOAT_EQ(patterns[0].args[5], static_cast<float>(good));
    EXPECT_EQ(panel->indexForPosition(Vector2i(20, 20)), 0);
    EXPECT_EQ(panel->indexForPosition(Vector2i(94, 20)), 1);
}

TEST_F(ImagePanelTest, NoImagesDrawNothing) {
    // The recorded call count with the empty panel is compared against a plain Widget in its
    // place. Equal counts mean the empty panel drew nothing of its own.
    const size_t withPanel = frame().size();
    window->removeChild(panel);
    // After `removeChild` the test holds the detached panel, and `unique_ptr` deletes it at the
    // end of the scope.
    std::unique_ptr<ImagePanel> removed(panel);
    new Widget(window);
    EXPECT_EQ(frame().size(), withPanel);
}
