/*
 * Stores a textured triangle mesh as flat position, colour, coordinate and index arrays and draws
 * it with glDrawElements. setMeshGeometry or resizeBuffers fill the arrays. When displace is set,
 * update() writes positions plus per-point offsets into displacedPositions, and drawing then uses
 * those. render() chooses the plain, normal-lit or fully lit program, and all three go through
 * drawMesh. hitTest checks the undisplaced positions triangle by triangle.
 */
#include "render/render_triangles_entity.h"

#include <GL/glew.h>

#include <algorithm>

#include "normalmap/polygon_geometry.h"
#include "render/body_manager.h"
#include "render/matrix_utils.h"
#include "render/shader_program.h"
#include "render/texture_object.h"

renderGeneralTrianglesEntity::renderGeneralTrianglesEntity(shaderProgram* program,
                                                           textureObject* texture)
    : program(program), texture(texture) {}

renderGeneralTrianglesEntity::~renderGeneralTrianglesEntity() = default;

int renderGeneralTrianglesEntity::forwardToBody(int a, int b, int c) {
    // With no owner body the query is not forwarded and 7 is returned.
    if (!ownerBody) return 7;
    return ownerBody->forwardedQuery(a, b, c);
}

void renderGeneralTrianglesEntity::resizeBuffers(int points, int triangles) {
    // Negative counts are clamped to zero, which leaves every array empty.
    points = std::max(points, 0);
    triangles = std::max(triangles, 0);
    positions.assign(static_cast<size_t>(points) * 3, 0.0f);
    // Vertex colours default to opaque white, so an untouched mesh shows its texture unchanged.
    colors.assign(static_cast<size_t>(points) * 4, 1.0f);
    uvs.assign(static_cast<size_t>(points) * 2, 0.0f);
    indices.assign(static_cast<size_t>(triangles) * 3, 0);
    pointCount = points;
    triangleCount = triangles;
}

void renderGeneralTrianglesEntity::setMeshGeometry(const float* points,
                                                   const std::uint32_t* meshIndices,
                                                   const float* texCoords, int meshPointCount,
                                                   int indexCount) {
    // Each point contributes x and y only; z is forced to 0.
    const int points3 = std::max(meshPointCount, 0);
    const int triangles = std::max(indexCount, 0) / 3;
    // Resizing with zero triangles empties indices, so only triangles that pass the range check
    // below are appended.
    resizeBuffers(points3, 0);
    for (int i = 0; i < points3; ++i) {
        positions[i * 3 + 0] = points[i * 3 + 0];
        positions[i * 3 + 1] = points[i * 3 + 1];
        positions[i * 3 + 2] = 0.0f;
        uvs[i * 2 + 0] = texCoords[i * 2 + 0];
        uvs[i * 2 + 1] = texCoords[i * 2 + 1];
    }
    indices.reserve(static_cast<size_t>(triangles) * 3);
    const auto limit = static_cast<std::uint32_t>(points3);
    for (int t = 0; t < triangles; ++t) {
        const std::uint32_t* triangle = meshIndices + t * 3;
        // A triangle with any index at or past the point count is skipped. For example, with 4
        // points the triangle (1, 2, 4) is dropped and (0, 1, 3) kept.
        if (triangle[0] >= limit || triangle[1] >= limit || triangle[2] >= limit) continue;
        indices.insert(indices.end(), triangle, triangle + 3);
    }
    triangleCount = static_cast<int>(indices.size() / 3);
    // Copying the positions gives displacedPositions the same size, which drawMesh requires before
    // it will use them.
    if (displace) displacedPositions = positions;
}

void renderGeneralTrianglesEntity::update() {
    if (!displace || offsets.empty()) return;
    // Only points that have both an offset and a position are moved. For example, 10 offsets over
    // 8 points move 8.
    const size_t count =
        std::min(offsets.size(), std::min(positions.size(), displacedPositions.size()) / 3);
    for (size_t i = 0; i < count; ++i) {
        displacedPositions[i * 3 + 0] = positions[i * 3 + 0] + offsets[i].x;
        displacedPositions[i * 3 + 1] = positions[i * 3 + 1] + offsets[i].y;
        displacedPositions[i * 3 + 2] = positions[i * 3 + 2];
    }
}

void renderGeneralTrianglesEntity::render() {
    if (positions.empty()) return;
    // Without lit, litProgram and a normal texture the mesh draws plain. The full path also needs
    // fullLit, fullLitProgram and the ambient and specular maps; otherwise it falls back to the
    // normal-lit path.
    if (!(lit && litProgram && normalTexture))
        renderPlainMesh();
    else if (fullLit && fullLitProgram && ambientTexture && specularTexture)
        renderFullLitMesh();
    else
        renderLitMesh();
}

void renderGeneralTrianglesEntity::drawMesh(shaderProgram* drawProgram, meshLighting lighting) {
    if (indices.empty() || positions.empty()) return;
    // A displacedPositions array of the wrong size, for example after a resizeBuffers call, falls
    // back to the plain positions.
    const bool useDisplaced = displace && displacedPositions.size() == positions.size();
    float matrix[16];
    std::copy(mvpMatrix, mvpMatrix + 16, matrix);
    // Only the plain path with useModelMatrix set passes matrix through multiplyMatrix with
    // modelMatrix and mvpMatrix. The lit paths draw with an unchanged copy of mvpMatrix.
    if (lighting == meshLighting::plain && useModelMatrix)
        multiplyMatrix(matrix, modelMatrix, mvpMatrix);
    const renderVertexArrays arrays = {useDisplaced ? displacedPositions.data() : positions.data(),
                                       uvs.data(), colors.data()};
    if (!beginTexturedDraw(drawProgram, matrix, arrays)) return;
    if (lighting == meshLighting::plain) {
        bindSamplerTexture(drawProgram, "base_texture", 0, texture);
        setTextureFilter(linearFilter);
    } else {
        const bool full = lighting == meshLighting::fullLit;
        applyLightingUniforms(drawProgram, full);
        bindSamplerTexture(drawProgram, "normal_texture", 1, normalTexture);
        if (full) {
            bindSamplerTexture(drawProgram, "ambient_texture", 2, ambientTexture);
            bindSamplerTexture(drawProgram, "specular_texture", 3, specularTexture);
        }
        bindSamplerTexture(drawProgram, "base_texture", 0, texture);
    }
    // The blend matches colours premultiplied by alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT,
                   indices.data());
    // Fill mode is restored so that later draws are not drawn as lines.
    if (wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    endTexturedDraw(drawProgram);
}

void renderGeneralTrianglesEntity::renderPlainMesh() {
    drawMesh(program, meshLighting::plain);
}

void renderGeneralTrianglesEntity::renderLitMesh() {
    drawMesh(litProgram, meshLighting::lit);
}

void renderGeneralTrianglesEntity::renderFullLitMesh() {
    drawMesh(fullLitProgram, meshLighting::fullLit);
}

bool renderGeneralTrianglesEntity::hitTest(const renderPoint& point) const {
    const NMapTools::polygonPoint p(point.x, point.y);
    const size_t limit = positions.size() / 3;
    // A triangle with an out-of-range index is skipped rather than ending the test. Displacement
    // offsets are not applied here.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        NMapTools::polygonShape triangle;
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t index = indices[t + k];
            if (index >= limit) {
                valid = false;
                break;
            }
            triangle.emplace_back(positions[index * 3], positions[index * 3 + 1]);
        }
        if (valid && NMapTools::pointInPolygon(p, triangle)) return true;
    }
    return false;
}
