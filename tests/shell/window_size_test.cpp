/*
 * Checks the main window's size rule: width and height follow from the screen width, then the size
 * is clamped to the display's client area, and the fitted size on the real display combines both
 * steps.
 */
#include "shell/window_size.h"

#include <gtest/gtest.h>
#include <wx/display.h>

TEST(MainWindowSize, EightyPercentOfTheScreenWidthAtFourByThree) {
    struct Case {
        int screen;
        int width;
        int height;
    };
    // The expected sizes follow 80 and 60 percent of the screen width, each truncated: 1367 gives
    // 1093.6 and 820.2, so 1093 x 820; 1 gives 0 x 0.
    const Case cases[] = {
        {1920, 1536, 1152}, {1367, 1093, 820},  {1366, 1092, 819}, {1280, 1024, 768},
        {2560, 2048, 1536}, {3840, 3072, 2304}, {1024, 819, 614},  {800, 640, 480},
        {1, 0, 0},          {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mainWindowSize(c.screen), wxSize(c.width, c.height)) << c.screen;
    }
}

TEST(MainWindowSize, ClampedToTheClientArea) {
    struct Case {
        wxSize size;
        wxRect area;
        wxSize expected;
    };
    // Each side is limited separately to the area's size; an empty area leaves the size unchanged.
    const Case cases[] = {
        {{1536, 1152}, {0, 0, 1920, 1080}, {1536, 1080}},
        {{1536, 1152}, {0, 27, 1920, 1053}, {1536, 1053}},
        {{1024, 768}, {0, 0, 1280, 1024}, {1024, 768}},
        {{2048, 1536}, {0, 0, 1600, 900}, {1600, 900}},
        {{800, 600}, {0, 0, 800, 600}, {800, 600}},
        {{800, 600}, {0, 0, 0, 0}, {800, 600}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clampToClientArea(c.size, c.area), c.expected)
            << c.area.width << "x" << c.area.height;
    }
}

TEST(MainWindowSize, FitsTheDisplay) {
    ASSERT_GT(wxDisplay::GetCount(), 0u);
    wxRect area = wxDisplay(0u).GetClientArea();
    wxSize size = fittedMainWindowSize();
    // The fitted size must equal the two steps applied to display 0's full width and client area.
    EXPECT_EQ(size, clampToClientArea(mainWindowSize(wxDisplay(0u).GetGeometry().width), area));
    EXPECT_LE(size.x, area.width);
    EXPECT_LE(size.y, area.height);
}
