/*
 * joinPath puts one slash between folder and name, keeps a trailing slash from doubling, and
 * returns the name alone for an empty folder.
 */
#include <gtest/gtest.h>

#include "platform/paths.h"

TEST(JoinPath, UsesTheSlashSeparator) {
    EXPECT_EQ(platform::joinPath("/a/b", "c.png"), "/a/b/c.png");
    EXPECT_EQ(platform::joinPath("/a/b/", "c.png"), "/a/b/c.png");
    EXPECT_EQ(platform::joinPath("", "c.png"), "c.png");
}
