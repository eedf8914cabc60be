/*
 * Loads an animation file into a lit triangles entity, plays it as a preview on a
 * 60-step-per-second clock, and records its clip frame by frame for the video output.
 * openAnimation only marks a path pending; the frame loop then calls loadAnimation, which builds
 * the document, manager and clips, refills the Clips list and replaces the entity. animationStep
 * advances the manager by previewSteps and copies the pose and the lighting controls into the
 * entity. startRecording likewise only stores a request that runPendingRecording checks on the
 * next update; recordFrame then renders one clip frame per update off-screen, saves it, and starts
 * encoding after the end frame, with checkExportResult reporting the outcome once the worker is
 * done.
 */
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <mutex>

#include "animation/tarvique.h"
#include "animation/tarvique_animation.h"
#include "animation/tarvique_document.h"
#include "animation/tarvique_manager.h"
#include "modules/normal_module.h"
#include "normalmap/file_utils.h"
#include "platform/vg/nanovg_layer.h"
#include "recording/record_frames.h"
#include "recording/video_output_helper.h"
#include "render/basic_game.h"
#include "render/body_manager.h"
#include "render/render_manager.h"
#include "render/render_offscreen_object.h"
#include "render/render_triangles_entity.h"
#include "toolkit/color_wheel.h"
#include "toolkit/list_box.h"
#include "toolkit/text_box.h"

using TarviqueModule::Tarvique;
using TarviqueModule::TarviqueAnimation;
using TarviqueModule::TarviqueJSONDocument;
using TarviqueModule::TarviqueManager;

namespace {

// The integer part of a clip frame, saturated to the int range.
int framePart(float frame) {
    // NaN gives 0; values from 2147483520 up become INT_MAX and those at or below -2^31 become
    // INT_MIN, so the cast below only sees values in range. Others truncate toward zero: 12.9
    // gives 12, -3.7 gives -3.
    if (std::isnan(frame)) return 0;
    if (frame >= 2147483520.0f) return 2147483647;
    if (frame <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(frame);
}

void clearTarget(const std::array<float, 4>& colour) {
    // Clears colour and depth of whichever framebuffer is bound at the time.
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

void SXNormalModule::openAnimation(const std::string& path) {
    animationPath = path;
    failedAnimationPath.clear();
    animationPending = true;
    // A fresh retry record is due at once, so a wait left from an earlier missing-file attempt on
    // this path is dropped.
    animationRetry = pendingLoadRetry();
}

void SXNormalModule::loadAnimation() {
    if (!usable() || !renderer) return;
    // A missing file returns with animationPending still set, so runPendingLoad tries the path
    // again every half second.
    if (animationPath.empty() || !fileExists(animationPath)) return;
    // Returning to the preview or undoing must not report the same broken file again.
    if (animationPath == failedAnimationPath) {
        animationPending = false;
        return;
    }

    TarviqueJSONDocument document;
    std::shared_ptr<Tarvique> tarvique;
    std::shared_ptr<TarviqueManager> manager;
    std::vector<std::shared_ptr<TarviqueAnimation>> clips;
    // The runtime writes its own error line to standard error.
    bool built = LoadTarviqueJSONData(animationPath, document);
    if (built) {
        // An exception from building the Tarvique, the manager or any clip turns into a failed
        // load; the partly built objects are locals and are simply dropped.
        try {
            tarvique = TarviqueModule::makeSharedTarvique(document);
            manager = std::make_shared<TarviqueManager>(tarvique);
            for (const std::string& name : tarvique->clipNames)
                clips.push_back(std::make_shared<TarviqueAnimation>(document, name));
        } catch (const std::exception& error) {
            std::printf("SXNormalModule::loadAnimation() - ERROR! %s\n", error.what());
            built = false;
        }
    }
    // Remembering the failed path makes the check above drop later pending requests for it until
    // openAnimation clears it.
    if (!built) {
        document.release();
        animationPending = false;
        failedAnimationPath = animationPath;
        raiseMessage("Invalid Animation",
                     "The animation file could not be read: " + animationPath + ".");
        return;
    }

    if (clipsList) {
        // Items, highlights and selection are cleared together under the list's lock, so no old
        // selection index points into the new items.
        std::lock_guard<std::mutex> lock(clipsList->lock());
        clipsList->items.clear();
        clipsList->highlighted.clear();
        clipsList->selection.clear();
    }
    // Each clip goes to the manager and its name to the list in clipNames order; selectClip later
    // finds the clip again by that name.
    for (const std::shared_ptr<TarviqueAnimation>& clip : clips) {
        manager->AddClip(clip);
        if (clipsList) {
            std::lock_guard<std::mutex> lock(clipsList->lock());
            clipsList->items.push_back(clip->name);
        }
    }
    if (!tarvique->clipNames.empty()) manager->ActivateClip(tarvique->clipNames.front());
    manager->playing = true;
    manager->loop = true;
    tarvique->useAnchorPoints = true;
    animationManager = manager;

    // The old entity is only flagged dead. The new one gets pointCount vertices and indexCount / 3
    // triangles, e.g. 300 indices give 100 triangles.
    if (animationEntity) animationEntity->dead = true;
    animationEntity = new renderGeneralTrianglesEntity(baseTextureProgram, spriteTexture);
    renderer->addEntity(animationEntity);
    animationEntity->resizeBuffers(tarvique->pointCount, tarvique->indexCount / 3);
    animationEntity->litProgram = standardProgram;
    animationEntity->fullLitProgram = standardAmbientProgram;
    animationEntity->lit = true;
    animationEntity->fullLit = true;
    animationEntity->ambientTextureFactor = 1.0f;
    animationEntity->ambientColor = {0.0f, 0.0f, 0.0f};
    animationEntity->ambientFactor = 0.3f;
    animationEntity->eyePos[2] = 5.0f;
    animationEntity->lightPos = lightPosition;
    // Sets the four maps and, through them, whether the new entity is visible.
    refreshAnimationTextures();

    animationPending = false;
    failedAnimationPath.clear();
    // Fills the Start and End boxes from the clip just activated.
    syncClipRange();
    document.release();
}

void SXNormalModule::refreshAnimationTextures() {
    if (!animationEntity) return;
    animationEntity->texture = spriteTexture;
    animationEntity->normalTexture = normalTexture;
    animationEntity->ambientTexture = ambientTexture;
    animationEntity->specularTexture = specularTexture;
    const bool complete = spriteTexture && normalTexture && ambientTexture && specularTexture;
    // Any missing map hides the entity even in the preview.
    animationEntity->visible = complete && viewMode == ViewAnimationPreview;
}

void SXNormalModule::selectClip() {
    // The list's own lock is held by the caller.
    if (!animationManager || !clipsList || clipsList->selection.empty()) return;
    const int index = clipsList->selection.front();
    // A selection left over from an earlier list may point past the current items.
    if (index < 0 || index >= static_cast<int>(clipsList->items.size())) return;
    const std::string& name = clipsList->items[static_cast<size_t>(index)];
    // A name the manager does not know leaves the active clip unchanged.
    if (!animationManager->FindClip(name)) return;
    animationManager->ActivateClip(name);
    syncClipRange();
}

void SXNormalModule::syncClipRange() {
    if (!animationManager) return;
    const std::shared_ptr<TarviqueAnimation> clip =
        animationManager->FindClip(animationManager->activeClipName);
    if (!clip) return;
    // framePart truncates, so an end frame of 24.6 shows as "24".
    if (startFrameBox) startFrameBox->setValue(std::to_string(framePart(clip->startFrame)));
    if (endFrameBox) endFrameBox->setValue(std::to_string(framePart(clip->endFrame)));
}

void SXNormalModule::updateAnimationMesh() {
    if (!animationEntity || !animationManager || !animationManager->target) return;
    const Tarvique& tarvique = *animationManager->target;
    animationIndices.assign(tarvique.indices.begin(), tarvique.indices.end());
    // Both counts are clamped to what the vectors really hold, so setMeshGeometry never reads past
    // them. Example: pointCount 120 with 330 render floats and 240 uv floats gives min(120, 110,
    // 120) = 110 points.
    const int indexCount = std::min(tarvique.indexCount, static_cast<int>(animationIndices.size()));
    const int pointCount =
        std::min({tarvique.pointCount, static_cast<int>(tarvique.renderPoints.size() / 3),
                  static_cast<int>(tarvique.uvs.size() / 2)});
    animationEntity->setMeshGeometry(tarvique.renderPoints.data(), animationIndices.data(),
                                     tarvique.uvs.data(), pointCount, indexCount);
}

int SXNormalModule::previewSteps(double now) {
    constexpr double kStepSeconds = 1.0 / 60.0;
    constexpr int kMostSteps = 4;
    // The first preview frame starts the clock and takes one step.
    if (previewClockTime < 0.0) {
        previewClockTime = now;
        return 1;
    }
    // Example: last time 1.000 and now 1.040 give round(2.4) = 2 steps, and the clock moves to
    // about 1.0333, carrying 0.0067 s. A gap of 0.2 s gives 12, which is over the cap: 4 steps and
    // the clock jumps to now. A gap of 0.005 s rounds to 0 and the clock stays put.
    const double steps = std::round((now - previewClockTime) / kStepSeconds);
    if (steps > kMostSteps) {
        // A frame this late drops the time it lost instead of racing to catch up.
        previewClockTime = now;
        return kMostSteps;
    }
    if (steps <= 0.0) return 0;
    // What is left over counts towards the next frame.
    previewClockTime += steps * kStepSeconds;
    return static_cast<int>(steps);
}

void SXNormalModule::animationStep() {
    const bool previewing = animationEntity && viewMode == ViewAnimationPreview && animationManager;
    // Leaving the preview resets the clock, so the next preview frame starts fresh with one step.
    if (!previewing) previewClockTime = -1.0;
    if (!animationEntity) return;
    // A texture reload may have replaced the maps since the last frame.
    refreshAnimationTextures();
    if (!previewing) return;

    const float speed = sliderValue(playbackSpeedSlider, 0.3f);
    const int steps = previewSteps(frameClock());
    // Each step advances the manager by (5 × speed + 1) / 60: the default 0.3 gives 2.5 / 60 ≈
    // 0.0417, 0 gives 1/60 and 1 gives 0.1.
    animationManager->Update(static_cast<float>(steps) * ((5.0f * speed + 1.0f) / 60.0f));

    renderGeneralTrianglesEntity& entity = *animationEntity;
    entity.lit = checkValue(lightingCheck, true);
    // A slider at 0.5 gives a specular power of 50.5.
    entity.specularPower = sliderValue(specularPowerSlider, 0.5f) * 100.0f + 0.5f;
    entity.ambientFactor = sliderValue(emissiveSlider, 0.3f);
    entity.lightPos = lightPosition;
    // The Ambient Occlusion box switches the map's factor fully on or off.
    entity.ambientTextureFactor = checkValue(ambientOcclusionCheck, true) ? 1.0f : 0.0f;
    if (specularColourWheel) {
        const panelkit::Color colour = specularColourWheel->color();
        entity.specularColor = {colour.r, colour.g, colour.b};
    } else {
        entity.specularColor = {0.7f, 0.7f, 0.7f};
    }
    updateAnimationMesh();
}

void SXNormalModule::startRecording(const std::string& path, int width, int height) {
    pendingRecordPath = path;
    pendingRecordWidth = width;
    pendingRecordHeight = height;
    recordRequestPending = true;
}

void SXNormalModule::runPendingRecording() {
    if (!recordRequestPending) return;
    // The request is cleared before any check, so a refused request is not tried again every
    // frame.
    recordRequestPending = false;
    if (!usable()) return;
    const int width = pendingRecordWidth;
    const int height = pendingRecordHeight;

    // The worker reads the temporary frames until it reports done.
    if (videoOutput && !videoOutput->doneFlag) {
        const std::string reason = "The previous recording is still being encoded.";
        std::printf("SXNormalModule::startRecording() - Nothing recorded: %s\n", reason.c_str());
        raiseMessage("Nothing Recorded", reason);
        return;
    }
    const int start = integerValue(startFrameBox, "0");
    const int end = integerValue(endFrameBox, "0");
    removeTempRecordBitmaps();
    // The target is resized before the checks, so the completeness check sees the target at the
    // new size.
    if (width > 0 && height > 0) resizeOffscreen(width, height);

    std::string reason;
    std::shared_ptr<TarviqueAnimation> clip;
    if (animationManager) clip = animationManager->FindClip(animationManager->activeClipName);
    if (!clip)
        reason = "No animation with an active clip is loaded.";
    else if (width <= 0 || height <= 0)
        reason = "The view has no size to record (" + std::to_string(width) + " x " +
                 std::to_string(height) + ").";
    else if (!offscreenTarget || !offscreenTarget->isComplete())
        reason = "The off-screen target for the frames could not be made.";
    if (!reason.empty()) {
        std::printf("SXNormalModule::startRecording() - Nothing recorded: %s\n", reason.c_str());
        raiseMessage("Nothing Recorded", reason);
        return;
    }

    recording = true;
    previewClockTime = -1.0;
    const int first = framePart(clip->startFrame);
    const int last = framePart(clip->endFrame);
    // Both ends are clamped to the clip's whole frames. Example: clip 0 to 24.9 with boxes 5 and
    // 100 records 5 to 24. A clip whose end lies before its start, say 10 to 4, clamps both ends
    // to 10.
    recordStartFrame = std::clamp(start, first, std::max(first, last));
    recordEndFrame = std::clamp(end, first, std::max(first, last));
    recordFrameIndex = recordStartFrame;
    // A zero-time update poses the manager at the start frame without advancing it.
    animationManager->runTime = static_cast<float>(recordFrameIndex);
    animationManager->Update(0.0f);

    if (videoOutput) {
        videoOutput->clearFrames();
        // Clearing doneFlag disables Record and keeps needsFrame asking for frames until encoding
        // ends.
        videoOutput->doneFlag = false;
    }
}

void SXNormalModule::recordFrame(int width, int height) {
    // Losing the renderer or the target ends the recording rather than saving blank frames.
    if (!usable() || !renderer || !offscreenTarget) {
        recording = false;
        return;
    }
    // The mesh takes the pose set before the index advances, so the first saved frame shows
    // recordStartFrame; the manager is then posed for the next frame.
    updateAnimationMesh();
    recordFrameIndex += 1;
    if (animationManager) {
        animationManager->runTime = static_cast<float>(recordFrameIndex);
        animationManager->Update(0.0f);
    }

    renderOffScreenObject& target = *offscreenTarget;
    {
        // The scene is drawn into the off-screen framebuffer under renderMutex, with the viewport
        // at the off-screen size and no shake, so recorded frames are steady.
        std::lock_guard<std::mutex> lock(renderMutex);
        target.currentFramebuffer = target.framebuffer;
        target.currentTexture = target.colorTexture;
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        clearTarget(clearColour);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        renderer->viewport = {0.0f, 0.0f, static_cast<float>(offscreenWidth),
                              static_cast<float>(offscreenHeight)};
        renderer->viewportShake = {0.0f, 0.0f};
        bodies->update();
        game->update();
        renderer->drawFrame(bodies, target.framebuffer);
        renderer->purgeDeadEntities();
        bodies->cleanupBodies();
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    clearTarget({0.0f, 0.0f, 0.0f, 0.0f});
    // The finished frame is also shown in the window, and screenViewport keeps where it was
    // placed.
    const screenRect placed = target.drawToScreen(static_cast<float>(width),
                                                  static_cast<float>(height), baseTextureProgram);
    screenViewport = {static_cast<int>(placed.left), static_cast<int>(placed.bottom),
                      static_cast<int>(placed.width), static_cast<int>(placed.height)};

    // Four bytes a pixel: 640 × 360 needs 921600 bytes. Pack alignment 1 keeps the rows tightly
    // packed.
    const size_t bytes = static_cast<size_t>(offscreenWidth) * offscreenHeight * 4;
    target.readbackPixels.resize(bytes);
    glBindFramebuffer(GL_FRAMEBUFFER, target.currentFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, offscreenWidth, offscreenHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 target.readbackPixels.data());
    if (target.lowResolution)
        target.copyReadback();
    else
        target.outputPixels = target.readbackPixels;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // A frame is saved only when a video output exists and the output holds a full frame.
    if (videoOutput && target.outputPixels.size() >= bytes)
        saveRecordBitmap(target.outputPixels.data(), offscreenWidth, offscreenHeight);

    // Stops once the index passes the end frame. With start 5 and end 7, frames 5, 6 and 7 are
    // saved, and the third call leaves the index at 8, which ends the recording.
    if (recordEndFrame < recordFrameIndex) {
        recording = false;
        if (videoOutput) {
            videoOutput->startEncoding();
            exportWatching = true;
        }
    }

    // The notice is drawn only in the window after the readback, so it never appears in a saved
    // frame.
    if (nvgContext) {
        nvgBeginFrame(nvgContext, static_cast<float>(width), static_cast<float>(height), 1.0f);
        nvgFontBlur(nvgContext, 0.5f);
        nvgFontSize(nvgContext, 45.0f);
        nvgFontFace(nvgContext, "sans-bold");
        nvgTextAlign(nvgContext, NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE);
        nvgFillColor(nvgContext, nvgRGBA(255, 255, 255, 255));
        nvgText(nvgContext, 10.0f, 50.0f, "Please wait while recording...", nullptr);
        nvgEndFrame(nvgContext);
    }
}

void SXNormalModule::checkExportResult() {
    if (!exportWatching || !videoOutput || !videoOutput->doneFlag) return;
    // Clearing the flag means a result is read and reported only once for each export.
    exportWatching = false;
    if (videoOutput->lastExportOk) return;
    std::printf("SXNormalModule - ERROR! Export failed: %s\n",
                videoOutput->lastExportReason.c_str());
    raiseMessage("Export Failed", videoOutput->lastExportReason);
}
