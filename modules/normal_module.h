#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <opencv2/core/mat.hpp>
#include <string>
#include <vector>

#include "modules/base_process_module.h"
#include "normalmap/file_stamp.h"
#include "render/game_process.h"

class renderBasicTextureEntity;
class renderGeneralTrianglesEntity;
class WinVideoRecordHelper;

namespace TarviqueModule {
class TarviqueManager;
}

namespace panelkit {
class Button;
class CheckBox;
class ColorWheel;
class ComboBox;
class ImagePanel;
class ListBox;
class Slider;
class TextBox;
class Widget;
class Window;
}  // namespace panelkit

enum ViewMode {
    ViewEditNormalMap = 0,
    ViewNormalMap = 1,
    ViewAmbientMap = 2,
    ViewAnimationPreview = 3,
};

enum PaintMode {
    PaintGeneral = 1,
    PaintHeight = 2,
    PaintTexture = 3,
    PaintBlur = 4,
    PaintSpecular = 5,
};

// The brush indicator: two circle sprites in the game's "ui" group.
class weightFalloffCircleNode : public directibleGameProcessInterface {
public:
    explicit weightFalloffCircleNode(const std::string& name);
    // Marks both circles dead.
    ~weightFalloffCircleNode() override;
    void update() override {}

    renderBasicTextureEntity* innerCircle = nullptr;
    renderBasicTextureEntity* outerCircle = nullptr;
};

// When a load whose file was missing may look for it again.
struct pendingLoadRetry {
    std::string path;
    double time = 0.0;
    // Another path is tried at once; the same one once its time has come.
    bool due(const std::string& wanted, double now) const { return wanted != path || now >= time; }
};

// Where a view icon was drawn last frame.
struct iconSlot {
    int image = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// The editor's screen: the open project's sprite lit in four view modes, the panels, the brush
// strokes, the animation preview and the recording.
class SXNormalModule : public SXBaseProcessModule {
public:
    SXNormalModule();
    ~SXNormalModule() override;

    void initUI() override;
    // Does nothing while a recording runs.
    void zoom(float factor) override;
    // True while something on the screen moves or waits for a frame to happen: loads,
    // a recording, an export's progress, the view-mode banner, a playing preview.
    bool needsFrame() const override;
    virtual void update(int width, int height);

    // Panels.
    void buildPanels();
    void buildPaintModeCombo(panelkit::Window* window);
    void buildAnimationModeCombo(panelkit::Window* window);
    // Sets the reference "Active" box from the engine's useRefNormal (after a project load).
    void refreshReferenceSwitch();

    // Frame, view modes, overlays.
    void loadProjectTextures();
    // Makes the slot's texture from the image the engine has just written to (or read from) the
    // file, without decoding it, and stamps it from the file; false when there is none or the
    // file has changed since.
    bool textureFromKeptImage(int slot, const std::string& path, textureObject*& texture);
    void rebuildEntities();
    void setViewMode(int mode);
    void setPaintMode(int index);
    void setAnimationMode(int index);
    void clampWindowToView(panelkit::Window* window, int width, int height);
    void drawViewIcons(int width, int height);
    // "Encoding Video: NN%" while the video output works, over everything else.
    void drawEncodingProgress(int width, int height);
    // The slot (0 to 3) of the icon whose drawn square holds the point, or -1.
    int hitTestViewIcons(const std::array<float, 2>& point, int width, int height);
    // The slot whose drawn square (100 pixels for the current view's icon, 70 for the others)
    // holds the view pixel, or -1.
    int iconSlotAtPixel(float x, float y) const;
    // Whether the icon of the slot stands for the current view mode.
    bool iconSlotCurrent(int slot) const;
    // Shows the sprite entities of the current view and paint mode, hides the others.
    void showSceneEntities();
    // The light branch of a stroke point: the lit sprite's light follows the pointer.
    void moveLight(const std::array<float, 2>& point);
    void drawImage(int image, float x, float y, float size, float alpha);
    // World point to view pixels (y down) under the renderer's view rectangle.
    std::array<float, 2> worldToView(const std::array<float, 2>& point, int width,
                                     int height) const;

    // Brush indicator, stroke points and preview.
    void createBrushNode();
    void updateBrushNode(const std::array<float, 2>& point);
    weightFalloffCircleNode* brushNode() const;
    // Sizes the circles to the sprite pixels a stroke paints (inner r, outer r + f) and shows
    // them only where a stroke could start: paint modes 2 to 5 of view 0, a lit sprite, the
    // pointer over no panel.
    void sizeBrushCircles();
    // World units of one pixel of the lit sprite's texture; false without a lit sprite.
    bool spritePixelSize(float& worldX, float& worldY) const;
    bool pointerOverPanel() const;
    // Takes editMutex itself, so the caller must not hold it; does nothing while recording.
    void addStrokePoint(const std::array<float, 2>& point);
    void drawStrokePreview(int width, int height);
    float brushInnerRadius() const;
    float brushFalloffRadius() const;
    // The sprite pixels a stroke paints for those radii (r and f): the whole part of 20 pixels a
    // world unit. The circles and the preview show the same counts.
    int brushInnerPixels() const;
    int brushFalloffPixels() const;
    float brushStrength() const;
    float brushValue() const;

    // Commands that change the maps.
    void generateNormalMap();
    void generateAmbientOcclusion();
    void toggleTransparentNormals(bool checked);
    void setReferenceActive(bool active);
    void applyStroke(const std::array<float, 2>& point);
    void loadPatternTexture();
    // The brush applications of the recorded stroke points (applyStroke's map work).
    void applyStrokeDabs();
    // A world point in pixels of the lit sprite's texture (x from the left, y from the top).
    bool strokePointToSprite(const std::array<float, 2>& point, float& px, float& py) const;
    // Raises "Save Failed" and keeps the unsaved state marked.
    void raiseSaveFailed();

    // Animation preview and recording.
    // A file the user chose: loaded on the next frame, even when it failed before.
    void openAnimation(const std::string& path);
    void loadAnimation();
    // The Clips list's callback; runs with the list's lock held.
    void selectClip();
    void syncClipRange();
    void animationStep();
    // Preview steps for the time since the last preview frame; moves that frame's time on.
    int previewSteps(double now);
    // Stores the request; the next update starts the recording with the context current.
    void startRecording(const std::string& path, int width, int height);
    void runPendingRecording();
    void recordFrame(int width, int height);
    // Raises "Export Failed" once the worker has finished an export that failed.
    void checkExportResult();
    // Gives the animation entity the current textures; hides it when one is missing.
    void refreshAnimationTextures();
    // Copies the Tarvique's current pose into the animation entity.
    void updateAnimationMesh();

    // Values of the controls as the commands read them; without panels, their defaults.
    float numberValue(panelkit::TextBox* box, const char* fallback) const;
    int integerValue(panelkit::TextBox* box, const char* fallback) const;
    float sliderValue(panelkit::Slider* slider, float fallback) const;
    bool checkValue(panelkit::CheckBox* box, bool fallback) const;
    // The windows of the paint modes, indexed by paintMode - 1.
    std::array<panelkit::Window*, 5> paintWindows() const;
    std::array<panelkit::Window*, 8> allWindows() const;

    int viewMode = -1;
    int paintMode = -1;
    int animationMode = 0;

    renderBasicTextureEntity* normalEntity = nullptr;
    renderBasicTextureEntity* litSpriteEntity = nullptr;
    renderBasicTextureEntity* ambientEntity = nullptr;
    renderBasicTextureEntity* plainSpriteEntity = nullptr;
    renderBasicTextureEntity* specularOverlayEntity = nullptr;
    renderBasicTextureEntity* lightBulbEntity = nullptr;
    textureObject* normalTexture = nullptr;
    textureObject* spriteTexture = nullptr;
    textureObject* ambientTexture = nullptr;
    textureObject* specularTexture = nullptr;
    textureObject* lightBulbTexture = nullptr;
    // Stamps of the files the four map textures were made from.
    std::array<fileStamp, 4> textureStamps;
    // Upright pixels on their way to a texture, kept between uploads.
    std::vector<unsigned char> uploadScratch;
    float spriteAspect = 0.0f;
    std::array<float, 3> lightPosition = {0.0f, 0.0f, 5.0f};
    bool texturesDirty = false;
    std::array<int, 4> viewIcons = {0, 0, 0, 0};
    std::vector<iconSlot> iconSlots;
    std::array<float, 2> lastPointer = {0.0f, 0.0f};
    int bannerCountdown = 0;
    int lastViewWidth = 0;
    int lastViewHeight = 0;
    bool panelsBuilt = false;
    WinVideoRecordHelper* videoOutput = nullptr;

    // Strokes.
    std::vector<std::array<float, 2>> strokePoints;
    bool dragActive = false;
    bool lightDragActive = false;
    bool iconClickActive = false;
    std::string patternPath;
    bool patternPending = false;
    cv::Mat patternImage;
    bool modified = false;
    // The height at the start of the stroke being applied.
    cv::Mat strokeBase;
    // Paint Texture's base, kept between strokes; each dab refreshes only its own window.
    cv::Mat patternScratch;

    // Animation and recording.
    std::string animationPath;
    bool animationPending = false;
    // The path whose load failed last; later requests for it are dropped until it is chosen again.
    std::string failedAnimationPath;
    std::shared_ptr<TarviqueModule::TarviqueManager> animationManager;
    renderGeneralTrianglesEntity* animationEntity = nullptr;
    bool recording = false;
    int recordFrameIndex = 0;
    int recordStartFrame = 0;
    int recordEndFrame = 0;
    bool recordRequestPending = false;
    std::string pendingRecordPath;
    int pendingRecordWidth = 0;
    int pendingRecordHeight = 0;
    // An export was started and its result is still to be read.
    bool exportWatching = false;
    // Seconds on a steady clock; replaced by tests.
    std::function<double()> frameClock;
    // When the last preview frame's steps were counted up to; negative: no preview frame yet.
    double previewClockTime = -1.0;
    // Loads whose file was missing wait before they look again.
    pendingLoadRetry animationRetry;
    pendingLoadRetry patternRetry;
    // The Tarvique's indices as the entity takes them.
    std::vector<std::uint32_t> animationIndices;

    // Windows.
    panelkit::Window* generalWindow = nullptr;
    panelkit::Window* paintHeightWindow = nullptr;
    panelkit::Window* paintTextureWindow = nullptr;
    panelkit::Window* blurWindow = nullptr;
    panelkit::Window* specularWindow = nullptr;
    panelkit::Window* ambientWindow = nullptr;
    panelkit::Window* animationWindow = nullptr;
    panelkit::Window* recordWindow = nullptr;
    std::vector<panelkit::ComboBox*> paintModeCombos;
    std::vector<panelkit::ComboBox*> animationModeCombos;

    // General window.
    panelkit::TextBox* bevelFactorBox = nullptr;
    panelkit::TextBox* bevelSmoothBox = nullptr;
    panelkit::TextBox* colourFactorBox = nullptr;
    panelkit::TextBox* colourSmoothBox = nullptr;
    panelkit::TextBox* lightXBox = nullptr;
    panelkit::TextBox* lightYBox = nullptr;
    panelkit::CheckBox* smartSurfaceCheck = nullptr;
    panelkit::CheckBox* transparentNormalsCheck = nullptr;
    panelkit::Button* loadRefNormalButton = nullptr;
    panelkit::CheckBox* refActiveCheck = nullptr;
    panelkit::TextBox* refFactorBox = nullptr;
    panelkit::Slider* generalLightZSlider = nullptr;
    panelkit::Button* generateButton = nullptr;

    // Paint Height window.
    panelkit::TextBox* heightDepthBox = nullptr;
    panelkit::Slider* heightAffectSlider = nullptr;
    panelkit::Slider* heightFalloffSlider = nullptr;
    panelkit::Slider* heightStrengthSlider = nullptr;

    // Paint Texture window.
    panelkit::TextBox* textureDepthBox = nullptr;
    panelkit::TextBox* textureScaleBox = nullptr;
    panelkit::Slider* textureAffectSlider = nullptr;
    panelkit::Slider* textureFalloffSlider = nullptr;
    panelkit::Slider* textureStrengthSlider = nullptr;
    panelkit::ImagePanel* patternPanel = nullptr;
    panelkit::Button* setTextureButton = nullptr;
    // The thumbnail's image in the drawing context, 0 when none.
    int patternThumbnail = 0;

    // Blur window.
    panelkit::TextBox* blurLevelBox = nullptr;
    panelkit::Slider* blurAffectSlider = nullptr;
    panelkit::Slider* blurFalloffSlider = nullptr;
    panelkit::Slider* blurStrengthSlider = nullptr;

    // Specular window.
    panelkit::TextBox* specularValueBox = nullptr;
    panelkit::Slider* specularAffectSlider = nullptr;
    panelkit::Slider* specularFalloffSlider = nullptr;

    // Ambient window.
    panelkit::TextBox* numRaysBox = nullptr;
    panelkit::TextBox* maxOcclusionBox = nullptr;
    panelkit::TextBox* ambientSmoothBox = nullptr;
    panelkit::Button* ambientGenerateButton = nullptr;

    // Animation window.
    panelkit::Slider* playbackSpeedSlider = nullptr;
    panelkit::ListBox* clipsList = nullptr;
    panelkit::Slider* emissiveSlider = nullptr;
    panelkit::Slider* specularPowerSlider = nullptr;
    panelkit::ColorWheel* specularColourWheel = nullptr;
    panelkit::CheckBox* ambientOcclusionCheck = nullptr;
    panelkit::CheckBox* lightingCheck = nullptr;
    panelkit::Slider* animationLightZSlider = nullptr;
    panelkit::Button* loadAnimationButton = nullptr;

    // Record window.
    panelkit::ComboBox* recordTypeCombo = nullptr;
    panelkit::TextBox* startFrameBox = nullptr;
    panelkit::TextBox* endFrameBox = nullptr;
    panelkit::Button* recordButton = nullptr;
};
