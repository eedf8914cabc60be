/*
 * Declares the textured-quad entity, which shares renderBasicEntity's interface and
 * renderLighting's uniform and texture helpers.
 */
#pragma once

#include <array>
#include <vector>

#include "render/render_entity.h"
#include "render/render_lighting.h"

class shaderProgram;
class textureObject;

// A textured quad, drawn plain or lit with normal, ambient-occlusion and specular maps.
class renderBasicTextureEntity : public renderBasicEntity, public renderLighting {
public:
    // The texture may be null, and then nothing is drawn. The owner body may also be null, and
    // then forwardToBody returns 7.
    renderBasicTextureEntity(physicsBody* ownerBody, shaderProgram* program,
                             textureObject* texture);
    ~renderBasicTextureEntity() override;

    void render() override;
    int forwardToBody(int a, int b, int c) override;
    bool hitTest(const renderPoint& point) const override;

    // The four corners in strip order: bottom left, bottom right, top left, top right.
    std::array<std::array<float, 3>, 4> quadCorners() const;
    void renderPlainQuad();
    void renderLitQuad();

    float quadWidth = 20.0f;
    float quadHeight = 20.0f;
    shaderProgram* program = nullptr;
    textureObject* texture = nullptr;
    physicsBody* dynamicBody = nullptr;
    // The quad's centre. quadCorners rotates around it and hitTest measures from it.
    renderPoint position;
    float alpha = 1.0f;
    // The angle is in radians, as passed to std::cos and std::sin.
    float angle = 0.0f;
    bool blendOff = false;
    std::array<float, 3> color = {1.0f, 1.0f, 1.0f};
    // Lighting takes effect only when litProgram, litAmbientProgram and all four textures are set.
    // Otherwise the quad draws plain with program.
    bool lit = false;
    textureObject* normalTexture = nullptr;
    textureObject* ambientTexture = nullptr;
    textureObject* specularTexture = nullptr;
    shaderProgram* litProgram = nullptr;
    shaderProgram* litAmbientProgram = nullptr;
    // Rewritten by every draw that gets past the alpha and texture check.
    std::array<std::array<float, 3>, 4> corners = {};
    // Used only when it holds exactly four points; hitTest ignores it.
    std::vector<renderPoint> explicitCorners;
    bool linearFilter = true;

private:
    bool canDrawLit() const;
    void drawQuad(shaderProgram* drawProgram, bool withLighting);
};
