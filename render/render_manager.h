#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/render_entity.h"

class bodyManager;
class shaderManager;
class shaderProgram;
class weaponRenderManager;

// One 128 x 128 framebuffer of the glow path.
struct glowBuffer {
    std::uint32_t texture = 0;
    std::uint32_t framebuffer = 0;
    std::uint32_t depthBuffer = 0;
    bool complete = false;
};

// The 2D scene renderer of one GL view: layers 1, 0, 2 drawn in painter's order.
class renderManager {
public:
    renderManager(const renderRect& viewport, const renderRect& view, const renderRect& world);
    virtual ~renderManager();
    renderManager(const renderManager&) = delete;
    renderManager& operator=(const renderManager&) = delete;

    virtual void drawFrame(bodyManager* bodies, std::uint32_t framebuffer);
    virtual void updateEntities(bodyManager* bodies);

    // The manager owns the program it returns; null (after a message) when a text is missing.
    shaderProgram* loadShaderProgramFromFiles(int vertexId, int fragmentId);
    // The manager owns the entity from now on.
    void addEntity(renderBasicEntity* entity);
    void purgeDeadEntities();
    void clampViewToWorld();
    void renderLayers(bodyManager* bodies, int passKind, const renderPoint& minCorner,
                      const renderPoint& maxCorner, int layer);
    void drawLayerEntities(int layer, const float* world, const float* screen,
                           const float* perspective, int passKind);
    void renderBlurPass(bodyManager* bodies, std::uint32_t framebuffer, int passKind);
    void drawGlowComposite(renderBasicEntity* entity);
    void renderLowQuality(bodyManager* bodies, std::uint32_t framebuffer);
    void createOffscreenBuffers();

    renderRect viewport;
    renderRect viewRect;
    renderRect worldRect;
    float minViewWidth = 0.0f;
    float minViewHeight = 0.0f;
    // Depth settings the modules hand over; the 2D passes do not read them.
    std::array<float, 6> depthValues = {};
    std::vector<std::unique_ptr<renderBasicEntity>> entities;
    std::vector<renderBasicEntity*> pendingEntities;
    std::unique_ptr<shaderManager> shaders;
    std::unique_ptr<weaponRenderManager> weaponRenderer;
    float worldMatrix[16] = {};
    float perspectiveMatrix[16] = {};
    bool depthTest = true;
    std::vector<renderRect> scissorRects;
    renderPoint viewportShake;
    std::vector<glowBuffer> glowBuffers;
    int completeGlowBuffers = 0;
    bool glowEnabled = false;
    bool lowQuality = false;
    glowBuffer lowQualityBuffer;
    int lowQualityWidth = 0;
    int lowQualityHeight = 0;
    shaderProgram* horizontalBlurProgram = nullptr;
    shaderProgram* verticalBlurProgram = nullptr;
    shaderProgram* postTextureProgram = nullptr;
    shaderProgram* brightnessCutoffProgram = nullptr;
    shaderProgram* eraseProgram = nullptr;

private:
    void buildPrograms();
    void applyScissor(int index);
    void drawBufferQuad(shaderProgram* program, const char* sampler, std::uint32_t texture,
                        const renderRect& rect, float width, float height,
                        const renderRect& texCoords);
};
