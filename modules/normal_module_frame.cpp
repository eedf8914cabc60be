/*
 * Manages what the normal-map module shows. It loads the four project textures, taking kept images
 * from nmapManagerInstance before files, and rebuilds the sprite entities that display them. It
 * picks the entities and panel windows to show for the view and paint modes, and draws NanoVG
 * overlays for the view-icon row, the mode banner, the hint text and video encoding progress.
 * rebuildEntities calls loadProjectTextures and then showSceneEntities; the mode setters call
 * showSceneEntities and sizeBrushCircles so entities and brush rings follow each change.
 * drawViewIcons stores each icon's slot on every draw, and the hit tests read those slots.
 */
#include <algorithm>
#include <string>

#include "modules/normal_module.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"
#include "normalmap/upright_image.h"
#include "platform/vg/nanovg_layer.h"
#include "recording/video_output_helper.h"
#include "render/basic_game.h"
#include "render/render_manager.h"
#include "render/render_texture_entity.h"
#include "render/texture_object.h"
#include "toolkit/combo_box.h"
#include "toolkit/window.h"

namespace {

constexpr int kLightBulbId = 1792;
// Frames the mode banner lasts; its opacity is countdown / 100, so it fades from full to none over
// 100 icon draws.
constexpr int kBannerFrames = 100;
// The current view's icon is drawn and hit-tested at 100 pixels, the others at 70.
constexpr float kCurrentIconSize = 100.0f;
constexpr float kOtherIconSize = 70.0f;

// The icon row, in slot order.
struct viewIconEntry {
    float x;
    int viewMode;
    const char* hoverText;
};
// x positions in view pixels, 135 apart; slot order is also the order of viewIcons and iconSlots.
const viewIconEntry kViewIconRow[4] = {
    {10.0f, ViewEditNormalMap, "Normal Map"},
    {145.0f, ViewAmbientMap, "View Ambient Map"},
    {280.0f, ViewNormalMap, "View Normal Map"},
    {415.0f, ViewAnimationPreview, "Animation Preview"},
};

const char* viewModeName(int mode) {
    switch (mode) {
        case ViewEditNormalMap:
            return "Edit Normal Map";
        case ViewNormalMap:
            return "View Normal Map";
        case ViewAmbientMap:
            return "View Ambient Map";
        case ViewAnimationPreview:
            return "Animation Preview";
        default:
            // Unknown modes get no name, and the banner then draws only its backdrop.
            return nullptr;
    }
}

void markDead(renderBasicTextureEntity*& entity) {
    if (entity) entity->dead = true;
    // The member is cleared so nothing touches the entity once purgeDeadEntities removes it.
    entity = nullptr;
}

void setShown(renderBasicTextureEntity* entity, bool shown) {
    if (entity) entity->visible = shown;
}

void setShown(panelkit::Window* window, bool shown) {
    if (window) window->setVisible(shown);
}

panelkit::Vector2i positionOf(panelkit::Window* window) {
    return window ? window->position() : panelkit::Vector2i(0, 0);
}

// A texture that decodes to 0 x 0 stands for a file that is not there.
textureObject* usableTexture(textureObject* texture) {
    if (texture && (texture->width <= 0 || texture->height <= 0)) {
        // Deleted here so callers only ever hold null or a texture with pixels.
        delete texture;
        return nullptr;
    }
    return texture;
}

}  // namespace

void SXNormalModule::loadProjectTextures() {
    using namespace NMapTools;
    const std::string& folder = currentProjectPath;
    // The array index is the slot passed to textureFromKeptImage; index 1 is the sprite, whose
    // aspect is kept.
    textureObject** members[4] = {&normalTexture, &spriteTexture, &ambientTexture,
                                  &specularTexture};
    const std::string paths[4] = {normalPngPath(folder), texturePngPath(folder),
                                  ambientPngPath(folder), specularPngPath(folder)};
    for (int i = 0; i < 4; ++i) {
        textureObject*& texture = *members[i];
        // An image kept in memory wins over the file and records its own stamp.
        if (textureFromKeptImage(i, paths[i], texture)) continue;
        const fileStamp stamp = readFileStamp(paths[i]);
        // The program's own writes move the stamp's write count, so an unchanged stamp means
        // the same pixels.
        if (texture && stamp.exists && stamp == textureStamps[i]) continue;
        // On a changed or missing file the old texture is dropped before any reload.
        delete texture;
        texture = nullptr;
        textureStamps[i] = stamp;
        if (!stamp.exists) continue;
        texture = usableTexture(createTextureFromFile(paths[i], 0.0f, 1.0f, 1.0f, 0.0f));
        // Aspect is width over height: a 512 × 256 sprite gives 2.
        if (i == 1 && texture) spriteAspect = static_cast<float>(texture->width) / texture->height;
    }
    // The light bulb texture is created once and kept across rebuilds.
    if (!lightBulbTexture)
        lightBulbTexture =
            usableTexture(createTextureFromResource(kLightBulbId, 0.0f, 1.0f, 1.0f, 0.0f));
}

bool SXNormalModule::textureFromKeptImage(int slot, const std::string& path,
                                          textureObject*& texture) {
    cv::Mat image;
    bool premultiplied = false;
    fileStamp stamp;
    if (!NMapTools::nmapManagerInstance.takeKeptImage(slot, path, image, premultiplied, stamp))
        return false;
    // Only 8-bit four-channel images are uploaded; otherwise the caller goes on to the file check.
    if (image.type() != CV_8UC4) return false;
    // Rows are the image's width and columns its height, as in the other maps here.
    const int width = image.rows, height = image.cols;
    const size_t size = static_cast<size_t>(width) * height * 4;
    // uploadScratch only grows; a 512 × 256 image needs 524288 bytes.
    if (uploadScratch.size() < size) uploadScratch.resize(size);
    NMapTools::uprightRgba(image, premultiplied, uploadScratch.data());
    // Pixels are replaced in place only on a same-size texture this object owns; otherwise a new
    // texture is made.
    if (texture && texture->ownsTexture && texture->width == width && texture->height == height) {
        texture->replacePixels(uploadScratch.data());
    } else {
        delete texture;
        texture = usableTexture(
            new textureObject(uploadScratch.data(), width, height, 0.0f, 1.0f, 1.0f, 0.0f));
    }
    // This stamp is what the file check in loadProjectTextures compares against next time.
    textureStamps[slot] = stamp;
    if (slot == NMapTools::keptSprite && texture)
        spriteAspect = static_cast<float>(texture->width) / texture->height;
    return true;
}

void SXNormalModule::rebuildEntities() {
    if (!usable() || !renderer) return;
    // Defaults apply when no lit sprite exists yet; otherwise its light and eye carry over into
    // the new one.
    std::array<float, 3> lightPos = {0.0f, 0.0f, 5.0f};
    std::array<float, 3> eyePos = {0.0f, 0.0f, 5.0f};
    if (litSpriteEntity) {
        lightPos = litSpriteEntity->lightPos;
        eyePos = litSpriteEntity->eyePos;
    }
    markDead(normalEntity);
    markDead(litSpriteEntity);
    markDead(ambientEntity);
    markDead(plainSpriteEntity);
    markDead(specularOverlayEntity);
    // Purged before loadProjectTextures, which can delete textures these entities drew with.
    renderer->purgeDeadEntities();

    loadProjectTextures();
    // The animation draws with the maps too, and may draw before the next step.
    refreshAnimationTextures();

    auto sprite = [this](textureObject* texture) {
        auto* entity = new renderBasicTextureEntity(nullptr, baseTextureProgram, texture);
        // Sprites are 20 world units tall, with width from the aspect: an aspect of 2 gives 40 ×
        // 20.
        entity->quadWidth = spriteAspect * 20.0f;
        entity->quadHeight = 20.0f;
        entity->position = {0.0f, 0.0f};
        entity->visible = false;
        renderer->addEntity(entity);
        return entity;
    };
    if (normalTexture) normalEntity = sprite(normalTexture);
    // The lit sprite needs all four maps; missing any leaves litSpriteEntity null, which the brush
    // and light code check.
    if (spriteTexture && normalTexture && ambientTexture && specularTexture) {
        litSpriteEntity = sprite(spriteTexture);
        litSpriteEntity->litProgram = standardProgram;
        litSpriteEntity->litAmbientProgram = standardAmbientProgram;
        litSpriteEntity->lit = true;
        litSpriteEntity->normalTexture = normalTexture;
        litSpriteEntity->ambientTexture = ambientTexture;
        litSpriteEntity->specularTexture = specularTexture;
        litSpriteEntity->ambientColor = {0.0f, 0.0f, 0.0f};
        litSpriteEntity->ambientFactor = 0.3f;
        litSpriteEntity->ambientTextureFactor = 0.0f;
        litSpriteEntity->lightPos = lightPos;
        litSpriteEntity->eyePos = eyePos;
    }
    if (ambientTexture) ambientEntity = sprite(ambientTexture);
    if (spriteTexture) {
        plainSpriteEntity = sprite(spriteTexture);
        if (specularTexture) {
            specularOverlayEntity = sprite(specularTexture);
            specularOverlayEntity->alpha = 0.8f;
        }
    }
    // The bulb entity is made once and is not among the entities purged above.
    if (lightBulbTexture && !lightBulbEntity) {
        lightBulbEntity =
            new renderBasicTextureEntity(nullptr, baseTextureProgram, lightBulbTexture);
        lightBulbEntity->quadWidth = 1.0f;
        lightBulbEntity->quadHeight = 1.0f;
        lightBulbEntity->layer = 2;
        lightBulbEntity->visible = false;
        renderer->addEntity(lightBulbEntity);
    }
    showSceneEntities();
}

void SXNormalModule::showSceneEntities() {
    const bool edit = viewMode == ViewEditNormalMap;
    const bool specular = paintMode == PaintSpecular;
    const bool overlay = plainSpriteEntity && specularOverlayEntity;
    // In edit mode the lit sprite shows, except under Paint Specular, where the plain sprite and
    // the 0.8-alpha specular overlay replace it, and only when both exist.
    setShown(litSpriteEntity, edit && !specular);
    setShown(plainSpriteEntity, edit && specular && overlay);
    setShown(specularOverlayEntity, edit && specular && overlay);
    setShown(normalEntity, viewMode == ViewNormalMap);
    setShown(ambientEntity, viewMode == ViewAmbientMap);
}

void SXNormalModule::setViewMode(int mode) {
    if (!usable() || recording) return;
    viewMode = mode;
    showSceneEntities();
    // Every window is hidden first; the mode then reopens the window it uses.
    for (panelkit::Window* window : allWindows()) setShown(window, false);
    if (mode == ViewAmbientMap)
        setShown(ambientWindow, true);
    else if (mode == ViewAnimationPreview)
        setAnimationMode(0);
    else if (mode == ViewEditNormalMap)
        setPaintMode(0);
    sizeBrushCircles();
    // Restarts the fading banner that names the new mode.
    bannerCountdown = kBannerFrames;
}

void SXNormalModule::setPaintMode(int index) {
    if (!usable()) return;
    const std::array<panelkit::Window*, 5> windows = paintWindows();
    const bool known = paintMode >= PaintGeneral && paintMode <= PaintSpecular;
    const panelkit::Vector2i position =
        known ? positionOf(windows[paintMode - 1]) : panelkit::Vector2i(0, 0);
    // An index outside 0..4 keeps the current mode.
    if (index >= 0 && index <= 4) paintMode = index + 1;
    for (int i = 0; i < 5; ++i) {
        setShown(windows[i], i == paintMode - 1);
        if (windows[i]) windows[i]->setPosition(position);
    }
    for (panelkit::ComboBox* combo : paintModeCombos)
        if (combo) combo->setSelectedIndex(index);
    showSceneEntities();
    if (weightFalloffCircleNode* node = brushNode()) {
        for (renderBasicTextureEntity* circle : {node->innerCircle, node->outerCircle})
            if (circle) circle->position = {0.0f, 0.0f};
        sizeBrushCircles();
    }
}

void SXNormalModule::setAnimationMode(int index) {
    if (!usable()) return;
    const panelkit::Vector2i position = animationMode == 0   ? positionOf(animationWindow)
                                        : animationMode == 1 ? positionOf(recordWindow)
                                                             : panelkit::Vector2i(0, 0);
    // An index other than 0 or 1 keeps the current mode, and the shown window keeps the old one's
    // position.
    if (index == 0 || index == 1) animationMode = index;
    setShown(animationWindow, animationMode == 0);
    setShown(recordWindow, animationMode == 1);
    if (animationWindow) animationWindow->setPosition(position);
    if (recordWindow) recordWindow->setPosition(position);
    for (panelkit::ComboBox* combo : animationModeCombos)
        if (combo) combo->setSelectedIndex(index);
}

void SXNormalModule::clampWindowToView(panelkit::Window* window, int width, int height) {
    if (!window) return;
    panelkit::Vector2i position = window->position();
    const panelkit::Vector2i original = position;
    position.x() = std::max(position.x(), 0);
    // Example: view 800 wide, window 300 wide at x 600 ends at 900, so it moves to 500.
    if (position.x() + window->width() > width) position.x() = width - window->width();
    position.y() = std::max(position.y(), 0);
    if (position.y() + window->height() > height) position.y() = height - window->height();
    if (position != original) window->setPosition(position);
}

bool SXNormalModule::iconSlotCurrent(int slot) const {
    return slot >= 0 && slot < 4 && kViewIconRow[slot].viewMode == viewMode;
}

int SXNormalModule::iconSlotAtPixel(float x, float y) const {
    // iconSlots is filled by drawViewIcons, so before the first draw no icon is hit.
    for (size_t i = 0; i < iconSlots.size() && i < 4; ++i) {
        const iconSlot& slot = iconSlots[i];
        // Hit areas match the drawn sizes, larger for the current view.
        const float size = iconSlotCurrent(static_cast<int>(i)) ? kCurrentIconSize : kOtherIconSize;
        if (x >= slot.x && x <= slot.x + size && y >= slot.y && y <= slot.y + size)
            return static_cast<int>(i);
    }
    return -1;
}

int SXNormalModule::hitTestViewIcons(const std::array<float, 2>& point, int width, int height) {
    if (!usable() || recording || !renderer) return -1;
    // Converted to view pixels, the space the icon slots are stored in.
    const std::array<float, 2> pixel = worldToView(point, width, height);
    return iconSlotAtPixel(pixel[0], pixel[1]);
}

void SXNormalModule::drawImage(int image, float x, float y, float size, float alpha) {
    nvgBeginPath(nvgContext);
    nvgRect(nvgContext, x, y, size, size);
    nvgFillPaint(nvgContext, nvgImagePattern(nvgContext, x, y, size, size, 0.0f, image, alpha));
    nvgFill(nvgContext);
}

void SXNormalModule::drawViewIcons(int width, int height) {
    if (!usable() || !nvgContext) return;
    NVGcontext* vg = nvgContext;
    nvgBeginFrame(vg, static_cast<float>(width), static_cast<float>(height), 1.0f);
    // The hover test runs before this frame's slots are stored, so it uses the previous draw's
    // positions.
    const int hovered = hitTestViewIcons(lastPointer, width, height);
    if (iconSlots.empty()) iconSlots.resize(4);

    // The row top is truncated to whole pixels: at height 720 it is 610, so the current icon
    // reaches 710 and the others 680.
    const float y = static_cast<float>(static_cast<int>(height - 110.0f));
    for (int i = 0; i < 4; ++i) {
        const bool current = iconSlotCurrent(i);
        const float size = current ? kCurrentIconSize : kOtherIconSize;
        if (viewIcons[i] != 0)
            drawImage(viewIcons[i], kViewIconRow[i].x, y, size, current ? 1.0f : 0.5f);
        iconSlots[i] = {viewIcons[i], kViewIconRow[i].x, y};
    }

    nvgFontBlur(vg, 0.5f);
    nvgFontFace(vg, "sans-bold");
    bool labelDrawn = false;
    if (hovered >= 0 && hovered < 4) {
        const float size = iconSlotCurrent(hovered) ? kCurrentIconSize : kOtherIconSize;
        nvgFontSize(vg, 18.0f);
        nvgTextAlign(vg, NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
        nvgFillColor(vg, nvgRGBA(255, 255, 255, 255));
        // The label is centred over the hovered icon and 10 pixels above the row.
        nvgText(vg, static_cast<float>(static_cast<int>(kViewIconRow[hovered].x + size / 2)),
                y - 10.0f, kViewIconRow[hovered].hoverText, nullptr);
        labelDrawn = true;
    }

    if (bannerCountdown > 0) {
        // Countdown 100 gives full opacity; 50 gives 127 / 255, about 0.5.
        const int a = static_cast<int>(bannerCountdown / 100.0f * 255.0f);
        const float alpha = a / 255.0f;
        nvgBeginPath(vg);
        nvgRoundedRect(vg, width / 2.0f - 225.0f, height / 2.0f - 40.0f, 450.0f, 80.0f, 6.0f);
        nvgFillColor(vg, nvgRGBAf(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, alpha));
        nvgFill(vg);
        if (const char* name = viewModeName(viewMode)) {
            nvgFontSize(vg, 45.0f);
            nvgTextAlign(vg, NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
            nvgFillColor(vg, nvgRGBAf(1.0f, 1.0f, 1.0f, alpha));
            nvgText(vg, width / 2.0f, height / 2.0f, name, nullptr);
        }
        // Counts down once per drawn frame.
        --bannerCountdown;
    }

    // The light hint shows only once the banner has faded and no hover label is up.
    if (bannerCountdown < 1 && !labelDrawn) {
        nvgFontSize(vg, 20.0f);
        nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE);
        nvgFillColor(vg, nvgRGBA(255, 255, 255, 255));
        nvgText(vg, width - 180.0f, 20.0f, "ALT+Drag Moves Light", nullptr);
    }
    nvgEndFrame(vg);
}

void SXNormalModule::drawEncodingProgress(int width, int height) {
    // Without an output object there is no encoding to report.
    if (!usable() || !nvgContext || !videoOutput || videoOutput->doneFlag) return;
    NVGcontext* vg = nvgContext;
    nvgBeginFrame(vg, static_cast<float>(width), static_cast<float>(height), 1.0f);
    // Shown until the output reports done, with its percent as last stored.
    const std::string text = "Encoding Video: " + std::to_string(videoOutput->percent) + "%";
    nvgFontBlur(vg, 0.5f);
    nvgFontFace(vg, "sans-bold");
    nvgFontSize(vg, 45.0f);
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE);
    nvgFillColor(vg, nvgRGBA(255, 255, 255, 255));
    nvgText(vg, 10.0f, 50.0f, text.c_str(), nullptr);
    nvgEndFrame(vg);
}
