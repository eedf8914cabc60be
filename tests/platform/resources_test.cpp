/*
 * Checks resource lookup by numeric id and by name. An id that exists is found under its own type
 * only, an unknown id or another type gives an empty result, each of three named fonts is over
 * 1000 bytes, and an unknown font name gives an empty result.
 */
#include <gtest/gtest.h>

#include "platform/resources.h"

TEST(ResourceStore, FindsEmbeddedEntriesAndNothingElse) {
    EXPECT_FALSE(platform::findResource(platform::kResourceTypeRcData, 9001).empty());
    EXPECT_TRUE(platform::findResource(platform::kResourceTypeRcData, 12345).empty());
    EXPECT_TRUE(platform::findResource(platform::kResourceTypeShaderText, 9001).empty());
    for (const char* face : {"sans", "sans-bold", "icons"}) {
        auto font = platform::findNamedResource(platform::kResourceTypeFont, face);
        EXPECT_GT(font.size, 1000u) << face;
    }
    EXPECT_TRUE(platform::findNamedResource(platform::kResourceTypeFont, "serif").empty());
}
