#include "modules/normal_module.h"

#include <sys/stat.h>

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

}  // namespace

weightFalloffCircleNode::weightFalloffCircleNode(const std::string& name)
    : directibleGameProcessInterface(name) {}

weightFalloffCircleNode::~weightFalloffCircleNode() {
    if (innerCircle) innerCircle->dead = true;
    if (outerCircle) outerCircle->dead = true;
}

bool fileStamp::operator==(const fileStamp& other) const {
    return path == other.path && exists == other.exists && size == other.size &&
           modifiedNanoseconds == other.modifiedNanoseconds && inode == other.inode;
}

fileStamp readFileStamp(const std::string& path) {
    fileStamp stamp;
    stamp.path = path;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return stamp;
    stamp.exists = true;
    stamp.size = info.st_size;
    stamp.modifiedNanoseconds =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    stamp.inode = info.st_ino;
    return stamp;
}

SXNormalModule::SXNormalModule() = default;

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
            std::free(pixels);
        }
    }
    iconSlots.clear();
    if (screen) screen->performLayout(nvgContext);
    createBrushNode();
}

void SXNormalModule::update(int width, int height) {
    if (!usable() || !initialised || width <= 0 || height <= 0) return;
    clearColour = {0.1f, 0.1f, 0.1f, 1.0f};
    if (recordRequestPending) runPendingRecording();
    if (recording) {
        if (lightBulbEntity) lightBulbEntity->visible = false;
        recordFrame(width, height);
    } else {
        if (viewMode == ViewEditNormalMap && litSpriteEntity)
            litSpriteEntity->lightPos[2] = 5.0f + 20.0f * sliderValue(generalLightZSlider, 0.5f);
        else if (viewMode == ViewAnimationPreview)
            lightPosition[2] = 5.0f + 20.0f * sliderValue(animationLightZSlider, 0.5f);

        if (lightBulbEntity) {
            const bool lightShown =
                (viewMode == ViewEditNormalMap || viewMode == ViewAnimationPreview) &&
                litSpriteEntity;
            lightBulbEntity->visible = lightShown;
            if (lightShown)
                lightBulbEntity->position = {litSpriteEntity->lightPos[0],
                                             -litSpriteEntity->lightPos[1]};
        }

        sizeBrushCircles();
        render(width, height, false);
        if (texturesDirty) {
            texturesDirty = false;
            rebuildEntities();
        }
        if (animationPending) loadAnimation();
        if (patternPending) loadPatternTexture();
        animationStep();
        drawStrokePreview(width, height);
        for (panelkit::Window* window : allWindows()) clampWindowToView(window, width, height);
        if (panelsBuilt) {
            if (recordButton) recordButton->setEnabled(videoOutput && videoOutput->doneFlag);
            drawViewIcons(width, height);
            if (screen) screen->drawWidgets(width, height);
            drawEncodingProgress(width, height);
        }
    }
    checkExportResult();
    lastViewWidth = width;
    lastViewHeight = height;
}

std::array<float, 2> SXNormalModule::worldToView(const std::array<float, 2>& point, int width,
                                                 int height) const {
    if (!renderer) return {-1.0e9f, -1.0e9f};
    const renderRect& view = renderer->viewRect;
    const float x = (point[0] - view.minX) / (view.maxX - view.minX) * width;
    const float y = height - (point[1] - view.minY) / (view.maxY - view.minY) * height;
    return {x, y};
}
