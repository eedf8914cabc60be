/*
 * Runs the normal-map editing commands against the shared nmapManagerInstance: regenerating the
 * depth map from the sprite, ambient occlusion, the transparent-normals toggle, loading a pattern
 * image, and applying a finished brush stroke. Regeneration, ambient occlusion and strokes clear
 * the redo list and push an undo snapshot before changing anything. Commands that write maps save
 * them under currentProjectPath, set texturesDirty, and report a failed write through
 * raiseSaveFailed. applyStroke turns the strokePoints gathered by the brush code into dabs through
 * applyStrokeDabs, which places each world point on the sprite with strokePointToSprite.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "modules/normal_module.h"
#include "modules/number_parsing.h"
#include "normalmap/brush_strokes.h"
#include "normalmap/file_utils.h"
#include "normalmap/height_generation.h"
#include "normalmap/image_io.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"
#include "platform/vg/nanovg_layer.h"
#include "render/render_texture_entity.h"
#include "render/texture_object.h"
#include "toolkit/image_panel.h"

using NMapTools::currentProjectPath;
using NMapTools::nmapManagerInstance;

namespace {

constexpr int kMaxRepetitions = 1000;

// Repetition counts typed into the panels.
int clampRepetitions(int count) {
    // Counts typed into the panels are held to 0..1000: -3 becomes 0 and 5000 becomes 1000.
    return std::clamp(count, 0, kMaxRepetitions);
}

// Copies the rows and columns of a dab's window (widened by one on each side, clipped) from
// source into target; both are full-size maps.
void copyDabWindow(const cv::Mat& source, cv::Mat& target, float cx, float cy, int r, int f) {
    const float reach = static_cast<float>(r + f);
    // cx picks rows and cy columns. With cx 50, cy 20, r 10 and f 5 the reach is 15, giving rows
    // 34..66 and columns 4..36 before clipping to the map.
    const int rowFirst = std::max(0, truncSaturated(cx - reach) - 1);
    const int rowLast = std::min(source.rows - 1, truncSaturated(cx + reach) + 1);
    const int colFirst = std::max(0, truncSaturated(cy - reach) - 1);
    const int colLast = std::min(source.cols - 1, truncSaturated(cy + reach) + 1);
    // A dab wholly off the map leaves an empty range, e.g. cx -100 gives rows 0..-84, and nothing
    // is copied.
    if (rowFirst > rowLast || colFirst > colLast) return;
    const cv::Rect window(colFirst, rowFirst, colLast - colFirst + 1, rowLast - rowFirst + 1);
    source(window).copyTo(target(window));
}

}  // namespace

void SXNormalModule::zoom(float factor) {
    // The recording shows the world area the preview showed when it started.
    if (recording) return;
    SXBaseProcessModule::zoom(factor);
}

void SXNormalModule::raiseSaveFailed() {
    std::printf("SXNormalModule - ERROR! Could not write the maps into: %s\n",
                currentProjectPath.c_str());
    // modified is set so the project still counts as having unsaved changes, as the message
    // promises.
    modified = true;
    raiseMessage("Save Failed", "The maps could not be written into " + currentProjectPath +
                                    ". Your changes are kept until they can be saved.");
}

void SXNormalModule::generateNormalMap() {
    if (!usable()) return;
    // Held for the whole command, so addStrokePoint, which takes the same mutex, cannot add points
    // while the maps are rebuilt.
    std::lock_guard<std::mutex> lock(editMutex);
    NMapTools::nmapManager& engine = nmapManagerInstance;
    // Every return path after this point calls endWait.
    beginWait();

    int width = 0, height = 0;
    unsigned char* rgba =
        loadWinImage(NMapTools::texturePngPath(currentProjectPath), width, height);
    // When texture.png cannot be read, the sprite already in textureMap is used.
    if (rgba) {
        // A sprite that now has another size than the maps would index them out of bounds.
        const bool sameSize = engine.textureMap.empty() ||
                              (engine.textureMap.rows == width && engine.textureMap.cols == height);
        if (sameSize) {
            NMapTools::rgbaToMat(rgba, width, height, engine.textureMap, true);
        } else {
            std::printf(
                "SXNormalModule::generateNormalMap() - texture.png is %dx%d, the maps %dx%d: "
                "keeping the loaded sprite\n",
                width, height, engine.textureMap.rows, engine.textureMap.cols);
            // The buffer is not handed to rgbaToMat on this path, so it is freed here.
            std::free(rgba);
        }
    }
    // With no sprite at all there is nothing to derive heights from.
    if (engine.textureMap.empty()) {
        endWait();
        return;
    }

    // The checkbox is inverted: checking transparent normals turns alpha masking of depth off.
    engine.alphaMaskDepth = !checkValue(transparentNormalsCheck, true);
    engine.refNormalStrength = numberValue(refFactorBox, "15.0");

    // Redo entries are dropped before the snapshot, so a new generation starts a fresh history
    // branch.
    engine.redoList.clear();
    engine.pushUndo(currentProjectPath);

    const float bevelFactor = numberValue(bevelFactorBox, "50");
    const int bevelSmooth = clampRepetitions(integerValue(bevelSmoothBox, "35"));
    const float colourFactor = numberValue(colourFactorBox, "50");
    const int colourSmooth = clampRepetitions(integerValue(colourSmoothBox, "15"));

    // Height is the sum of a bevel raised from the alpha edges, smoothed bevelSmooth times, and a
    // surface from shading or luminance; cv::Mat addition needs both to share size and type.
    const cv::Mat bevel = NMapTools::blurRepeated(
        NMapTools::bevelFromAlpha(engine.textureMap, bevelFactor), bevelSmooth);
    cv::Mat surface;
    if (checkValue(smartSurfaceCheck, false)) {
        // Radians per degree; a light angle of 30 becomes about 0.524.
        const float degree = 0.017453292f;
        surface = NMapTools::shapeFromShading(
            engine.textureMap, numberValue(lightXBox, "30") * degree,
            numberValue(lightYBox, "30") * degree, colourFactor, colourSmooth);
    } else {
        surface = NMapTools::heightFromLuminance(engine.textureMap, colourFactor, colourSmooth);
    }
    engine.depthMap = bevel + surface;

    // The paint layer is reset to zeros at the new map's size, so earlier pattern painting is
    // discarded.
    if (engine.depthLayers.empty()) engine.depthLayers.emplace_back();
    engine.depthLayers[0] = cv::Mat::zeros(engine.depthMap.size(), CV_32FC1);

    const bool saved = engine.saveNormalPng(currentProjectPath);
    texturesDirty = true;
    endWait();
    modified = true;
    if (!saved) raiseSaveFailed();
}

void SXNormalModule::generateAmbientOcclusion() {
    if (!usable()) return;
    NMapTools::nmapManager& engine = nmapManagerInstance;
    beginWait();
    engine.redoList.clear();
    engine.pushUndo(currentProjectPath);
    // Ray count and blur passes go through the same 0..1000 clamp as the other counts.
    const int rays = clampRepetitions(integerValue(numRaysBox, "5"));
    const float maximum = numberValue(maxOcclusionBox, "1.0");
    const int blurs = clampRepetitions(integerValue(ambientSmoothBox, "5"));
    const bool saved = engine.generateAmbientPng(currentProjectPath, rays, maximum, blurs);
    texturesDirty = true;
    endWait();
    if (!saved) raiseSaveFailed();
}

void SXNormalModule::toggleTransparentNormals(bool checked) {
    if (!usable()) return;
    // The normal PNG is rewritten at once, without an undo snapshot.
    nmapManagerInstance.alphaMaskDepth = !checked;
    const bool saved = nmapManagerInstance.saveNormalPng(currentProjectPath);
    texturesDirty = true;
    if (!saved) raiseSaveFailed();
}

void SXNormalModule::setReferenceActive(bool active) {
    nmapManagerInstance.useRefNormal = active;
}

bool SXNormalModule::strokePointToSprite(const std::array<float, 2>& point, float& px,
                                         float& py) const {
    if (!litSpriteEntity || !litSpriteEntity->texture) return false;
    const renderBasicTextureEntity& sprite = *litSpriteEntity;
    const float sw = sprite.quadWidth;
    const float sh = sprite.quadHeight;
    // A zero-size quad would divide by zero below.
    if (sw == 0.0f || sh == 0.0f) return false;
    const float w = static_cast<float>(sprite.texture->width);
    const float h = static_cast<float>(sprite.texture->height);
    // Example: sprite at the origin, 20 × 20 world units, 400 × 400 texture, point (5, 5): px = (5
    // + 10) / 20 × 400 = 300.
    px = ((point[0] - sprite.position.x) + sw / 2) / sw * w;
    // y is flipped so the sprite's top edge maps to 0; the same point gives py = 400 − 300 = 100.
    py = h - ((point[1] - sprite.position.y) + sh / 2) / sh * h;
    return true;
}

void SXNormalModule::applyStrokeDabs() {
    NMapTools::nmapManager& engine = nmapManagerInstance;
    const int r = brushInnerPixels();
    const int f = brushFalloffPixels();
    const float value = brushValue();
    const float strength = brushStrength();
    // Texture and layer-blur dabs need layer 0 to exist and hold data.
    const bool hasLayer = !engine.depthLayers.empty() && !engine.depthLayers[0].empty();

    // Paint Texture: one full-size base; a dab reads it only inside its window, which is
    // copied from the layer as it stands just before the dab.
    cv::Mat& patternBase = patternScratch;
    float textureScale = 0.0f;
    // Paint Texture does nothing unless a pattern is loaded and the layer exists; patternScratch
    // is reused across strokes, and create only reallocates it when size or type differ.
    const bool texturing = paintMode == PaintTexture && !patternImage.empty() && hasLayer;
    if (texturing) {
        patternBase.create(engine.depthLayers[0].size(), engine.depthLayers[0].type());
        textureScale = numberValue(textureScaleBox, "1.0");
    }
    // Clamping the float first keeps the int conversion in range: a level of 5 gives 5 passes,
    // 2000 gives 1001 and then 1000, and negatives give 0.
    const int blurCount = clampRepetitions(truncSaturated(std::clamp(value, -1.0f, 1001.0f)));

    for (const std::array<float, 2>& point : strokePoints) {
        float px = 0.0f, py = 0.0f;
        // Points that cannot be placed on the sprite are skipped; the rest of the stroke still
        // applies.
        if (!strokePointToSprite(point, px, py)) continue;
        switch (paintMode) {
            case PaintHeight:
                // Height dabs read strokeBase, the height as the stroke began, so it must match
                // the map's size.
                if (!engine.depthMap.empty() && engine.depthMap.size() == strokeBase.size())
                    NMapTools::raiseBrush(engine.depthMap, strokeBase, value, r, f, strength, px,
                                          py);
                break;
            case PaintTexture:
                if (!texturing) break;
                copyDabWindow(engine.depthLayers[0], patternBase, px, py, r, f);
                NMapTools::patternBrush(engine.depthLayers[0], patternBase, patternImage,
                                        textureScale, value, r, f, px, py);
                break;
            case PaintBlur:
                // Blur smooths both the depth map and the paint layer, each only when present.
                if (!engine.depthMap.empty())
                    NMapTools::smoothBrush(engine.depthMap, blurCount, r, f, strength, px, py);
                if (hasLayer)
                    NMapTools::smoothBrush(engine.depthLayers[0], blurCount, r, f, strength, px,
                                           py);
                break;
            case PaintSpecular:
                if (!engine.specularMap.empty() && !engine.textureMap.empty())
                    NMapTools::paintMaskBrush(
                        engine.specularMap, engine.textureMap,
                        static_cast<unsigned char>(std::clamp(truncSaturated(value), 0, 255)), r, f,
                        px, py);
                break;
            default:
                break;
        }
    }
}

void SXNormalModule::applyStroke(const std::array<float, 2>& point) {
    // Ignored during recording, like zoom and view changes.
    if (!usable() || recording) return;
    updateBrushNode(point);
    // A click without a drag leaves no points and changes nothing, not even the undo history.
    if (strokePoints.empty()) return;
    NMapTools::nmapManager& engine = nmapManagerInstance;
    engine.redoList.clear();
    engine.pushUndo(currentProjectPath);
    // The snapshot just taken holds the height as the stroke starts.
    const cv::Mat* snapshotHeight =
        engine.undoList.empty() ? nullptr : &engine.undoList.front().height;
    if (snapshotHeight && snapshotHeight->size() == engine.depthMap.size() &&
        snapshotHeight->type() == engine.depthMap.type())
        strokeBase = *snapshotHeight;
    else
        strokeBase = engine.depthMap.clone();
    beginWait();

    applyStrokeDabs();

    bool saved = true;
    // The specular map is written only after a specular stroke, the normal map after every stroke.
    if (paintMode == PaintSpecular) saved = engine.saveSpecularPng(currentProjectPath);
    // saveNormalPng sits on the left of && so it still runs when the specular save failed.
    saved = engine.saveNormalPng(currentProjectPath) && saved;
    texturesDirty = true;
    // Points and base are dropped so the next drag begins a new stroke.
    strokePoints.clear();
    strokeBase.release();
    modified = true;
    endWait();
    if (!saved) raiseSaveFailed();
}

void SXNormalModule::loadPatternTexture() {
    if (!usable()) return;
    std::lock_guard<std::mutex> lock(editMutex);
    // An empty or missing path returns quietly and leaves patternPending as it was.
    if (patternPath.empty() || !fileExists(patternPath)) return;

    int width = 0, height = 0;
    unsigned char* rgba = loadWinImage(patternPath, width, height);
    // Cleared once a read is attempted, whether or not it succeeds.
    patternPending = false;
    if (!rgba || width <= 0 || height <= 0) {
        // std::free on null does nothing, so both failure cases share this call.
        std::free(rgba);
        std::printf("SXNormalModule::loadPatternTexture() - ERROR! Not an image: %s\n",
                    patternPath.c_str());
        raiseMessage("Invalid Texture",
                     "The file " + patternPath + " could not be read as an image.");
        return;
    }
    NMapTools::rgbaToMat(rgba, width, height, patternImage, true);

    // nvgCreateImage returns 0 on failure; the panel and old thumbnail then stay as they were.
    const int image = nvgContext ? nvgCreateImage(nvgContext, patternPath.c_str(), 0) : 0;
    if (image > 0) {
        if (patternPanel) patternPanel->setImages({{image, patternPath}});
        // The previous thumbnail is deleted only after the panel shows the new one, and never when
        // the ids match.
        if (patternThumbnail > 0 && patternThumbnail != image && nvgContext)
            nvgDeleteImage(nvgContext, patternThumbnail);
        patternThumbnail = image;
    }
}
