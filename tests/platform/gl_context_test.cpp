/*
 * Opens an 8×8 test GL context, clears it to opaque red and reads one pixel back, then checks that
 * a GL entry point was loaded and that the context version, taken as major × 10 + minor, is at
 * least 33.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "support/gl_test_context.h"

TEST(GlTestContext, ClearsAndReadsBack) {
    GlTestContext gl(8, 8);
    ASSERT_TRUE(gl.ok()) << gl.error();
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[3], 255);
    EXPECT_NE(glCreateProgram, nullptr);
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_GE(major * 10 + minor, 33);
}
