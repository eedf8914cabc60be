#pragma once

#include <cstdint>
#include <vector>

#include "render/render_entity.h"
#include "render/render_lighting.h"

class shaderProgram;
class textureObject;

// A textured triangle mesh, drawn plain, lit with a normal map or lit with all three maps.
class renderGeneralTrianglesEntity : public renderBasicEntity, public renderLighting {
public:
    renderGeneralTrianglesEntity(shaderProgram* program, textureObject* texture);
    ~renderGeneralTrianglesEntity() override;

    void update() override;
    void render() override;
    int forwardToBody(int a, int b, int c) override;
    bool hitTest(const renderPoint& point) const override;

    void resizeBuffers(int points, int triangles);
    // Points are (x, y, z) triples (z ignored), coordinates (u, v) pairs. The arrays are sized
    // to the counts given; a triangle with an index at or past the point count is dropped.
    void setMeshGeometry(const float* points, const std::uint32_t* meshIndices,
                         const float* texCoords, int meshPointCount, int indexCount);

    void renderPlainMesh();
    void renderLitMesh();
    void renderFullLitMesh();

    shaderProgram* program = nullptr;
    textureObject* texture = nullptr;
    float modelMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool useModelMatrix = false;
    std::vector<float> positions;
    std::vector<float> colors;
    std::vector<float> displacedPositions;
    std::vector<float> uvs;
    std::vector<std::uint32_t> indices;
    int pointCount = 0;
    int triangleCount = 0;
    bool wireframe = false;
    std::vector<renderPoint> offsets;
    bool displace = false;
    bool lit = false;
    bool fullLit = false;
    textureObject* normalTexture = nullptr;
    textureObject* ambientTexture = nullptr;
    textureObject* specularTexture = nullptr;
    shaderProgram* litProgram = nullptr;
    shaderProgram* fullLitProgram = nullptr;
    bool linearFilter = true;

private:
    enum class meshLighting { plain, lit, fullLit };
    void drawMesh(shaderProgram* drawProgram, meshLighting lighting);
};
