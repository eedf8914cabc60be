/*
 * Checks that a start-screen module whose GL entry points could not be loaded reports one error
 * line on stderr and is left unusable, with every manager, screen and window pointer null. The
 * test then calls each public entry point once more and checks that none prints, changes a size,
 * target or countdown, or files a request.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "modules/start_screen_module.h"
#include "modules/support/recording_request.h"

namespace {

// This program never makes a GL context current, so the entry points cannot be loaded.
TEST(ModuleWithoutGl, FailedLoadingLeavesAnUnusableModuleThatDoesNothing) {
    // A request recorder is attached so any file dialog the module asks for would show up in
    // codes.
    SXStartScreenModule& module = *makeModule<SXStartScreenModule>();
    RecordingFileRequest request;
    module.fileRequest = &request;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    module.init();
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string output = testing::internal::GetCapturedStdout();
    // A null glCreateProgram shows the entry points really stayed unloaded.
    ASSERT_EQ(glCreateProgram, nullptr);
    // rfind with position 0 tests only for the prefix: the error text starts with "Error: ".
    EXPECT_EQ(errors.rfind("Error: ", 0), 0u) << errors;
    EXPECT_EQ(errors.back(), '\n');
    // Nothing reaches stdout, so no "Creating" line from initCore is printed.
    EXPECT_EQ(output, "");

    EXPECT_FALSE(module.usable());
    EXPECT_FALSE(module.initialised);
    EXPECT_EQ(module.bodies, nullptr);
    EXPECT_EQ(module.renderer, nullptr);
    EXPECT_EQ(module.game, nullptr);
    EXPECT_EQ(module.screen, nullptr);
    EXPECT_EQ(module.nvgContext, nullptr);
    EXPECT_EQ(module.startWindow, nullptr);

    // Every call returns at once: no GL call, no state change, no second loading attempt.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    module.init();
    module.update(1024, 768);
    module.render(1024, 768, true);
    module.zoom(2.0f);
    module.setViewSize(10.0f, 10.0f);
    module.resizeOffscreen(64, 64);
    module.createShaderPrograms();
    // initCore is called directly as well, to show it is also cut off before building anything.
    module.initCore(2.0f, 2.0f);
    module.raiseMessage("Title", "Text");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(module.viewWidth, 0.0f);
    EXPECT_EQ(module.offscreenTarget, nullptr);
    EXPECT_EQ(module.offscreenWidth, 0);
    EXPECT_EQ(module.renderer, nullptr);
    // -1 means no message was queued, so raiseMessage also did nothing.
    EXPECT_EQ(module.messageCountdown, -1);
    EXPECT_TRUE(request.codes.empty());
}

}  // namespace
