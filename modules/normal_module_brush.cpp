/*
 * Shows and sizes the brush's two ring sprites, gathers pointer points into a stroke, moves the
 * light during a light drag, draws a stroke preview, and turns the paint panels' sliders and boxes
 * into brush radius, strength and value for the current paint mode. addStrokePoint is the pointer
 * entry point. Under editMutex it either moves the light, or places the rings and, while a drag is
 * active, appends to strokePoints, which drawStrokePreview then draws. Ring sizes come from the
 * brush radius in sprite pixels times the world size of one sprite texel, so they follow both the
 * sliders and the sprite's scale.
 */
#include <algorithm>
#include <mutex>
#include <utility>

#include "modules/normal_module.h"
#include "modules/number_parsing.h"
#include "platform/vg/nanovg_layer.h"
#include "render/basic_game.h"
#include "render/render_manager.h"
#include "render/render_texture_entity.h"
#include "render/texture_object.h"
#include "toolkit/screen.h"

namespace {

constexpr int kBrushCircleId = 736;
// The circle image draws its line at this radius of its half-size.
constexpr float kCircleImageRadius = 182.0f;
// Half the circle image's size, in the same units as kCircleImageRadius; the two together set the
// ring scale in sizeBrushCircles.
constexpr float kCircleImageHalfSize = 192.0f;

// Sprite pixels for a radius in world units.
int brushPixels(float worldRadius) {
    // Twenty sprite pixels per world unit of radius: a radius of 0.5 gives 10.0 and so 10 pixels,
    // with truncSaturated doing the float-to-int conversion.
    return truncSaturated(worldRadius * 20.0f);
}

}  // namespace

void SXNormalModule::createBrushNode() {
    if (!usable() || !game || !renderer) return;
    // The name "paint_node" is what brushNode searches the "ui" group for, so the two must stay
    // the same.
    auto* node = new weightFalloffCircleNode("paint_node");
    textureObject* circle = game->getNumberedTexture(kBrushCircleId);
    for (renderBasicTextureEntity** slot : {&node->innerCircle, &node->outerCircle}) {
        auto* entity = new renderBasicTextureEntity(nullptr, game->programSlots[1], circle);
        // Both rings share the circle texture, sit on layer 2 and start hidden; the 0.01 size
        // holds until sizeBrushCircles sets one from the sprite's texel size.
        entity->layer = 2;
        entity->quadWidth = 0.01f;
        entity->quadHeight = 0.01f;
        entity->visible = false;
        renderer->addEntity(entity);
        *slot = entity;
    }
    game->addGameProcessObject("ui", node);
}

weightFalloffCircleNode* SXNormalModule::brushNode() const {
    if (!game) return nullptr;
    // Null when no object of that name exists or it is not a weightFalloffCircleNode, so every
    // caller checks.
    return dynamic_cast<weightFalloffCircleNode*>(game->findDirectibleObject("ui", "paint_node"));
}

bool SXNormalModule::spritePixelSize(float& worldX, float& worldY) const {
    if (!litSpriteEntity || !litSpriteEntity->texture) return false;
    const textureObject& texture = *litSpriteEntity->texture;
    if (texture.width <= 0 || texture.height <= 0) return false;
    // World size of one texel: a 20-unit-wide quad over a 400-pixel texture gives 0.05.
    worldX = litSpriteEntity->quadWidth / static_cast<float>(texture.width);
    worldY = litSpriteEntity->quadHeight / static_cast<float>(texture.height);
    return true;
}

bool SXNormalModule::pointerOverPanel() const {
    if (!screen) return false;
    const panelkit::Widget* widget = screen->findWidget(screen->mousePos());
    // Over empty background the screen widget itself is found, so only a child widget counts as a
    // panel.
    return widget && widget != screen;
}

void SXNormalModule::sizeBrushCircles() {
    weightFalloffCircleNode* node = brushNode();
    if (!node) return;
    const bool brush =
        viewMode == ViewEditNormalMap && paintMode >= PaintHeight && paintMode <= PaintSpecular;
    float unitX = 0.0f, unitY = 0.0f;
    const bool paintable = spritePixelSize(unitX, unitY);
    // Rings are hidden outside the paint modes, when the sprite cannot be measured, or while the
    // pointer is over a panel.
    const bool shown = brush && paintable && !pointerOverPanel();
    const int r = brushInnerPixels();
    // The outer ring marks inner radius plus falloff, the full reach of a dab.
    const int reach = r + brushFalloffPixels();
    // Scaling by 2 × 192 / 182 ≈ 2.11 puts the ring, drawn at 182 of the image's 192 half-size,
    // exactly at the brush radius: 10 pixels at 0.05 units gives a quad about 1.055 wide whose
    // ring has radius 0.5.
    const float scale = 2.0f * kCircleImageHalfSize / kCircleImageRadius;
    const std::pair<renderBasicTextureEntity*, int> circles[2] = {{node->innerCircle, r},
                                                                  {node->outerCircle, reach}};
    for (const auto& [circle, pixels] : circles) {
        if (!circle) continue;
        circle->visible = shown;
        // Without a texel size the rings keep their previous size and only their visibility
        // changes.
        if (!paintable) continue;
        circle->quadWidth = scale * static_cast<float>(pixels) * unitX;
        circle->quadHeight = scale * static_cast<float>(pixels) * unitY;
    }
}

void SXNormalModule::updateBrushNode(const std::array<float, 2>& point) {
    if (!usable()) return;
    weightFalloffCircleNode* node = brushNode();
    if (!node) return;
    for (renderBasicTextureEntity* circle : {node->innerCircle, node->outerCircle})
        if (circle) circle->position = {point[0], point[1]};
    // Resized after every move, since the sliders or sprite scale may have changed since the last
    // pointer event.
    sizeBrushCircles();
}

void SXNormalModule::moveLight(const std::array<float, 2>& point) {
    if (!litSpriteEntity) return;
    lightPosition[0] = point[0];
    // The light's y is stored and used negated while the eye keeps the pointer's y; the depth in
    // lightPosition[2] is left as it was.
    lightPosition[1] = -point[1];
    litSpriteEntity->lightPos = {point[0], -point[1], lightPosition[2]};
    litSpriteEntity->eyePos = {point[0], point[1], lightPosition[2]};
}

void SXNormalModule::addStrokePoint(const std::array<float, 2>& point) {
    if (!usable() || recording) return;
    std::lock_guard<std::mutex> lock(editMutex);
    // Set before any early return so the view icons' hover test always sees the latest pointer.
    lastPointer = point;
    if (iconClickActive) return;
    // A light drag takes the pointer entirely: no ring update and no stroke point.
    if (dragActive && lightDragActive) {
        moveLight(point);
        return;
    }
    if (viewMode == ViewEditNormalMap && paintMode >= PaintHeight && paintMode <= PaintSpecular) {
        updateBrushNode(point);
        // Points are gathered only while dragging; hovering just moves the rings.
        if (dragActive) strokePoints.push_back(point);
    }
}

void SXNormalModule::drawStrokePreview(int width, int height) {
    // An empty preview frame would draw nothing, so none is begun.
    if (!usable() || !nvgContext || !renderer || strokePoints.empty()) return;
    float unitX = 0.0f, unitY = 0.0f;
    if (!spritePixelSize(unitX, unitY)) return;
    const renderRect& view = renderer->viewRect;
    // A zero-size or inverted view would divide by zero below.
    if (view.maxX <= view.minX || view.maxY <= view.minY) return;
    // One dab's reach, sprite pixels to view pixels.
    const float reach = static_cast<float>(brushInnerPixels() + brushFalloffPixels());
    // Example: reach 30 pixels × 0.05 units = 1.5 world units; a 40-unit-wide view over 800 pixels
    // makes that 30 view pixels.
    const float radiusX = reach * unitX * width / (view.maxX - view.minX);
    const float radiusY = reach * unitY * height / (view.maxY - view.minY);
    NVGcontext* vg = nvgContext;
    nvgBeginFrame(vg, static_cast<float>(width), static_cast<float>(height), 1.0f);
    for (const std::array<float, 2>& point : strokePoints) {
        const std::array<float, 2> pixel = worldToView(point, width, height);
        nvgBeginPath(vg);
        nvgEllipse(vg, pixel[0], pixel[1], radiusX, radiusY);
        nvgFillColor(vg, nvgRGBA(200, 200, 200, 60));
        nvgFill(vg);
    }
    nvgEndFrame(vg);
}

float SXNormalModule::brushInnerRadius() const {
    switch (paintMode) {
        case PaintHeight:
            // Slider × 3 plus 0.001 keeps the radius above zero at slider 0; a slider of 0.5 gives
            // 1.501, that is 30 pixels.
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

int SXNormalModule::brushInnerPixels() const {
    return brushPixels(brushInnerRadius());
}

int SXNormalModule::brushFalloffPixels() const {
    return brushPixels(brushFalloffRadius());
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
        // PaintSpecular falls through here and gets strength 0; its dabs do not take a strength.
        default:
            return 0.0f;
    }
}

// Depth or level for height, texture and blur; for specular a mask value from 0 to 255.
float SXNormalModule::brushValue() const {
    switch (paintMode) {
        case PaintHeight:
            return numberValue(heightDepthBox, "5");
        case PaintTexture:
            return numberValue(textureDepthBox, "5");
        case PaintBlur:
            return numberValue(blurLevelBox, "5");
        case PaintSpecular: {
            // The box holds a percentage: 50 gives 0.5 and so 127.5, a negative entry gives 0, and
            // anything over 100 gives 255.
            const float v = numberValue(specularValueBox, "100") / 100.0f;
            return v < 0.0f ? 0.0f : std::min(v, 1.0f) * 255.0f;
        }
        default:
            return 0.0f;
    }
}
