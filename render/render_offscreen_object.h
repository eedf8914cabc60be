#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class shaderProgram;

// Rectangle (left, bottom, width, height) in viewport pixels.
struct screenRect {
    float left = 0.0f;
    float bottom = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// One post pass: draws its source texture into its target framebuffer with its program.
class renderPassObject {
public:
    virtual ~renderPassObject() = default;
    // Sets the pass's own uniforms; called with the program in use.
    virtual void applyUniforms() {}
    // Draws the source texture as a quad over (0, 0) to (width, height).
    void drawTexturedQuad(float width, float height);

    std::uint32_t sourceTexture = 0;
    std::uint32_t targetFramebuffer = 0;
    shaderProgram* program = nullptr;
};

// A framebuffer target that a whole frame is rendered into, with read-back buffers.
class renderOffScreenObject {
public:
    renderOffScreenObject(int width, int height);
    virtual ~renderOffScreenObject();
    renderOffScreenObject(const renderOffScreenObject&) = delete;
    renderOffScreenObject& operator=(const renderOffScreenObject&) = delete;

    // Builds the second target at the stored size.
    void createTargets();
    // Draws the current texture scaled and centred into the viewport; returns where it went.
    screenRect drawToScreen(float viewportWidth, float viewportHeight, shaderProgram* program);
    // Reads the current framebuffer into readbackPixels (bottom row first).
    void readback();
    // Block-averages readbackPixels into outputPixels by reductionFactor.
    void copyReadback();
    // False when a framebuffer that was built is incomplete; such a target must not be recorded.
    bool isComplete() const { return complete; }

    int width = 0;
    int height = 0;
    std::uint32_t colorTexture = 0;
    std::uint32_t framebuffer = 0;
    std::uint32_t depthBuffer = 0;
    std::uint32_t secondColorTexture = 0;
    std::uint32_t secondFramebuffer = 0;
    std::uint32_t secondDepthBuffer = 0;
    std::uint32_t currentTexture = 0;
    std::uint32_t currentFramebuffer = 0;
    std::vector<unsigned char> readbackPixels;
    std::vector<unsigned char> outputPixels;
    bool lowResolution = false;
    float reductionFactor = 4.0f;
    std::vector<std::shared_ptr<renderPassObject>> passes;

private:
    bool buildTarget(std::uint32_t& texture, std::uint32_t& fbo, std::uint32_t& depth);
    bool complete = true;
};
