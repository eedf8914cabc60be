#include <gtest/gtest.h>

#include <cstdlib>

#include "normalmap/image_io.h"

namespace {

struct ArtworkCase {
    int id;
    int width;
    int height;
};

const ArtworkCase kArtwork[] = {
    {736, 384, 384},    // brush circle
    {796, 128, 128},    // "Create Project"
    {778, 128, 128},    // "Documentation"
    {783, 96, 96},      // "Open Project"
    {1798, 1047, 179},  // logo
    {1792, 512, 512},   // light bulb
    {1793, 512, 512},   // edit normal map
    {1794, 512, 512},   // view ambient map
    {1795, 512, 512},   // view normal map
    {1796, 512, 512},   // animation preview
};

TEST(Artwork, EveryImageDecodesAtItsSizeWithSomeTransparencyAndSomeInk) {
    for (const ArtworkCase& c : kArtwork) {
        SCOPED_TRACE(c.id);
        int w = 0, h = 0;
        unsigned char* rgba = loadWinImageFromResource(c.id, w, h);
        ASSERT_NE(rgba, nullptr);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        long transparent = 0, opaque = 0;
        for (long i = 0; i < long(w) * h; ++i) {
            unsigned char a = rgba[i * 4 + 3];
            transparent += a == 0;
            opaque += a == 255;
            // Premultiplied: no channel exceeds alpha.
            for (int k = 0; k < 3; ++k) ASSERT_LE(rgba[i * 4 + k], a);
        }
        EXPECT_GT(transparent, 0);
        EXPECT_GT(opaque, 0);
        std::free(rgba);
    }
}

}  // namespace
