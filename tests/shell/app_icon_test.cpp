/*
 * Checks that the embedded application artwork decodes to a 256x256 bitmap with alpha, transparent
 * at the corner and opaque at the centre, and that appIcon() gives an icon of the same width.
 */
#include "shell/app_icon.h"

#include <gtest/gtest.h>
#include <wx/image.h>

TEST(AppIcon, EmbeddedArtworkLoads) {
    wxBitmap bitmap = appIconBitmap();
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetSize(), wxSize(256, 256));
    wxImage image = bitmap.ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    // Transparent corners around an opaque middle.
    EXPECT_EQ(image.GetAlpha(0, 0), 0);
    EXPECT_EQ(image.GetAlpha(128, 128), 255);
    wxIcon icon = appIcon();
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 256);
}
