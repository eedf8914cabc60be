/*
 * Runs the editor screen's frame loop. initUI builds the screen and panels, uploads the four view
 * icons to the vector drawing context and creates the brush node. update then rebuilds entities
 * after map edits, places the light and its bulb, renders, retries pending animation and pattern
 * loads, steps the preview and draws the panels, icons and encoding progress. needsFrame tells the
 * host whether another frame is wanted, reading the same flags that update consumes. Both pending
 * loads share one throttle: runPendingLoad calls a load only when its pendingLoadRetry is due, and
 * pushes the same path back half a second when the load leaves it pending.
 */
#include "modules/normal_module.h"

#include <chrono>
#include <cstdlib>

#include "normalmap/image_io.h"
#include "platform/vg/nanovg_layer.h"
#include "recording/video_output_helper.h"
#include "render/render_manager.h"
#include "render/render_texture_entity.h"
#include "toolkit/button.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"

namespace {

// RCDATA ids of the four view icons, in slot order.
constexpr int kViewIconIds[4] = {1793, 1794, 1795, 1796};
// How often a load waiting for its file looks again.
constexpr double kLoadRetrySeconds = 0.5;

// Only differences between readings matter here, so the clock's epoch is irrelevant; this is
// frameClock's default.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Runs a pending load when its time has come; one that stays pending waits before it tries
// the same path again.
template <typename Load>
void runPendingLoad(const bool& pending, const std::string& path, pendingLoadRetry& retry,
                    double now, Load load) {
    if (!pending || !retry.due(path, now)) return;
    load();
    // pending is a reference, so this reads the flag after load() ran; a load that cleared it
    // leaves retry alone. Example: pattern "a.png" still missing at now 10 gives retry {"a.png",
    // 10.5}, and due stays false until 10.5 unless another path is asked for.
    if (pending) retry = {path, now + kLoadRetrySeconds};
}

}  // namespace

weightFalloffCircleNode::weightFalloffCircleNode(const std::string& name)
    : directibleGameProcessInterface(name) {}

weightFalloffCircleNode::~weightFalloffCircleNode() {
    // The circles are flagged rather than deleted, leaving their removal to the renderer's purge
    // of dead entities.
    if (innerCircle) innerCircle->dead = true;
    if (outerCircle) outerCircle->dead = true;
}

SXNormalModule::SXNormalModule() : frameClock(steadySeconds) {}

SXNormalModule::~SXNormalModule() = default;

void SXNormalModule::initUI() {
    if (!usable()) return;
    if (createScreen()) buildPanels();
    if (nvgContext) {
        for (int slot = 0; slot < 4; ++slot) {
            int width = 0;
            int height = 0;
            unsigned char* pixels = loadWinImageFromResource(kViewIconIds[slot], width, height);
            // The loader delivers premultiplied colour; an image that does not decode is skipped.
            if (pixels && width > 0 && height > 0)
                viewIcons[slot] =
                    nvgCreateImageRGBA(nvgContext, width, height, NVG_IMAGE_PREMULTIPLIED, pixels);
            // Runs on every path, including a failed decode where pixels is null, which std::free
            // accepts; nvgCreateImageRGBA has uploaded the pixels by now.
            std::free(pixels);
        }
    }
    // Icon positions are recorded as the icons are drawn, so nothing can be hit until the next
    // drawViewIcons.
    iconSlots.clear();
    if (screen) screen->performLayout(nvgContext);
    createBrushNode();
}

void SXNormalModule::update(int width, int height) {
    // Returning this early also leaves lastViewWidth and lastViewHeight at the last non-empty
    // size.
    if (!usable() || !initialised || width <= 0 || height <= 0) return;
    clearColour = {0.1f, 0.1f, 0.1f, 1.0f};
    // A started request sets recording, so this same frame already records its first frame.
    if (recordRequestPending) runPendingRecording();
    // While recording, recordFrame does all the drawing; the bulb is hidden so it never shows in a
    // saved frame, and loads, the preview step and the panels wait.
    if (recording) {
        if (lightBulbEntity) lightBulbEntity->visible = false;
        recordFrame(width, height);
    } else {
        // New maps go up before the render, so the frame after an edit shows it.
        if (texturesDirty) {
            texturesDirty = false;
            rebuildEntities();
        }
        // The edit view moves the lit sprite's own light, the preview moves lightPosition, which
        // animationStep copies into its entity. A slider value of 0.5, also used without panels,
        // gives z = 5 + 20 × 0.5 = 15.
        if (viewMode == ViewEditNormalMap && litSpriteEntity)
            litSpriteEntity->lightPos[2] = 5.0f + 20.0f * sliderValue(generalLightZSlider, 0.5f);
        else if (viewMode == ViewAnimationPreview)
            lightPosition[2] = 5.0f + 20.0f * sliderValue(animationLightZSlider, 0.5f);

        if (lightBulbEntity) {
            const bool lightShown =
                (viewMode == ViewEditNormalMap || viewMode == ViewAnimationPreview) &&
                litSpriteEntity;
            lightBulbEntity->visible = lightShown;
            // The bulb sits at the lit sprite's light with its y negated.
            if (lightShown)
                lightBulbEntity->position = {litSpriteEntity->lightPos[0],
                                             -litSpriteEntity->lightPos[1]};
        }

        sizeBrushCircles();
        render(width, height, false);
        const double now = frameClock();
        runPendingLoad(animationPending, animationPath, animationRetry, now,
                       [this] { loadAnimation(); });
        runPendingLoad(patternPending, patternPath, patternRetry, now,
                       [this] { loadPatternTexture(); });
        // The preview advances after the render, so its new pose is drawn by the next frame's
        // render.
        animationStep();
        drawStrokePreview(width, height);
        for (panelkit::Window* window : allWindows()) clampWindowToView(window, width, height);
        if (panelsBuilt) {
            // Record is enabled only once a video output exists and reports its encoding done.
            if (recordButton) recordButton->setEnabled(videoOutput && videoOutput->doneFlag);
            drawViewIcons(width, height);
            if (screen) screen->drawWidgets(width, height);
            drawEncodingProgress(width, height);
        }
    }
    // Runs in both branches, so a finished export is reported even on a frame that records.
    checkExportResult();
    lastViewWidth = width;
    lastViewHeight = height;
}

bool SXNormalModule::needsFrame() const {
    if (!usable() || !initialised) return false;
    if (SXBaseProcessModule::needsFrame()) return true;
    if (texturesDirty || recordRequestPending || recording || bannerCountdown > 0) return true;
    const double now = frameClock();
    // A pending load asks for a frame only when its retry is due, so a missing file does not keep
    // the host drawing every frame.
    if ((animationPending && animationRetry.due(animationPath, now)) ||
        (patternPending && patternRetry.due(patternPath, now)))
        return true;
    if (viewMode == ViewAnimationPreview && animationManager && animationEntity) return true;
    // The percentage while encoding, then one frame that enables Record and reads the result.
    return videoOutput && (!videoOutput->doneFlag || exportWatching);
}

std::array<float, 2> SXNormalModule::worldToView(const std::array<float, 2>& point, int width,
                                                 int height) const {
    // Without a renderer the point lands far outside any view.
    if (!renderer) return {-1.0e9f, -1.0e9f};
    const renderRect& view = renderer->viewRect;
    // Example: view x from -10 to 10 at width 800 puts x = 0 at 400; view y from -10 to 10 at
    // height 600 puts y = 5 at 600 − 0.75 × 600 = 150.
    const float x = (point[0] - view.minX) / (view.maxX - view.minX) * width;
    const float y = height - (point[1] - view.minY) / (view.maxY - view.minY) * height;
    return {x, y};
}
