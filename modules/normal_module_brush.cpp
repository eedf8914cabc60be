#include <algorithm>
#include <mutex>

#include "modules/normal_module.h"
#include "platform/vg/nanovg_layer.h"
#include "render/basic_game.h"
#include "render/render_manager.h"
#include "render/render_texture_entity.h"

namespace {

constexpr int kBrushCircleId = 736;

}  // namespace

void SXNormalModule::createBrushNode() {
    if (!usable() || !game || !renderer) return;
    auto* node = new weightFalloffCircleNode("paint_node");
    textureObject* circle = game->getNumberedTexture(kBrushCircleId);
    for (renderBasicTextureEntity** slot : {&node->innerCircle, &node->outerCircle}) {
        auto* entity = new renderBasicTextureEntity(nullptr, game->programSlots[1], circle);
        entity->layer = 2;
        entity->quadWidth = 0.01f;
        entity->quadHeight = 0.01f;
        entity->visible = false;
        renderer->addEntity(entity);
        *slot = entity;
    }
    game->addGameProcessObject("ui", node);
}

void SXNormalModule::updateBrushNode(const std::array<float, 2>& point) {
    if (!usable() || !game) return;
    auto* node =
        dynamic_cast<weightFalloffCircleNode*>(game->findDirectibleObject("ui", "paint_node"));
    if (!node) return;
    const float r = brushInnerRadius();
    const float f = brushFalloffRadius();
    if (renderBasicTextureEntity* inner = node->innerCircle) {
        inner->position = {point[0], point[1]};
        inner->quadWidth = r;
        inner->quadHeight = r;
    }
    if (renderBasicTextureEntity* outer = node->outerCircle) {
        outer->position = {point[0], point[1]};
        outer->quadWidth = r + f;
        outer->quadHeight = r + f;
    }
}

void SXNormalModule::moveLight(const std::array<float, 2>& point) {
    if (!litSpriteEntity) return;
    lightPosition[0] = point[0];
    lightPosition[1] = -point[1];
    litSpriteEntity->lightPos = {point[0], -point[1], lightPosition[2]};
    litSpriteEntity->eyePos = {point[0], point[1], lightPosition[2]};
}

void SXNormalModule::addStrokePoint(const std::array<float, 2>& point) {
    if (!usable() || recording) return;
    std::lock_guard<std::mutex> lock(editMutex);
    lastPointer = point;
    if (iconClickActive) return;
    if (dragActive && lightDragActive) {
        moveLight(point);
        return;
    }
    if (viewMode == ViewEditNormalMap && paintMode >= PaintHeight && paintMode <= PaintSpecular) {
        updateBrushNode(point);
        if (dragActive) strokePoints.push_back(point);
    }
}

void SXNormalModule::drawStrokePreview(int width, int height) {
    // An empty preview frame would draw nothing, so none is begun.
    if (!usable() || !nvgContext || strokePoints.empty() || viewWidth <= 0.0f) return;
    NVGcontext* vg = nvgContext;
    nvgBeginFrame(vg, static_cast<float>(width), static_cast<float>(height), 1.0f);
    const float radius = (brushInnerRadius() + brushFalloffRadius()) * 1000.0f / viewWidth;
    for (const std::array<float, 2>& point : strokePoints) {
        const std::array<float, 2> pixel = worldToView(point, width, height);
        nvgBeginPath(vg);
        nvgCircle(vg, pixel[0], pixel[1], radius);
        nvgFillColor(vg, nvgRGBA(200, 200, 200, 60));
        nvgFill(vg);
    }
    nvgEndFrame(vg);
}

float SXNormalModule::brushInnerRadius() const {
    switch (paintMode) {
        case PaintHeight:
            return sliderValue(heightAffectSlider, 0.0f) * 3.0f + 0.001f;
        case PaintTexture:
            return sliderValue(textureAffectSlider, 0.0f) * 3.0f + 0.001f;
        case PaintBlur:
            return sliderValue(blurAffectSlider, 0.01f) * 3.0f + 0.001f;
        case PaintSpecular:
            return sliderValue(specularAffectSlider, 0.01f) * 3.0f + 0.001f;
        default:
            return 0.0f;
    }
}

float SXNormalModule::brushFalloffRadius() const {
    switch (paintMode) {
        case PaintHeight:
            return sliderValue(heightFalloffSlider, 0.1f) * 3.0f + 0.1f;
        case PaintTexture:
            return sliderValue(textureFalloffSlider, 0.1f) * 3.0f + 0.1f;
        case PaintBlur:
            return sliderValue(blurFalloffSlider, 0.1f) * 3.0f + 0.1f;
        case PaintSpecular:
            return sliderValue(specularFalloffSlider, 0.1f) * 3.0f + 0.001f;
        default:
            return 0.0f;
    }
}

float SXNormalModule::brushStrength() const {
    switch (paintMode) {
        case PaintHeight:
            return sliderValue(heightStrengthSlider, 0.1f);
        case PaintTexture:
            return sliderValue(textureStrengthSlider, 0.1f);
        case PaintBlur:
            return sliderValue(blurStrengthSlider, 0.1f);
        default:
            return 0.0f;
    }
}

float SXNormalModule::brushValue() const {
    switch (paintMode) {
        case PaintHeight:
            return numberValue(heightDepthBox, "5");
        case PaintTexture:
            return numberValue(textureDepthBox, "5");
        case PaintBlur:
            return numberValue(blurLevelBox, "5");
        case PaintSpecular: {
            const float v = numberValue(specularValueBox, "100") / 100.0f;
            return v < 0.0f ? 0.0f : std::min(v, 1.0f) * 255.0f;
        }
        default:
            return 0.0f;
    }
}
