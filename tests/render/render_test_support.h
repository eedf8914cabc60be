#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/render_manager.h"
#include "render/render_offscreen_object.h"
#include "render/shader_program.h"
#include "render/texture_object.h"
#include "support/gl_test_context.h"

using Pixel = std::array<int, 4>;

// One named program of the modules' table.
struct namedProgram {
    const char* name;
    int vertexId;
    int fragmentId;
};
extern const namedProgram kModulePrograms[16];

// One context for the whole test program, made on first use.
GlTestContext& sharedGlContext();

// Runs the action with standard output captured and returns what it printed.
std::string capturedStdout(const std::function<void()>& action);

// A GL context, a render manager and an off-screen target whose world view maps one world unit
// to one pixel, centred on the origin.
class RenderFixture : public testing::Test {
public:
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 32;

protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the modules' sixteen programs in table order, tagged with their names.
    std::vector<shaderProgram*> loadModulePrograms();
    shaderProgram* program(int vertexId, int fragmentId);
    // A texture the test owns, from tightly packed RGBA bytes (top row first).
    textureObject* texture(int width, int height, const std::vector<unsigned char>& rgba);
    textureObject* solidTexture(Pixel colour) {
        return texture(
            1, 1,
            {static_cast<unsigned char>(colour[0]), static_cast<unsigned char>(colour[1]),
             static_cast<unsigned char>(colour[2]), static_cast<unsigned char>(colour[3])});
    }
    // Clears the target to transparent black and draws one frame into it.
    void drawFrame();
    // Pixel (x, y) of the target, y counted from the bottom.
    Pixel pixel(int x, int y);

    std::unique_ptr<renderManager> renderer;
    std::unique_ptr<renderOffScreenObject> target;
    std::vector<std::unique_ptr<textureObject>> textures;
};
