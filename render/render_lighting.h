#pragma once

#include <array>

class shaderProgram;
class textureObject;

// Point-light inputs shared by the lit quad and the lit mesh.
struct renderLighting {
    std::array<float, 3> lightPos = {0.0f, 0.0f, -1.0f};
    std::array<float, 3> eyePos = {0.0f, 0.0f, -1.0f};
    std::array<float, 3> specularColor = {1.0f, 1.0f, 1.0f};
    std::array<float, 3> ambientColor = {0.0f, 0.0f, 0.0f};
    float ambientFactor = 0.0f;
    float specularPower = 20.0f;
    float ambientTextureFactor = 1.0f;

    // Sets the lighting uniforms of the program in use; the texture factor only when asked.
    void applyLightingUniforms(shaderProgram* program, bool withTextureFactor) const;
};

// Vertex arrays of one draw: client-side, tightly packed floats.
struct renderVertexArrays {
    const float* positions = nullptr;
    const float* texCoords = nullptr;
    const float* colors = nullptr;
};

// Uses the program, enables and points the three attributes, sets the matrix; returns false
// (and draws nothing) when the program is missing or failed to build.
bool beginTexturedDraw(shaderProgram* program, const float* mvpMatrix,
                       const renderVertexArrays& arrays);
void endTexturedDraw(shaderProgram* program);
// Binds the texture to the unit and points the sampler at it.
void bindSamplerTexture(shaderProgram* program, const char* sampler, int unit,
                        const textureObject* texture);
// Sets the bound texture's filters on unit 0.
void setTextureFilter(bool linear);
