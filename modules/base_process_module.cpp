/*
 * Sets up and drives one GL scene module. init loads GL entry points under the shared mutex.
 * initCore then builds bodies, renderer, texture list, shader programs and players, and init adds
 * a localGame with one default state, the drawing context and the UI. Each render runs one
 * simulation step and draws it, either straight to the default framebuffer or off-screen through
 * ping-pong post passes and a final blit. A raised message opens as a dialog during the next
 * render, and most members return at once when usable_ is false.
 */
#include "modules/base_process_module.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <exception>

#include "modules/file_request.h"
#include "platform/vg/nanovg_layer.h"
#include "render/basic_game.h"
#include "render/body_manager.h"
#include "render/player_manager.h"
#include "render/render_manager.h"
#include "render/render_offscreen_object.h"
#include "render/shader_program.h"
#include "render/state_machine.h"
#include "toolkit/message_dialog.h"
#include "toolkit/screen.h"

std::mutex glewInitMutex;

// Both statics exist from the first call. Each call appends under the lock, so a module passed
// twice is listed twice.
void keepModule(SXBaseProcessModule* module) {
    static std::mutex listMutex;
    // Never destroyed, so that the list outlives every exit handler.
    static auto* kept = new std::vector<SXBaseProcessModule*>();
    std::lock_guard<std::mutex> lock(listMutex);
    kept->push_back(module);
}

namespace {

// Pairs a display name and the two shader ids with the member that receives the program, so one
// loop can fill every member through the member pointer.
struct programEntry {
    const char* name;
    int vertexId;
    int fragmentId;
    shaderProgram* SXBaseProcessModule::*member;
};

// Table order is load order. Base Texture and Base Ambient Texture share ids 139 and 135, yet each
// gets its own load call and its own member.
const programEntry kPrograms[] = {
    {"Standard Program", 155, 152, &SXBaseProcessModule::standardProgram},
    {"Standard Ambient Program", 155, 160, &SXBaseProcessModule::standardAmbientProgram},
    {"Base Texture Program", 139, 135, &SXBaseProcessModule::baseTextureProgram},
    {"Base Ambient Texture Program", 139, 135, &SXBaseProcessModule::baseAmbientTextureProgram},
    {"Standard Add Normal Program", 155, 151, &SXBaseProcessModule::standardAddNormalProgram},
    {"Vis Texture Program", 143, 133, &SXBaseProcessModule::visTextureProgram},
    {"Particle Texture Program", 139, 138, &SXBaseProcessModule::particleTextureProgram},
    {"Particle Distort Program", 139, 130, &SXBaseProcessModule::particleDistortProgram},
    {"Advanced Distort Program", 139, 129, &SXBaseProcessModule::advancedDistortProgram},
    {"Blend Texture Program", 139, 128, &SXBaseProcessModule::blendTextureProgram},
    {"Swizzle Texture Program", 139, 136, &SXBaseProcessModule::swizzleTextureProgram},
    {"Luminance Texture Program", 139, 134, &SXBaseProcessModule::luminanceTextureProgram},
    {"PixelArt Texture Program", 139, 156, &SXBaseProcessModule::pixelArtTextureProgram},
    {"Brightness Texture Program", 139, 157, &SXBaseProcessModule::brightnessTextureProgram},
    {"Heathaze Texture Program", 139, 158, &SXBaseProcessModule::heathazeTextureProgram},
    {"Outline Texture Program", 139, 159, &SXBaseProcessModule::outlineTextureProgram},
};

void clearFramebuffer(const std::array<float, 4>& colour) {
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

SXBaseProcessModule::SXBaseProcessModule() = default;

SXBaseProcessModule::~SXBaseProcessModule() = default;

void SXBaseProcessModule::init() {
    if (initialised || !usable_) return;
    {
        std::lock_guard<std::mutex> lock(glewInitMutex);
        // Lets GLEW look up entry points even when the driver's extension list omits them, as
        // core-profile contexts need.
        glewExperimental = GL_TRUE;
        const GLenum status = glewInit();
        // A failed glewInit is fatal only when glCreateProgram is still null; otherwise the error
        // is printed and set-up goes on.
        if (status != GLEW_OK) {
            std::fprintf(stderr, "Error: %s\n",
                         reinterpret_cast<const char*>(glewGetErrorString(status)));
            // Without entry points every later GL call would jump through a null pointer.
            if (!glCreateProgram) {
                usable_ = false;
                return;
            }
        }
        // Discards any GL error flag left by loading, so later error checks see only their own
        // errors.
        glGetError();
    }

    // Scale 2 makes the body bounds -512 to 512 on both axes and the minimum view 1.024 units on
    // each side.
    initCore(2.0f, 2.0f);
    collisionPackages = new collisionPackageManager(bodies);

    localGame* scene = new localGame(renderer, bodies, textures, collisionPackages);
    auto* state = new localGameDefaultState();
    state->tapEnabled = true;
    state->game = scene;
    scene->addState(state);
    // The slots are positional, 14 in all. A null slot has no program, and loaded programs such as
    // swizzle or outline sit in no slot.
    scene->programSlots = {standardProgram,
                           baseTextureProgram,
                           standardAddNormalProgram,
                           particleTextureProgram,
                           visTextureProgram,
                           particleDistortProgram,
                           advancedDistortProgram,
                           nullptr,
                           nullptr,
                           blendTextureProgram,
                           nullptr,
                           nullptr,
                           baseAmbientTextureProgram,
                           nullptr};
    game = scene;

    initialised = true;
    clearColour = {0.0f, 0.0f, 0.0f, 0.0f};
    if (!nvgContext) nvgContext = nvgCreateGL3(NVG_ANTIALIAS);
    // initUI runs last, so derived modules find nvgContext ready for createScreen.
    initUI();
}

void SXBaseProcessModule::initCore(float widthScale, float heightScale) {
    if (!usable_) return;
    std::printf("GLKView::initCore() - Creating bodyManager.\n");
    bodies = new bodyManager(-256.0f * widthScale, -256.0f * heightScale, 256.0f * widthScale,
                             256.0f * heightScale, 0.0f, -980.0f, 5000.0f);
    bodies->subSteps = 8;

    std::printf("GLKView::initCore() - Creating renderManager.\n");
    // The same four numbers serve as viewport (x, y, width, height) and as view and world
    // rectangles (left, bottom, right, top).
    const renderRect initial{-512.0f, -512.0f, 1024.0f, 1024.0f};
    renderer = new renderManager(initial, initial, initial);
    renderer->minViewWidth = 0.001f * 512.0f * widthScale;
    renderer->minViewHeight = 0.001f * 512.0f * heightScale;
    renderer->depthValues = {0.0f, -20.0f, 500.0f, 500.0f, 500.0f, 40.0f};
    renderer->viewRect = renderer->worldRect;

    std::printf("GLKView::initCore() - Creating textureManager.\n");
    textures = new std::vector<textureObject*>();

    std::printf("GLKView::initCore() - Creating shaders.\n");
    createShaderPrograms();

    std::printf("GLKView::initCore() - Ready for render and simulation.\n");
    players = new playerManager();

    // setViewSize centres on viewCentre. The first call stores the 30x30 size; the second rebuilds
    // the rectangle around the middle of the body box once viewCentre has moved there.
    setViewSize(30.0f, 30.0f);
    const renderRect& box = bodies->bodyBox;
    viewCentre = {(box.minX + box.maxX) * 0.5f, (box.minY + box.maxY) * 0.5f};
    setViewSize(viewWidth, viewHeight);
}

void SXBaseProcessModule::createShaderPrograms() {
    if (!usable_ || !renderer) return;
    // A failed load stores null into the member; only a loaded program gets its tag.
    for (const programEntry& entry : kPrograms) {
        shaderProgram* program =
            renderer->loadShaderProgramFromFiles(entry.vertexId, entry.fragmentId);
        if (program) program->tagName = entry.name;
        this->*entry.member = program;
    }
    for (shaderProgram* program : renderer->shaders->programs) program->buildIfNeeded();
}

void SXBaseProcessModule::setViewSize(float width, float height) {
    if (!usable_ || !renderer) return;
    viewWidth = width;
    viewHeight = height;
    // The requested sizes are stored before clamping, so zoom keeps scaling the unclamped values.
    // If either side is below its minimum, both take the minimums: 0.5 by 20 with minimums 1.024
    // becomes 1.024 by 1.024.
    if (width < renderer->minViewWidth || height < renderer->minViewHeight) {
        width = renderer->minViewWidth;
        height = renderer->minViewHeight;
    }
    renderer->viewRect = {viewCentre[0] - width / 2, viewCentre[1] - height / 2,
                          viewCentre[0] + width / 2, viewCentre[1] + height / 2};
    renderer->clampViewToWorld();
}

void SXBaseProcessModule::zoom(float factor) {
    if (!usable_ || !std::isfinite(factor) || factor <= 0.0f) return;
    // A factor of 2 gives k = 0.5 and turns a 30x30 view into 15x15; the reciprocal is taken in
    // double and then narrowed.
    const float k = static_cast<float>(1.0 / static_cast<double>(factor));
    setViewSize(viewWidth * k, viewHeight * k);
}

void SXBaseProcessModule::render(int width, int height, bool offscreen) {
    if (!usable_ || !renderer || width <= 0 || height <= 0) return;
    std::lock_guard<std::mutex> lock(renderMutex);
    const renderRect frame{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    renderer->viewport = frame;
    // A non-positive aspectRatio, such as the default -1, falls back to the frame's own. At
    // 1920x1080 a view 30 high becomes 53.33 wide, so height is what each frame keeps.
    const float ratio =
        aspectRatio > 0.0f ? aspectRatio : static_cast<float>(width) / static_cast<float>(height);
    setViewSize(viewHeight * ratio, viewHeight);

    renderOffScreenObject* target = offscreen ? offscreenTarget : nullptr;
    if (!target) {
        clearFramebuffer(clearColour);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        renderer->viewport = frame;
        renderer->viewportShake = {0.0f, 0.0f};
        // Physics updates first, then game logic, then drawing; dead entities are purged and
        // bodies cleaned up only after drawing.
        bodies->update();
        game->update();
        renderer->drawFrame(bodies, 0);
        renderer->purgeDeadEntities();
        bodies->cleanupBodies();
    } else {
        // Each frame restarts the ping-pong at the first buffer, so the scene always lands in
        // framebuffer and colorTexture.
        target->currentFramebuffer = target->framebuffer;
        target->currentTexture = target->colorTexture;
        glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
        clearFramebuffer(clearColour);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        renderer->viewport = {0.0f, 0.0f, static_cast<float>(offscreenWidth),
                              static_cast<float>(offscreenHeight)};
        renderer->viewportShake = {0.0f, 0.0f};
        bodies->update();
        game->update();
        renderer->drawFrame(bodies, target->framebuffer);
        renderer->purgeDeadEntities();
        bodies->cleanupBodies();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        clearFramebuffer({0.0f, 0.0f, 0.0f, 0.0f});
        // Each pass reads the texture written last and writes to the other buffer. With two passes
        // the image goes from first to second and back, leaving currentTexture at colorTexture.
        for (const auto& pass : target->passes) {
            pass->sourceTexture = target->currentTexture;
            const bool onFirst = target->currentFramebuffer == target->framebuffer;
            target->currentFramebuffer = onFirst ? target->secondFramebuffer : target->framebuffer;
            target->currentTexture = onFirst ? target->secondColorTexture : target->colorTexture;
            pass->targetFramebuffer = target->currentFramebuffer;
            glBindFramebuffer(GL_FRAMEBUFFER, target->currentFramebuffer);
            clearFramebuffer({0.0f, 0.0f, 0.0f, 0.0f});
            pass->drawTexturedQuad(static_cast<float>(target->width),
                                   static_cast<float>(target->height));
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        const screenRect placed = target->drawToScreen(
            static_cast<float>(width), static_cast<float>(height), baseTextureProgram);
        screenViewport = {static_cast<int>(placed.left), static_cast<int>(placed.bottom),
                          static_cast<int>(placed.width), static_cast<int>(placed.height)};
    }

    // messageCountdown is -1 when idle. raiseMessage sets it to 1, and the next render counts it
    // to 0 and opens the dialog once; with no screen the message is dropped. At 0, needsFrame
    // stops asking for frames.
    if (messageCountdown > 0) {
        messageCountdown -= 1;
        if (messageCountdown == 0 && screen)
            new panelkit::MessageDialog(screen, panelkit::MessageDialog::Type::Warning,
                                        messageTitle, messageText, "OK");
    }
}

// The new target is built before the old one is deleted and takes over its pass list, so post
// passes survive a resize.
void SXBaseProcessModule::resizeOffscreen(int width, int height) {
    if (!usable_) return;
    offscreenWidth = width;
    offscreenHeight = height;
    auto* target = new renderOffScreenObject(width, height);
    target->createTargets();
    if (offscreenTarget) {
        target->passes = offscreenTarget->passes;
        delete offscreenTarget;
    }
    offscreenTarget = target;
}

bool SXBaseProcessModule::needsFrame() const {
    if (!usable_) return false;
    return messageCountdown > 0 || (screen && screen->needsFrame());
}

void SXBaseProcessModule::raiseMessage(const std::string& title, const std::string& text) {
    if (!usable_) return;
    messageTitle = title;
    messageText = text;
    messageCountdown = 1;
}

bool SXBaseProcessModule::createScreen() {
    auto* created = new panelkit::ScreenX();
    try {
        created->initialize(nvgContext, 1.0f);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        delete created;
        screen = nullptr;
        return false;
    }
    screen = created;
    return true;
}

void SXBaseProcessModule::sendRequest(int code) {
    // The code is stored on the request object, and only then is the request performed.
    if (!usable_ || !fileRequest) return;
    fileRequest->requestCode = code;
    fileRequest->performRequest();
}

void SXBaseProcessModule::beginWait() {
    if (usable_ && fileRequest) fileRequest->beginWait();
}

void SXBaseProcessModule::endWait() {
    if (usable_ && fileRequest) fileRequest->endWait();
}
