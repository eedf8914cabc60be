/*
 * Draws a textured quad entity and tests points against it. render() picks the lit or plain path,
 * and both go through drawQuad. drawQuad takes its corners from quadCorners(), scales the colour
 * by alpha, and draws a four-vertex triangle strip. hitTest uses the same position, angle and size
 * in reverse, but not explicitCorners.
 */
#include "render/render_texture_entity.h"

#include <GL/glew.h>

#include <cmath>

#include "render/body_manager.h"
#include "render/shader_program.h"
#include "render/texture_object.h"

renderBasicTextureEntity::renderBasicTextureEntity(physicsBody* ownerBody, shaderProgram* program,
                                                   textureObject* texture)
    : program(program), texture(texture) {
    this->ownerBody = ownerBody;
    entityName = "BasicTexture";
}

renderBasicTextureEntity::~renderBasicTextureEntity() = default;

bool renderBasicTextureEntity::canDrawLit() const {
    return lit && litProgram && litAmbientProgram && texture && normalTexture && ambientTexture &&
           specularTexture;
}

void renderBasicTextureEntity::render() {
    if (canDrawLit())
        renderLitQuad();
    else
        renderPlainQuad();
}

int renderBasicTextureEntity::forwardToBody(int a, int b, int c) {
    // With no owner body the query is not forwarded and 7 is returned.
    if (!ownerBody) return 7;
    return ownerBody->forwardedQuery(a, b, c);
}

std::array<std::array<float, 3>, 4> renderBasicTextureEntity::quadCorners() const {
    std::array<std::array<float, 3>, 4> result = {};
    // Exactly four explicit corners replace the position, size and angle, each with z set to 0.
    // Any other count falls back to the rotated rectangle.
    if (explicitCorners.size() == 4) {
        for (int i = 0; i < 4; ++i) result[i] = {explicitCorners[i].x, explicitCorners[i].y, 0.0f};
        return result;
    }
    const float w = quadWidth;
    const float h = quadHeight;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // The corners are in strip order: bottom left, bottom right, top left, top right. For example,
    // w = h = 20, angle 0 and position (5, 5) give (-5, -5), (15, -5), (-5, 15) and (15, 15).
    const float local[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
    for (int i = 0; i < 4; ++i) {
        const float dx = local[i][0];
        const float dy = local[i][1];
        result[i] = {position.x + dx * c - dy * s, position.y + dx * s + dy * c, 0.0f};
    }
    return result;
}

void renderBasicTextureEntity::drawQuad(shaderProgram* drawProgram, bool withLighting) {
    // Blending is turned back on at both exits, so a blendOff entity never leaves GL_BLEND
    // disabled for later draws.
    if (blendOff) glDisable(GL_BLEND);
    if (alpha <= 0.0f || !texture) {
        if (blendOff) glEnable(GL_BLEND);
        return;
    }
    // The corners are stored in the member as well as used here, so they hold the geometry of the
    // most recent draw.
    corners = quadCorners();
    float positions[12];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) positions[i * 3 + k] = corners[i][k];
    const float a = alpha;
    float colors[16];
    for (int i = 0; i < 4; ++i) {
        // The colour is premultiplied by alpha to match the GL_ONE, GL_ONE_MINUS_SRC_ALPHA blend
        // below. For example, colour (1, 0.5, 0) with alpha 0.5 becomes (0.5, 0.25, 0, 0.5).
        colors[i * 4 + 0] = color[0] * a;
        colors[i * 4 + 1] = color[1] * a;
        colors[i * 4 + 2] = color[2] * a;
        colors[i * 4 + 3] = a;
    }
    const textureObject& t = *texture;
    // The texture coordinates follow the same corner order as quadCorners, so the texture's left
    // and bottom edges land on the quad's bottom-left corner.
    const float texCoords[8] = {t.uLeft, t.vBottom, t.uRight, t.vBottom,
                                t.uLeft, t.vTop,    t.uRight, t.vTop};
    if (beginTexturedDraw(drawProgram, mvpMatrix, {positions, texCoords, colors})) {
        if (withLighting) {
            // The base texture is bound last, on unit 0, after the three map units 1 to 3.
            applyLightingUniforms(drawProgram, true);
            bindSamplerTexture(drawProgram, "normal_texture", 1, normalTexture);
            bindSamplerTexture(drawProgram, "ambient_texture", 2, ambientTexture);
            bindSamplerTexture(drawProgram, "specular_texture", 3, specularTexture);
            bindSamplerTexture(drawProgram, "base_texture", 0, texture);
        } else {
            bindSamplerTexture(drawProgram, "base_texture", 0, texture);
            // The filter setting applies only on the plain path; the lit path leaves filtering as
            // it is.
            setTextureFilter(linearFilter);
        }
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        endTexturedDraw(drawProgram);
    }
    if (blendOff) glEnable(GL_BLEND);
}

void renderBasicTextureEntity::renderPlainQuad() {
    drawQuad(program, false);
}

void renderBasicTextureEntity::renderLitQuad() {
    drawQuad(litAmbientProgram, true);
}

bool renderBasicTextureEntity::hitTest(const renderPoint& point) const {
    // The point is rotated by -angle into the quad's own axes. For example, hitMargin 0.1 and
    // quadWidth 20 accept any |x| up to 12.
    const float c = std::cos(-angle);
    const float s = std::sin(-angle);
    const float px = point.x - position.x;
    const float py = point.y - position.y;
    const float x = px * c - py * s;
    const float y = px * s + py * c;
    return std::fabs(x) <= (0.5f + hitMargin) * quadWidth &&
           std::fabs(y) <= (0.5f + hitMargin) * quadHeight;
}
