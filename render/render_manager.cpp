/*
 * Drives a 2D scene renderer over a list of owned entities. Each frame it updates the entities,
 * then draws their layers into a framebuffer the caller gives, either directly, through a glow
 * path, or through a low-resolution offscreen path. drawLayerEntities gives each entity a matrix
 * (screen, orthographic world or perspective) chosen by the entity's flags, and dispatches on a
 * pass kind. The glow path renders flagged entities into two 128 x 128 framebuffers, blurs by
 * ping-ponging between them, and composites buffer 0 back over entity bounds. Post-processing
 * programs are loaded in the constructor and built lazily before each pass.
 */
#include "render/render_manager.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "normalmap/resource_text.h"
#include "render/body_manager.h"
#include "render/matrix_utils.h"
#include "render/shader_program.h"
#include "render/weapon_render_manager.h"

namespace {

// Side of the square glow buffers in pixels. It sets the glow viewport, the blur quad size and the
// buffer storage.
constexpr int kGlowSize = 128;

// Links the text resource ids of a vertex and fragment shader and a tag to the member pointer that
// receives the loaded program.
struct postProgramEntry {
    int vertexId;
    int fragmentId;
    const char* tag;
    shaderProgram* renderManager::*member;
};

// The constructor walks this table in order. A failed load stores null in the member, and
// drawBufferQuad returns early for a null program.
const postProgramEntry kPostPrograms[] = {
    {148, 146, "RenderManager_Horizontal_Blur_Shader", &renderManager::horizontalBlurProgram},
    {148, 147, "RenderManager_Vertical_Blur_Shader", &renderManager::verticalBlurProgram},
    {143, 140, "RenderManager_Base_Texture_Shader", &renderManager::postTextureProgram},
    {139, 149, "RenderManager_Brightness_Cutoff_Shader", &renderManager::brightnessCutoffProgram},
    {139, 150, "RenderManager_Erase_Shader", &renderManager::eraseProgram},
};

// A null body manager means no shake: both offsets and the inset come out as zero.
void shakeOf(const bodyManager* bodies, float& sx, float& sy, float& inset) {
    sx = bodies ? bodies->shakeOffset.x : 0.0f;
    sy = bodies ? bodies->shakeOffset.y : 0.0f;
    inset = bodies ? bodies->shakeInset : 0.0f;
}

// extra is added to both width and height. With a viewport spanning 0..800 and extra 1, the GL
// viewport is 801 pixels wide.
void setViewportRect(const renderRect& r, float extra) {
    glViewport(static_cast<GLint>(r.minX), static_cast<GLint>(r.minY),
               static_cast<GLsizei>(r.maxX - r.minX + extra),
               static_cast<GLsizei>(r.maxY - r.minY + extra));
}

}  // namespace

// Needs a current GL context, because it creates the glow framebuffers and loads the
// post-processing programs.
renderManager::renderManager(const renderRect& viewport, const renderRect& view,
                             const renderRect& world)
    : viewport(viewport), viewRect(view), worldRect(world) {
    weaponRenderer = std::make_unique<weaponRenderManager>();
    // Must exist before the program loop, because loadShaderProgramFromFiles appends each program
    // to shaders->programs.
    shaders = std::make_unique<shaderManager>();
    identityMatrix(worldMatrix);
    identityMatrix(perspectiveMatrix);
    createOffscreenBuffers();
    for (const postProgramEntry& entry : kPostPrograms) {
        shaderProgram* program = loadShaderProgramFromFiles(entry.vertexId, entry.fragmentId);
        if (program) program->tagName = entry.tag;
        // Assigned even when the load failed, so a missing shader leaves its member null.
        this->*entry.member = program;
    }
    depthTest = true;
}

// Entities and the helper managers are released before the GL names are deleted. Every glowBuffer
// in the vector is deleted, including incomplete ones.
renderManager::~renderManager() {
    entities.clear();
    weaponRenderer.reset();
    shaders.reset();
    std::printf("renderManager::~renderManager() - Freeing offscreen buffers.\n");
    for (glowBuffer& buffer : glowBuffers) {
        glDeleteTextures(1, &buffer.texture);
        glDeleteFramebuffers(1, &buffer.framebuffer);
        glDeleteRenderbuffers(1, &buffer.depthBuffer);
    }
    // Zero dimensions mean no low-quality target was sized, and its names are then left alone.
    if (lowQualityWidth != 0 && lowQualityHeight != 0) {
        std::printf("renderManager::~renderManager() - Freeing low quality buffers.\n");
        glDeleteTextures(1, &lowQualityBuffer.texture);
        glDeleteFramebuffers(1, &lowQualityBuffer.framebuffer);
        glDeleteRenderbuffers(1, &lowQualityBuffer.depthBuffer);
    }
}

// Both texts come from loadTextResource by id, and an empty text counts as failure. The program is
// only constructed here; buildPrograms later calls buildIfNeeded on it.
shaderProgram* renderManager::loadShaderProgramFromFiles(int vertexId, int fragmentId) {
    std::string vertexText = loadTextResource(vertexId);
    if (vertexText.empty()) {
        std::printf(
            "renderManager::loadShaderProgramFromFiles() - ERROR! Failed to load vertex shader: "
            "%d\n",
            vertexId);
        return nullptr;
    }
    std::string fragmentText = loadTextResource(fragmentId);
    if (fragmentText.empty()) {
        std::printf(
            "renderManager::loadShaderProgramFromFiles() - ERROR! Failed to load fragment shader "
            "%d\n",
            fragmentId);
        return nullptr;
    }
    auto* program = new shaderProgram(std::move(vertexText), std::move(fragmentText));
    // The shader manager holds the program from here on. Callers keep a borrowed pointer.
    shaders->programs.push_back(program);
    return program;
}

void renderManager::createOffscreenBuffers() {
    // Exactly two buffers are made, because the blur ping-pongs between index 0 and index 1.
    // Incomplete buffers are still pushed so the indices stay fixed, and completeGlowBuffers
    // counts only the usable ones.
    for (int i = 0; i < 2; ++i) {
        glowBuffer buffer;
        glGenFramebuffers(1, &buffer.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, buffer.framebuffer);
        glGenTextures(1, &buffer.texture);
        glBindTexture(GL_TEXTURE_2D, buffer.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Null data allocates the storage without uploading pixels. The texture is only ever
        // filled by rendering into it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kGlowSize, kGlowSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, buffer.texture,
                               0);
        glGenRenderbuffers(1, &buffer.depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, buffer.depthBuffer);
        // The depth buffer matches the colour size, so entities drawn into the glow buffer can be
        // depth tested.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kGlowSize, kGlowSize);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  buffer.depthBuffer);
        buffer.complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (buffer.complete) {
            std::printf(
                "renderManager::createOffscreenBuffers() - Created offscreen frame buffer %d.\n",
                i);
            ++completeGlowBuffers;
        } else {
            std::printf(
                "renderManager::createOffscreenBuffers() - WARNING! Could not create offscreen "
                "frame buffer %d !\n",
                i);
        }
        glowBuffers.push_back(buffer);
    }
    // Rebinds the default framebuffer so the last glow buffer is not left as the draw target.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Null is ignored. The entity gets a back pointer to this manager and is wrapped in a unique_ptr,
// so nothing else may delete it.
void renderManager::addEntity(renderBasicEntity* entity) {
    if (!entity) return;
    entity->manager = this;
    entities.emplace_back(entity);
}

// Erase-remove keeps the survivors in their original order, and that order is the draw order in
// drawLayerEntities.
void renderManager::purgeDeadEntities() {
    entities.erase(std::remove_if(entities.begin(), entities.end(),
                                  [](const std::unique_ptr<renderBasicEntity>& entity) {
                                      return entity->dead;
                                  }),
                   entities.end());
}

// Moves the view without resizing it. Example: with world 0..100, a view of -10..30 becomes 0..40.
// If the view is wider than the world, both checks fire and the later one wins: view -20..120 goes
// to 0..140, then to -40..100.
void renderManager::clampViewToWorld() {
    if (viewRect.minX < worldRect.minX) {
        const float d = worldRect.minX - viewRect.minX;
        viewRect.minX += d;
        viewRect.maxX += d;
    }
    if (viewRect.maxX > worldRect.maxX) {
        const float d = viewRect.maxX - worldRect.maxX;
        viewRect.minX -= d;
        viewRect.maxX -= d;
    }
    if (viewRect.minY < worldRect.minY) {
        const float d = worldRect.minY - viewRect.minY;
        viewRect.minY += d;
        viewRect.maxY += d;
    }
    if (viewRect.maxY > worldRect.maxY) {
        const float d = viewRect.maxY - worldRect.maxY;
        viewRect.minY -= d;
        viewRect.maxY -= d;
    }
}

// Owned entities update first, then the entities attached to bodies. Null entries in a body's list
// are skipped.
void renderManager::updateEntities(bodyManager* bodies) {
    for (auto& entity : entities) entity->update();
    if (!bodies) return;
    for (auto& body : bodies->bodyList)
        for (renderBasicEntity* entity : body->entities)
            if (entity) entity->update();
}

void renderManager::buildPrograms() {
    for (shaderProgram* program : shaders->programs) program->buildIfNeeded();
}

// Order is update, draw, then adopt pending entities. An entity queued during a frame is therefore
// first drawn on the next frame.
void renderManager::drawFrame(bodyManager* bodies, std::uint32_t framebuffer) {
    updateEntities(bodies);
    const renderPoint minCorner{viewport.minX, viewport.minY};
    const renderPoint maxCorner{viewport.maxX, viewport.maxY};
    // Low quality draws every layer into the offscreen target and stretches it over the viewport,
    // with no glow.
    if (lowQuality) {
        renderLowQuality(bodies, framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // Layer 1 is drawn first and layers 0 and 2 go over it.
        renderLayers(bodies, 0, minCorner, maxCorner, 1);
        int kind = 0;
        // The first blur pass composites the glow of glowFlag entities onto the target. The second
        // pass leaves its blurred result in glowBuffers[0], and pass kind 3 composites that result
        // per entity. Depth is then cleared so layers 0 and 2 are not rejected by depth written
        // earlier.
        if (glowEnabled) {
            renderBlurPass(bodies, framebuffer, 1);
            renderBlurPass(bodies, framebuffer, 4);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glClear(GL_DEPTH_BUFFER_BIT);
            kind = 3;
        }
        renderLayers(bodies, kind, minCorner, maxCorner, 0);
        renderLayers(bodies, kind, minCorner, maxCorner, 2);
        // Leaves the default framebuffer bound after the frame.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    for (renderBasicEntity* entity : pendingEntities) addEntity(entity);
    pendingEntities.clear();
}

// Re-establishes depth, culling and blending state and builds pending programs on every call, so
// the pass does not depend on what earlier passes left behind.
void renderManager::renderLayers(bodyManager* bodies, int passKind, const renderPoint& minCorner,
                                 const renderPoint& maxCorner, int layer) {
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDisable(GL_CULL_FACE);
    for (int unit = 0; unit < 4; ++unit) glActiveTexture(GL_TEXTURE0 + unit);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    buildPrograms();

    // The viewport covers minCorner..maxCorner, moved by viewportShake without changing its size.
    glViewport(static_cast<GLint>(minCorner.x + viewportShake.x),
               static_cast<GLint>(minCorner.y + viewportShake.y),
               static_cast<GLsizei>(maxCorner.x - minCorner.x),
               static_cast<GLsizei>(maxCorner.y - minCorner.y));

    // Body shake moves the world window, and the inset e shrinks it on each side. Example: a view
    // of 0..100 with e = 5 maps 5..95 onto the viewport.
    float sx, sy, e;
    shakeOf(bodies, sx, sy, e);
    identityMatrix(worldMatrix);
    orthoMatrix(worldMatrix, viewRect.minX + e + sx, viewRect.maxX - e + sx, viewRect.minY + e + sy,
                viewRect.maxY - e + sy, -1000.0f, 1000.0f);

    // The perspective matrix is a fixed frustum times a translation that puts the camera over the
    // view centre plus shake. Only the centre of viewRect affects it, not its size.
    const float t = std::tan(0.3926991f) * 0.1f;
    const float halfWidth = t * 1.3333334f;
    float frustum[16] = {};
    frustum[0] = 0.2f / (2.0f * halfWidth);
    frustum[5] = 0.2f / (2.0f * t);
    frustum[10] = -1.0000022649765015f;
    frustum[11] = -1.0f;
    frustum[14] = -0.20000022649765015f;
    float translation[16];
    identityMatrix(translation);
    translation[12] = -((viewRect.minX + viewRect.maxX) * 0.5f + sx);
    translation[13] = -((viewRect.minY + viewRect.maxY) * 0.5f + sy);
    multiplyMatrix(perspectiveMatrix, translation, frustum);

    // Maps the pixel coordinates of the target area directly, for entities that do not use world
    // coordinates.
    float screen[16];
    identityMatrix(screen);
    orthoMatrix(screen, minCorner.x, maxCorner.x, minCorner.y, maxCorner.y, -1.0f, 1.0f);

    drawLayerEntities(layer, worldMatrix, screen, perspectiveMatrix, passKind);
}

// Any index out of range, including -1, turns scissoring off. The rects are in window pixels.
void renderManager::applyScissor(int index) {
    if (index < 0 || index >= static_cast<int>(scissorRects.size())) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const renderRect& r = scissorRects[static_cast<size_t>(index)];
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(r.minX), static_cast<GLint>(r.minY),
              static_cast<GLsizei>(r.maxX - r.minX), static_cast<GLsizei>(r.maxY - r.minY));
}

void renderManager::drawLayerEntities(int layer, const float* world, const float* screen,
                                      const float* perspective, int passKind) {
    // -1 stands for no scissor, so a leading entity with index -1 makes no GL call. Scissor state
    // changes only when neighbouring entities differ.
    int previousScissor = -1;
    for (size_t i = 0; i < entities.size(); ++i) {
        renderBasicEntity* entity = entities[i].get();
        if (entity->scissorIndex != previousScissor) applyScissor(entity->scissorIndex);
        previousScissor = entity->scissorIndex;
        // An entity's own viewport is set even when the entity is not drawn in this pass. The
        // manager viewport, without shake, is restored after it.
        if (entity->ownViewport) setViewportRect(entity->viewportRect, 0.0f);
        // Matrices are copied for every entity on every pass, drawn or not. keepOwnMatrix entities
        // keep whatever they set themselves.
        if (!entity->keepOwnMatrix) {
            const float* matrix =
                !entity->useWorldMatrix ? screen : (entity->usePerspective ? perspective : world);
            std::copy(matrix, matrix + 16, entity->mvpMatrix);
        }
        // Pass kinds: 0 is a plain render; 1 renders glow for glowFlag entities; 2 and 4 render
        // all glow, adding renderGlowFlagged for secondGlowFlag entities; 3 is a plain render plus
        // a per-entity glow composite.
        const bool drawn = entity->getLayer() == layer && entity->visible;
        switch (passKind) {
            case 0:
                if (drawn) entity->render();
                break;
            case 1:
                if (drawn && entity->glowFlag) entity->renderGlow();
                break;
            case 2:
            case 4:
                if (drawn) {
                    entity->renderGlowAll();
                    if (entity->secondGlowFlag) entity->renderGlowFlagged();
                }
                break;
            case 3:
                if (drawn) {
                    entity->render();
                    if (entity->hasGlowComposite()) drawGlowComposite(entity);
                }
                break;
            default:
                break;
        }
        if (entity->ownViewport) setViewportRect(viewport, 0.0f);
    }
    // Turns scissoring off only if some entity set a scissor index.
    if (previousScissor != -1) glDisable(GL_SCISSOR_TEST);
}

// Draws a textured quad in a width x height pixel space on texture unit 0. rect gives the corners
// and texCoords the matching texture area, both in strip order: bottom-left, bottom-right,
// top-left, top-right.
void renderManager::drawBufferQuad(shaderProgram* program, const char* sampler,
                                   std::uint32_t texture, const renderRect& rect, float width,
                                   float height, const renderRect& texCoords) {
    if (!program || program->programId == 0) return;
    const GLint position = program->getAttribLocation("v_position");
    // The post-processing programs name this attribute v_textureCoord, while the entity programs
    // use v_texCoord.
    const GLint texCoord = program->getAttribLocation("v_textureCoord");
    glUseProgram(program->programId);
    float matrix[16];
    identityMatrix(matrix);
    orthoMatrix(matrix, 0.0f, width, 0.0f, height, -1.0f, 1.0f);
    glUniformMatrix4fv(program->getUniformLocation("v_mvpMatrix"), 1, GL_FALSE, matrix);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(program->getUniformLocation(sampler), 0);
    // glDrawArrays reads client arrays during the call, so stack storage lasts long enough.
    const float positions[12] = {rect.minX, rect.minY, 0, rect.maxX, rect.minY, 0,
                                 rect.minX, rect.maxY, 0, rect.maxX, rect.maxY, 0};
    const float uvs[8] = {texCoords.minX, texCoords.minY, texCoords.maxX, texCoords.minY,
                          texCoords.minX, texCoords.maxY, texCoords.maxX, texCoords.maxY};
    if (position >= 0) {
        glEnableVertexAttribArray(position);
        glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, 0, positions);
    }
    if (texCoord >= 0) {
        glEnableVertexAttribArray(texCoord);
        glVertexAttribPointer(texCoord, 2, GL_FLOAT, GL_FALSE, 0, uvs);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (position >= 0) glDisableVertexAttribArray(position);
    if (texCoord >= 0) glDisableVertexAttribArray(texCoord);
}

// Does nothing when no visible entity has the flag for this pass (glowFlag for 1, secondGlowFlag
// for 4), or when fewer than two glow buffers exist.
void renderManager::renderBlurPass(bodyManager* bodies, std::uint32_t framebuffer, int passKind) {
    buildPrograms();
    const bool second = passKind == 4;
    const bool any = std::any_of(entities.begin(), entities.end(), [second](const auto& entity) {
        return entity->visible && (second ? entity->secondGlowFlag : entity->glowFlag);
    });
    if (!any || glowBuffers.size() < 2) return;
    const float size = static_cast<float>(kGlowSize);
    const renderRect full{0.0f, 0.0f, size, size};
    const renderRect unit{0.0f, 0.0f, 1.0f, 1.0f};
    // Renders the pass into buffer 0 at 128 x 128, using layer 0 only.
    glBindFramebuffer(GL_FRAMEBUFFER, glowBuffers[0].framebuffer);
    glViewport(0, 0, kGlowSize, kGlowSize);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderLayers(bodies, passKind, {0.0f, 0.0f}, {size, size}, 0);
    // Two rounds of vertical blur from buffer 0 into buffer 1, then horizontal blur from buffer 1
    // back into buffer 0. The result always ends up in buffer 0.
    for (int i = 0; i < 2; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, glowBuffers[1].framebuffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawBufferQuad(verticalBlurProgram, "blur_texture", glowBuffers[0].texture, full, size,
                       size, unit);
        glBindFramebuffer(GL_FRAMEBUFFER, glowBuffers[0].framebuffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawBufferQuad(horizontalBlurProgram, "blur_texture", glowBuffers[1].texture, full, size,
                       size, unit);
    }
    // Only pass 1 composites here. Buffer 0 is drawn over each glowFlag entity's bounds with the
    // blend (one, one minus source alpha). The texture coordinates divide the bounds by the
    // viewport size: bounds 100..200 in an 800-wide viewport sample 0.125..0.25.
    if (passKind == 1) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        setViewportRect(viewport, 1.0f);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const float w = viewport.maxX - viewport.minX;
        const float h = viewport.maxY - viewport.minY;
        for (const auto& entity : entities) {
            if (!entity->glowFlag) continue;
            const renderRect r = entity->getBounds();
            drawBufferQuad(postTextureProgram, "base_texture", glowBuffers[0].texture, r, w, h,
                           {r.minX / w, r.minY / h, r.maxX / w, r.maxY / h});
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Called during pass 3 right after the entity renders. It draws blurred buffer 0 over the entity's
// bounds with depth testing off, then restores the viewport and, if enabled, depth testing.
void renderManager::drawGlowComposite(renderBasicEntity* entity) {
    if (glowBuffers.empty()) return;
    setViewportRect(viewport, 1.0f);
    glDisable(GL_DEPTH_TEST);
    const float w = viewport.maxX - viewport.minX;
    const float h = viewport.maxY - viewport.minY;
    const renderRect r = entity->getBounds();
    drawBufferQuad(postTextureProgram, "base_texture", glowBuffers[0].texture, r, w, h,
                   {r.minX / w, r.minY / h, r.maxX / w, r.maxY / h});
    setViewportRect(viewport, 0.0f);
    if (depthTest) glEnable(GL_DEPTH_TEST);
}

// Draws layers 1, 0 and 2 into lowQualityBuffer at lowQualityWidth x lowQualityHeight. It then
// stretches that texture over the whole viewport.
void renderManager::renderLowQuality(bodyManager* bodies, std::uint32_t framebuffer) {
    buildPrograms();
    const float w = static_cast<float>(lowQualityWidth);
    const float h = static_cast<float>(lowQualityHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, lowQualityBuffer.framebuffer);
    glViewport(0, 0, lowQualityWidth, lowQualityHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int layer : {1, 0, 2}) renderLayers(bodies, 0, {0.0f, 0.0f}, {w, h}, layer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    setViewportRect(viewport, 1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    // Blending is off for the copy, so the stretched texture replaces the target's pixels instead
    // of mixing with them.
    glDisable(GL_BLEND);
    const float vw = viewport.maxX - viewport.minX;
    const float vh = viewport.maxY - viewport.minY;
    drawBufferQuad(postTextureProgram, "base_texture", lowQualityBuffer.texture,
                   {0.0f, 0.0f, vw, vh}, vw, vh, {0.0f, 0.0f, 1.0f, 1.0f});
    // Turns blending back on for the draws that follow.
    glEnable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
