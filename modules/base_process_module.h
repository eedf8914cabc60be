#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

class bodyManager;
class collisionPackageManager;
class localGame;
class playerManager;
class renderManager;
class renderOffScreenObject;
class shaderProgram;
class textureObject;
class SXBaseFileRequest;
struct NVGcontext;

namespace panelkit {
class ScreenX;
}

// Serialises the GL entry-point loading of all modules.
extern std::mutex glewInitMutex;

// What every screen drawn in one of the program's GL views shares: the scene, its programs, an
// optional off-screen target, the vector-drawing context and the panel root.
class SXBaseProcessModule {
public:
    SXBaseProcessModule();
    virtual ~SXBaseProcessModule();
    SXBaseProcessModule(const SXBaseProcessModule&) = delete;
    SXBaseProcessModule& operator=(const SXBaseProcessModule&) = delete;

    // The render step at the start of every frame; a frame of width or height 0 or less is
    // skipped.
    virtual void render(int width, int height, bool offscreen);
    virtual void initUI() {}
    // Ignores a factor that is 0, negative or not finite.
    virtual void zoom(float factor);
    virtual void reserved() {}

    // Once, with the view's GL context current. Creates the drawing context only when
    // `nvgContext` is still null, so a caller may install one of its own first.
    void init();
    void initCore(float widthScale, float heightScale);
    void createShaderPrograms();
    void setViewSize(float width, float height);
    void resizeOffscreen(int width, int height);

    // Whether the screen would look different if drawn now: a message waiting to open or the
    // panels asking for a frame.
    virtual bool needsFrame() const;

    // Opens a message dialog on the next render step.
    void raiseMessage(const std::string& title, const std::string& text);
    // False when GL could not be loaded; every public call then returns at once and the module
    // makes no GL call.
    bool usable() const { return usable_; }

    bodyManager* bodies = nullptr;
    renderManager* renderer = nullptr;
    std::vector<textureObject*>* textures = nullptr;
    playerManager* players = nullptr;
    localGame* game = nullptr;
    shaderProgram* standardProgram = nullptr;
    shaderProgram* standardAmbientProgram = nullptr;
    shaderProgram* baseTextureProgram = nullptr;
    shaderProgram* baseAmbientTextureProgram = nullptr;
    shaderProgram* standardAddNormalProgram = nullptr;
    shaderProgram* visTextureProgram = nullptr;
    shaderProgram* particleTextureProgram = nullptr;
    shaderProgram* particleDistortProgram = nullptr;
    shaderProgram* advancedDistortProgram = nullptr;
    shaderProgram* blendTextureProgram = nullptr;
    shaderProgram* swizzleTextureProgram = nullptr;
    shaderProgram* luminanceTextureProgram = nullptr;
    shaderProgram* pixelArtTextureProgram = nullptr;
    shaderProgram* brightnessTextureProgram = nullptr;
    shaderProgram* heathazeTextureProgram = nullptr;
    shaderProgram* outlineTextureProgram = nullptr;
    collisionPackageManager* collisionPackages = nullptr;
    renderOffScreenObject* offscreenTarget = nullptr;
    panelkit::ScreenX* screen = nullptr;
    NVGcontext* nvgContext = nullptr;
    std::mutex renderMutex;
    std::mutex editMutex;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    std::array<float, 2> viewCentre = {0.0f, 0.0f};
    int offscreenWidth = 0;
    int offscreenHeight = 0;
    bool initialised = false;
    std::array<float, 4> clearColour = {0.0f, 0.0f, 0.0f, 0.0f};
    int messageCountdown = -1;
    std::string messageTitle;
    std::string messageText;
    float aspectRatio = -1.0f;
    std::array<int, 4> screenViewport = {0, 0, 0, 0};
    SXBaseFileRequest* fileRequest = nullptr;

protected:
    // Creates `screen` and initialises it with `nvgContext` at scale 1. When the theme cannot
    // load its fonts (a null drawing context) the screen is deleted, `screen` stays null and the
    // result is false: the module then runs without panels. For the derived modules' initUI.
    bool createScreen();

    // Sends the request when a request object is attached.
    void sendRequest(int code);
    void beginWait();
    void endWait();

    bool usable_ = true;
};

// A module lives until the program exits and its destructor frees none of its scene, so no
// module is ever deleted: each one made here stays listed, and reachable, to the end.
void keepModule(SXBaseProcessModule* module);

template <typename Module>
Module* makeModule() {
    Module* module = new Module();
    keepModule(module);
    return module;
}
