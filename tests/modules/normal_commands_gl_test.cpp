/*
 * Drives the normal-map module's commands inside a real GL context and checks each one against
 * direct calls into the shared nmapManagerInstance engine. The commands covered are generation,
 * ambient occlusion, transparent normals, brush settings, strokes, light drags, pattern loading,
 * failed saves, locking and recording. The CommandsTest fixture gives every test a fresh fixture
 * project and module, set to the edit-normal-map view and updated once so the lit sprite exists.
 * Strokes are replayed as the view would send them: sprite pixels become world points, then press,
 * drag and release run under the same locks the view holds. Because the engine is shared, undo
 * counts are always compared with their value just before each command.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "modules/normal_module.h"
#include "modules/support/fixture_project.h"
#include "modules/support/frame_capture.h"
#include "normalmap/ambient_occlusion.h"
#include "normalmap/brush_strokes.h"
#include "normalmap/height_generation.h"
#include "normalmap/image_io.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/shared_random.h"
#include "platform/debug_output.h"
#include "render/render_manager.h"
#include "render/render_texture_entity.h"
#include "render/texture_object.h"
#include "support/gl_test_context.h"
#include "support/temp_folder.h"
#include "toolkit/check_box.h"
#include "toolkit/image_panel.h"
#include "toolkit/slider.h"
#include "toolkit/text_box.h"

using NMapTools::nmapManagerInstance;

namespace {

// Size of the shared GL context, also passed to every module->update call.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Function-local static, so the context is created on first use and shared by every test in the
// binary; ok() and error() report whether creation worked.
GlTestContext& glContext() {
    static GlTestContext context(kWidth, kHeight);
    return context;
}

// Exact equality: size and type must match, two empty mats of the same size and type count as
// equal, and otherwise the largest absolute element difference must be zero. A single channel off
// by 1 gives NORM_INF 1 and so false.
bool sameMat(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type()) return false;
    return a.empty() || cv::norm(a, b, cv::NORM_INF) == 0.0;
}

// The sprite's pixel (x from the left, y from the top) as a world point on the lit sprite.
std::array<float, 2> worldOf(const SXNormalModule& module, float px, float py) {
    // Scales the pixel into the quad and shifts it so the sprite's centre lands on its position.
    // With a 64-pixel-wide texture, a 64-unit quad and position.x 0, px 32 maps to x 0.
    const renderBasicTextureEntity& sprite = *module.litSpriteEntity;
    const float w = static_cast<float>(sprite.texture->width);
    const float h = static_cast<float>(sprite.texture->height);
    // y is flipped with h - py because pixel rows count from the top while world y grows upward.
    return {px / w * sprite.quadWidth - sprite.quadWidth / 2 + sprite.position.x,
            (h - py) / h * sprite.quadHeight - sprite.quadHeight / 2 + sprite.position.y};
}

class CommandsTest : public testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body runs, so no test touches a context that
        // failed to open.
        ASSERT_TRUE(glContext().ok()) << glContext().error();
        glContext().makeCurrent();
        project = std::make_unique<FixtureProject>();
        ASSERT_TRUE(project->ok());
        module = makeModule<SXNormalModule>();
        // Stdout is captured and dropped so the module's init output stays out of the test log.
        testing::internal::CaptureStdout();
        module->init();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(module->usable());
        ASSERT_TRUE(module->panelsBuilt);
        // Marking textures dirty and choosing the edit view before the first update makes that
        // update upload every texture and create the lit sprite, which the tests and worldOf read.
        module->texturesDirty = true;
        module->setViewMode(ViewEditNormalMap);
        module->update(kWidth, kHeight);
        ASSERT_NE(module->litSpriteEntity, nullptr);
    }
    void TearDown() override {
        module = nullptr;
        project.reset();
    }
    // What the view does for a press, the drag motions and the release of a stroke.
    void stroke(const std::vector<std::array<float, 2>>& pixels) {
        // Mirrors the view's event order. The press clears the points, moves the brush node and
        // records the first point under editMutex. The drag motions go through addStrokePoint,
        // which locks for itself. The release applies the stroke at the last point under the lock
        // again. pixels must not be empty, since front() and back() are read.
        std::vector<std::array<float, 2>> points;
        for (const auto& p : pixels) points.push_back(worldOf(*module, p[0], p[1]));
        {
            std::lock_guard<std::mutex> lock(module->editMutex);
            module->strokePoints.clear();
            module->updateBrushNode(points.front());
            module->strokePoints.push_back(points.front());
        }
        // lightDragActive must be false, or addStrokePoint moves the light instead of recording
        // paint points, as AltDragMovesTheLight shows.
        module->dragActive = true;
        module->lightDragActive = false;
        for (size_t i = 1; i < points.size(); ++i) module->addStrokePoint(points[i]);
        module->dragActive = false;
        // This guard lives to the end of the function, so applyStroke runs with the lock held, as
        // the view calls it.
        std::lock_guard<std::mutex> lock(module->editMutex);
        module->applyStroke(points.back());
    }
    size_t undoCount() const { return nmapManagerInstance.undoList.size(); }

    std::unique_ptr<FixtureProject> project;
    SXNormalModule* module = nullptr;
};

}  // namespace

TEST_F(CommandsTest, GenerateMatchesTheEngineForEachParameterSet) {
    // Each case pairs the text typed into the smoothing boxes with the blur count the engine is
    // expected to use.
    struct Case {
        const char* name;
        bool smart;
        bool transparent;
        const char* bevelSmooth;
        const char* colourSmooth;
        int bevelBlurs;
        int colourBlurs;
    };
    // The clamped rows show the range: "5000" and "99999999999" both become 1000 blurs, while "-3"
    // and "-40" become 0.
    const Case cases[] = {
        {"defaults", false, true, "35", "15", 35, 15},
        {"smart surface", true, true, "35", "15", 35, 15},
        {"opaque normals", false, false, "2", "3", 2, 3},
        {"smooth clamped high", false, true, "5000", "99999999999", 1000, 1000},
        {"smooth clamped low", true, true, "-3", "-40", 0, 0},
    };
    NMapTools::nmapManager& engine = nmapManagerInstance;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        module->smartSurfaceCheck->setChecked(c.smart);
        module->transparentNormalsCheck->setChecked(c.transparent);
        module->bevelSmoothBox->setValue(c.bevelSmooth);
        module->colourSmoothBox->setValue(c.colourSmooth);
        module->lightXBox->setValue("45");
        module->lightYBox->setValue("20");
        // Filling the first layer with 0.25 lets the test see that generation resets it to zero.
        engine.depthLayers[0].setTo(0.25f);
        // A redo entry is pushed so the test can check that generation clears the redo list.
        engine.redoList.push_back(engine.undoList.empty() ? NMapTools::nmapSnapshot()
                                                          : engine.undoList.front());
        module->modified = false;
        module->texturesDirty = false;
        const size_t before = undoCount();

        module->generateNormalMap();

        // Rebuilds the expected depth directly: a bevel from the texture's alpha at strength 50,
        // blurred bevelBlurs times, plus a surface term. In smart mode the surface comes from
        // shading, with the 45 and 20 typed into the light boxes converted from degrees to
        // radians; otherwise it comes from luminance.
        const cv::Mat bevel = NMapTools::blurRepeated(
            NMapTools::bevelFromAlpha(engine.textureMap, 50.0f), c.bevelBlurs);
        const cv::Mat surface =
            c.smart ? NMapTools::shapeFromShading(engine.textureMap, 45.0f * 0.017453292f,
                                                  20.0f * 0.017453292f, 50.0f, c.colourBlurs)
                    : NMapTools::heightFromLuminance(engine.textureMap, 50.0f, c.colourBlurs);
        EXPECT_TRUE(sameMat(engine.depthMap, cv::Mat(bevel + surface)));
        EXPECT_TRUE(
            sameMat(engine.depthLayers[0], cv::Mat::zeros(engine.depthMap.size(), CV_32FC1)));
        EXPECT_EQ(engine.alphaMaskDepth, !c.transparent);
        EXPECT_FLOAT_EQ(engine.refNormalStrength, 15.0f);
        // The undo list is capped at 10 entries, so once it is full the count stays at 10 rather
        // than growing.
        EXPECT_EQ(undoCount(), std::min<size_t>(before + 1, 10));
        EXPECT_TRUE(engine.redoList.empty());
        EXPECT_TRUE(module->modified);
        EXPECT_TRUE(module->texturesDirty);

        // "normal.png" holds the engine's normal image.
        cv::Mat normals;
        // The written "normal.png" must hold the engine's normal image after the same premultiply
        // the loader applies.
        engine.computeNormalImage(normals);
        int w = 0, h = 0;
        unsigned char* rgba = loadWinImage(project->file("normal.png"), w, h);
        ASSERT_NE(rgba, nullptr);
        cv::Mat written;
        NMapTools::rgbaToMat(rgba, w, h, written, true);
        // The loader premultiplies by alpha, truncating.
        for (auto it = normals.begin<cv::Vec4b>(); it != normals.end<cv::Vec4b>(); ++it)
            for (int k = 0; k < 3; ++k) (*it)[k] = static_cast<uchar>((*it)[k] * (*it)[3] / 255);
        EXPECT_TRUE(sameMat(written, normals));
    }
}

TEST_F(CommandsTest, GenerateKeepsTheSpriteWhenTextureChangedSize) {
    NMapTools::nmapManager& engine = nmapManagerInstance;
    const cv::Mat sprite = engine.textureMap.clone();
    // A 32 by 16 replacement "texture.png" is written before generating; the engine must keep its
    // loaded sprite, and the maps must keep the sprite's size.
    std::vector<unsigned char> small(32 * 16 * 4, 255);
    ASSERT_TRUE(writeRgbaPng(project->file("texture.png"), 32, 16, small.data()));
    testing::internal::CaptureStdout();
    module->generateNormalMap();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(sameMat(engine.textureMap, sprite));
    EXPECT_EQ(engine.depthMap.size(), sprite.size());
    EXPECT_EQ(engine.depthLayers[0].size(), sprite.size());
}

TEST_F(CommandsTest, AmbientOcclusionMatchesTheEngineAndClampsItsCounts) {
    struct Case {
        const char* rays;
        const char* maximum;
        const char* smooth;
        int expectedRays;
        float expectedMaximum;
        int expectedBlurs;
    };
    // Rays and smoothing are clamped: 99999 smoothing becomes 1000, while -7 rays and -1 smoothing
    // become 0. The maximum passes through unchanged.
    const Case cases[] = {
        {"5", "1.0", "5", 5, 1.0f, 5},
        {"3", "0.5", "99999", 3, 0.5f, 1000},
        {"-7", "2", "-1", 0, 2.0f, 0},
    };
    NMapTools::nmapManager& engine = nmapManagerInstance;
    // Direct runs write into their own temporary folder, so they leave the project's files alone.
    TempFolder direct;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rays);
        module->numRaysBox->setValue(c.rays);
        module->maxOcclusionBox->setValue(c.maximum);
        module->ambientSmoothBox->setValue(c.smooth);
        module->modified = false;
        const size_t before = undoCount();
        // Seeding the shared random state before both the command and the direct run makes them
        // draw the same sequence. Comparing the state afterwards shows both consumed the same
        // number of draws.
        sharedRandomState = 4242;
        module->generateAmbientOcclusion();
        const cv::Mat fromCommand = engine.ambientMap.clone();
        const std::uint32_t stateAfter = sharedRandomState;
        EXPECT_EQ(undoCount(), before + 1);
        // Ambient occlusion pushes an undo step but leaves the modified flag untouched.
        EXPECT_FALSE(module->modified);
        EXPECT_TRUE(module->texturesDirty);

        sharedRandomState = 4242;
        ASSERT_TRUE(engine.generateAmbientPng(direct.path(), c.expectedRays, c.expectedMaximum,
                                              c.expectedBlurs));
        EXPECT_TRUE(sameMat(fromCommand, engine.ambientMap));
        EXPECT_EQ(stateAfter, sharedRandomState);
    }
}

TEST_F(CommandsTest, TransparentNormalsRewritesAtOnceWithoutUndo) {
    const std::string normal = project->file("normal.png");
    const fileStamp first = readFileStamp(normal);
    const size_t before = undoCount();
    module->modified = false;
    // The flag is inverted: passing false turns alphaMaskDepth on, and passing true turns it off.
    // The file is rewritten at once, with no undo step and no modified flag.
    module->toggleTransparentNormals(false);
    EXPECT_TRUE(nmapManagerInstance.alphaMaskDepth);
    EXPECT_FALSE(readFileStamp(normal) == first);
    EXPECT_EQ(undoCount(), before);
    EXPECT_FALSE(module->modified);
    EXPECT_TRUE(module->texturesDirty);
    module->toggleTransparentNormals(true);
    EXPECT_FALSE(nmapManagerInstance.alphaMaskDepth);

    module->setReferenceActive(true);
    EXPECT_TRUE(nmapManagerInstance.useRefNormal);
    module->setReferenceActive(false);
    EXPECT_FALSE(nmapManagerInstance.useRefNormal);
}

TEST_F(CommandsTest, BrushParametersConvertPerPaintMode) {
    // r and f are the inner and falloff radii times 20, truncated to int; brushValue is what the
    // brush applies for the typed value.
    struct Case {
        int mode;
        float affect;
        float falloff;
        float strength;
        const char* value;
        int r;
        int f;
        float brushValue;
    };
    // Height affect 1.0 gives r 60 and texture affect 0.5 gives r 30, while blur affect 0.01
    // truncates to 0. Specular values behave like a percentage of 255 clamped to the byte range:
    // 50 gives 127.5, 150 gives 255 and -5 gives 0.
    const Case cases[] = {
        {PaintHeight, 0.0f, 0.0f, 0.1f, "5", 0, 2, 5.0f},
        {PaintHeight, 1.0f, 1.0f, 0.7f, "-2.5", 60, 62, -2.5f},
        {PaintTexture, 0.5f, 0.25f, 0.3f, "7", 30, 17, 7.0f},
        {PaintBlur, 0.01f, 0.1f, 0.9f, "5", 0, 8, 5.0f},
        {PaintSpecular, 0.0f, 0.0f, 0.0f, "150", 0, 0, 255.0f},
        {PaintSpecular, 0.0f, 0.0f, 0.0f, "-5", 0, 0, 0.0f},
        {PaintSpecular, 0.0f, 0.0f, 0.0f, "50", 0, 0, 127.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.value);
        // setPaintMode takes the index one below the paint-mode constant; paintMode then reads
        // back the constant itself.
        module->setPaintMode(c.mode - 1);
        ASSERT_EQ(module->paintMode, c.mode);
        panelkit::Slider* affect[] = {module->heightAffectSlider, module->textureAffectSlider,
                                      module->blurAffectSlider, module->specularAffectSlider};
        panelkit::Slider* falloff[] = {module->heightFalloffSlider, module->textureFalloffSlider,
                                       module->blurFalloffSlider, module->specularFalloffSlider};
        // Specular has no strength slider, so its slot is null and the expected strength stays 0.
        panelkit::Slider* strength[] = {module->heightStrengthSlider, module->textureStrengthSlider,
                                        module->blurStrengthSlider, nullptr};
        panelkit::TextBox* value[] = {module->heightDepthBox, module->textureDepthBox,
                                      module->blurLevelBox, module->specularValueBox};
        // k picks the current mode's widgets, counting from PaintHeight.
        const int k = c.mode - PaintHeight;
        affect[k]->setValue(c.affect);
        falloff[k]->setValue(c.falloff);
        if (strength[k]) strength[k]->setValue(c.strength);
        value[k]->setValue(c.value);
        EXPECT_EQ(static_cast<int>(module->brushInnerRadius() * 20.0f), c.r);
        EXPECT_EQ(static_cast<int>(module->brushFalloffRadius() * 20.0f), c.f);
        EXPECT_FLOAT_EQ(module->brushStrength(), c.strength);
        EXPECT_FLOAT_EQ(module->brushValue(), c.brushValue);
    }
}

TEST_F(CommandsTest, ClickWithoutMotionAppliesOneDab) {
    NMapTools::nmapManager& engine = nmapManagerInstance;
    module->setPaintMode(PaintHeight - 1);
    module->heightAffectSlider->setValue(0.1f);
    module->heightFalloffSlider->setValue(0.1f);
    module->heightStrengthSlider->setValue(0.5f);
    module->heightDepthBox->setValue("4");
    const cv::Mat base = engine.depthMap.clone();
    const size_t before = undoCount();
    module->modified = false;
    // A single pixel means a press and a release with no drag motion.
    stroke({{30.0f, 20.0f}});

    cv::Mat expected = base.clone();
    const std::array<float, 2> point = worldOf(*module, 30.0f, 20.0f);
    float px = 0, py = 0;
    // Converting the world point back to sprite pixels must land within 1e-3 of where worldOf
    // started.
    ASSERT_TRUE(module->strokePointToSprite(point, px, py));
    EXPECT_NEAR(px, 30.0f, 1e-3);
    EXPECT_NEAR(py, 20.0f, 1e-3);
    // The expected result is one raiseBrush dab from the unpainted depth, with the same truncated
    // radii the command uses.
    NMapTools::raiseBrush(expected, base, 4.0f, static_cast<int>(module->brushInnerRadius() * 20),
                          static_cast<int>(module->brushFalloffRadius() * 20), 0.5f, px, py);
    EXPECT_TRUE(sameMat(engine.depthMap, expected));
    EXPECT_GT(cv::norm(engine.depthMap, base, cv::NORM_INF), 0.0);
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_TRUE(module->modified);
    // Applying the stroke also clears the recorded points.
    EXPECT_TRUE(module->strokePoints.empty());
}

TEST_F(CommandsTest, PaintHeightStrokeNeverPassesTheRaiseCeiling) {
    NMapTools::nmapManager& engine = nmapManagerInstance;
    module->setPaintMode(PaintHeight - 1);
    module->heightAffectSlider->setValue(0.1f);
    module->heightFalloffSlider->setValue(0.2f);
    module->heightStrengthSlider->setValue(0.9f);
    module->heightDepthBox->setValue("3");
    const cv::Mat base = engine.depthMap.clone();
    std::vector<std::array<float, 2>> points;
    // Forty points sweep back and forth over five pixels, so dabs overlap many times over the same
    // spot.
    for (int i = 0; i < 40; ++i) points.push_back({30.0f + (i % 5), 30.0f});
    const size_t before = undoCount();
    stroke(points);
    cv::Mat raised = engine.depthMap - base;
    double lowest = 0, highest = 0;
    cv::minMaxLoc(raised, &lowest, &highest);
    // However many dabs overlap, the rise stays within the depth value of 3 and reaches it to
    // within 1e-3. It never goes below the starting depth either.
    EXPECT_LE(highest, 3.0 + 1e-4);
    EXPECT_NEAR(highest, 3.0, 1e-3);
    EXPECT_GE(lowest, 0.0);
    EXPECT_EQ(undoCount(), before + 1);
}

TEST_F(CommandsTest, PaintTextureDabsAddUpAsWithAFreshCopyEachDab) {
    NMapTools::nmapManager& engine = nmapManagerInstance;
    module->setPaintMode(PaintTexture - 1);
    module->textureAffectSlider->setValue(0.1f);
    module->textureFalloffSlider->setValue(0.1f);
    module->textureDepthBox->setValue("2");
    module->textureScaleBox->setValue("2");

    // Without a pattern nothing is painted, but the step, the write and the flag happen.
    const cv::Mat layer = engine.depthLayers[0].clone();
    const fileStamp normal = readFileStamp(project->file("normal.png"));
    const size_t before = undoCount();
    module->modified = false;
    stroke({{20.0f, 20.0f}, {24.0f, 22.0f}});
    EXPECT_TRUE(sameMat(engine.depthLayers[0], layer));
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_TRUE(module->modified);
    EXPECT_FALSE(readFileStamp(project->file("normal.png")) == normal);

    // A pattern: overlapping dabs, each on the layer as it stands.
    std::vector<unsigned char> pattern(4 * 3 * 4);
    // Byte values wrap modulo 256; every fourth byte, the alpha, is then set to 255 so the pattern
    // is opaque.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<unsigned char>(i * 19);
    for (size_t i = 3; i < pattern.size(); i += 4) pattern[i] = 255;
    // The pattern is written one folder above the project, so it is not one of the project's own
    // files.
    const std::string patternPath = project->file("../pattern.png");
    ASSERT_TRUE(writeRgbaPng(patternPath, 4, 3, pattern.data()));
    module->patternPath = patternPath;
    // patternPending asks loadPatternTexture to decode patternPath.
    module->patternPending = true;
    module->loadPatternTexture();
    ASSERT_FALSE(module->patternImage.empty());

    const std::vector<std::array<float, 2>> pixels = {
        {20.0f, 20.0f}, {23.0f, 21.0f}, {26.0f, 22.0f}, {26.5f, 22.0f}, {60.0f, 2.0f}};
    cv::Mat expected = engine.depthLayers[0].clone();
    const int r = static_cast<int>(module->brushInnerRadius() * 20);
    const int f = static_cast<int>(module->brushFalloffRadius() * 20);
    // Each expected dab reads a fresh copy of the layer as it stands after the previous dab, so
    // overlapping dabs add up instead of all reading the original.
    for (const auto& p : pixels) {
        float px = 0, py = 0;
        module->strokePointToSprite(worldOf(*module, p[0], p[1]), px, py);
        const cv::Mat copy = expected.clone();
        NMapTools::patternBrush(expected, copy, module->patternImage, 2.0f, 2.0f, r, f, px, py);
    }
    stroke(pixels);
    EXPECT_TRUE(sameMat(engine.depthLayers[0], expected));
    double highest = 0;
    cv::minMaxLoc(engine.depthLayers[0], nullptr, &highest);
    EXPECT_GT(highest, 0.0);
}

TEST_F(CommandsTest, SpecularAndBlurStrokesPaintTheirMaps) {
    NMapTools::nmapManager& engine = nmapManagerInstance;
    module->setPaintMode(PaintSpecular - 1);
    module->specularAffectSlider->setValue(0.1f);
    module->specularValueBox->setValue("-5");
    const fileStamp specular = readFileStamp(project->file("specular.png"));
    stroke({{32.0f, 32.0f}});
    // A specular value of -5 clamps to 0, checked at row 32, column 32.
    EXPECT_EQ(engine.specularMap.at<unsigned char>(32, 32), 0);
    EXPECT_FALSE(readFileStamp(project->file("specular.png")) == specular);

    module->setPaintMode(PaintBlur - 1);
    // An extreme blur level together with full strength must still flatten the 100 spike planted
    // at the centre pixel.
    module->blurLevelBox->setValue("1e12");
    module->blurStrengthSlider->setValue(1.0f);
    engine.depthMap.at<float>(32, 32) = 100.0f;
    const cv::Mat before = engine.depthMap.clone();
    stroke({{32.0f, 32.0f}});
    EXPECT_LT(engine.depthMap.at<float>(32, 32), 100.0f);
    EXPECT_FALSE(sameMat(engine.depthMap, before));
}

TEST_F(CommandsTest, AltDragMovesTheLight) {
    // With both drag flags set, a motion moves the light instead of adding a stroke point.
    module->dragActive = true;
    module->lightDragActive = true;
    const std::vector<std::array<float, 2>> none;
    const cv::Mat depth = nmapManagerInstance.depthMap.clone();
    module->addStrokePoint({3.0f, 4.0f});
    // The light and the sprite's lightPos take y negated (4 becomes -4), while the bulb entity is
    // placed at the world point itself after the next update.
    EXPECT_EQ(module->lightPosition[0], 3.0f);
    EXPECT_EQ(module->lightPosition[1], -4.0f);
    EXPECT_EQ(module->litSpriteEntity->lightPos[0], 3.0f);
    EXPECT_EQ(module->litSpriteEntity->lightPos[1], -4.0f);
    EXPECT_EQ(module->strokePoints, none);
    module->update(kWidth, kHeight);
    ASSERT_NE(module->lightBulbEntity, nullptr);
    EXPECT_TRUE(module->lightBulbEntity->visible);
    EXPECT_EQ(module->lightBulbEntity->position.x, 3.0f);
    EXPECT_EQ(module->lightBulbEntity->position.y, 4.0f);
    // The release after a light drag applies nothing (the view calls no applyStroke).
    EXPECT_TRUE(sameMat(nmapManagerInstance.depthMap, depth));
}

TEST_F(CommandsTest, PatternLoadsOnlyWhatDecodes) {
    TempFolder folder;
    std::vector<unsigned char> rgba(8 * 8 * 4, 200);
    ASSERT_TRUE(writeRgbaPng(folder.file("a.png"), 8, 8, rgba.data()));
    ASSERT_TRUE(writeRgbaPng(folder.file("b.png"), 8, 4, rgba.data()));
    std::ofstream(folder.file("broken.png"), std::ios::binary) << "not a png";

    // A missing file stays pending.
    module->patternPath = folder.file("missing.png");
    module->patternPending = true;
    module->update(kWidth, kHeight);
    EXPECT_TRUE(module->patternPending);

    module->patternPath = folder.file("a.png");
    module->update(kWidth, kHeight);
    EXPECT_FALSE(module->patternPending);
    EXPECT_EQ(module->patternImage.size(), cv::Size(8, 8));
    // The thumbnail is a vector-graphics image handle; the pattern panel then lists exactly one
    // entry pairing it with the loaded path.
    const int first = module->patternThumbnail;
    EXPECT_GT(first, 0);
    ASSERT_EQ(module->patternPanel->images().size(), 1u);
    EXPECT_EQ(module->patternPanel->images()[0], std::make_pair(first, folder.file("a.png")));

    module->patternPath = folder.file("b.png");
    module->patternPending = true;
    module->update(kWidth, kHeight);
    EXPECT_EQ(module->patternImage.size(), cv::Size(4, 8));
    EXPECT_NE(module->patternThumbnail, first);
    int w = -1, h = -1;
    // Querying a deleted image handle reports width 0, which is how the replaced thumbnail is
    // shown to be gone.
    nvgImageSize(module->nvgContext, first, &w, &h);
    EXPECT_EQ(w, 0) << "the replaced thumbnail is deleted";
    ASSERT_EQ(module->patternPanel->images().size(), 1u);
    EXPECT_EQ(module->patternPanel->images()[0].second, folder.file("b.png"));

    const int second = module->patternThumbnail;
    // A file that exists but is not a PNG clears the pending flag and shows the "Invalid Texture"
    // message. The previous pattern, thumbnail and panel entry all stay.
    module->patternPath = folder.file("broken.png");
    module->patternPending = true;
    testing::internal::CaptureStdout();
    module->update(kWidth, kHeight);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(module->patternPending);
    EXPECT_EQ(module->messageTitle, "Invalid Texture");
    EXPECT_EQ(module->messageCountdown, 1);
    EXPECT_EQ(module->patternThumbnail, second);
    EXPECT_EQ(module->patternImage.size(), cv::Size(4, 8));
    EXPECT_EQ(module->patternPanel->images()[0].second, folder.file("b.png"));
}

TEST_F(CommandsTest, WritesThatFailRaiseSaveFailedAndKeepModified) {
    module->setPaintMode(PaintHeight - 1);
    const std::array<float, 2> centre = worldOf(*module, 32.0f, 32.0f);
    struct Case {
        const char* name;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"generate", [&] { module->generateNormalMap(); }},
        {"ambient occlusion", [&] { module->generateAmbientOcclusion(); }},
        {"transparent normals", [&] { module->toggleTransparentNormals(true); }},
        {"stroke",
         [&] {
             module->strokePoints = {centre};
             module->applyStroke(centre);
         }},
    };
    // The real project path is saved so it can be restored right after each command, before any
    // expectation runs.
    const std::string folder = NMapTools::currentProjectPath;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pointing the project at a subfolder that does not exist makes every file write fail.
        NMapTools::currentProjectPath = project->file("gone");
        module->modified = false;
        module->messageTitle.clear();
        testing::internal::CaptureStdout();
        c.command();
        testing::internal::GetCapturedStdout();
        NMapTools::currentProjectPath = folder;
        EXPECT_EQ(module->messageTitle, "Save Failed");
        EXPECT_EQ(module->messageCountdown, 1);
        // Even commands that normally leave the modified flag untouched set it once a save fails.
        EXPECT_TRUE(module->modified);
    }
}

// std::mutex is not recursive, so a command that locks for itself must not run under the view's
// lock, and one that does not lock must run under it.
TEST_F(CommandsTest, LocksAreTakenOnlyWhereTheViewHoldsNone) {
    module->setPaintMode(PaintHeight - 1);
    const std::array<float, 2> centre = worldOf(*module, 32.0f, 32.0f);
    {
        // The view holds the edit lock around press and release.
        std::lock_guard<std::mutex> lock(module->editMutex);
        module->updateBrushNode(centre);
        module->strokePoints = {centre};
        module->applyStroke(centre);
        module->generateAmbientOcclusion();
        module->toggleTransparentNormals(true);
        module->setReferenceActive(false);
    }
    // The commands that lock for themselves leave it free again.
    module->addStrokePoint(centre);
    module->generateNormalMap();
    module->patternPath = project->file("texture.png");
    module->patternPending = true;
    module->loadPatternTexture();
    // try_lock succeeding shows that each self-locking command released the mutex.
    EXPECT_TRUE(module->editMutex.try_lock());
    module->editMutex.unlock();
}

TEST_F(CommandsTest, PointerInputIsIgnoredWhileRecording) {
    module->setPaintMode(PaintHeight - 1);
    const std::array<float, 2> centre = worldOf(*module, 32.0f, 32.0f);
    module->update(kWidth, kHeight);
    const cv::Mat depth = nmapManagerInstance.depthMap.clone();
    const size_t before = undoCount();
    const float viewWidth = module->viewWidth;
    // While recording, every pointer path is ignored: motions add no points, applyStroke changes
    // nothing and pushes no undo, the view mode and the zoom stay put, and the icon hit test
    // returns -1.
    module->recording = true;
    module->dragActive = true;
    module->addStrokePoint(centre);
    EXPECT_TRUE(module->strokePoints.empty());
    module->strokePoints = {centre};
    module->applyStroke(centre);
    EXPECT_EQ(undoCount(), before);
    EXPECT_TRUE(sameMat(nmapManagerInstance.depthMap, depth));
    module->setViewMode(ViewNormalMap);
    EXPECT_EQ(module->viewMode, ViewEditNormalMap);
    module->zoom(2.0f);
    EXPECT_EQ(module->viewWidth, viewWidth);
    // The middle of the first icon, as a world point.
    const renderRect& view = module->renderer->viewRect;
    // The first icon's middle is 50 pixels from the left and kHeight - 110 + 50 pixels from the
    // top. With a height of 768 that is 60 pixels up from the bottom, which is then mapped into
    // the view rectangle.
    const std::array<float, 2> icon = {
        view.minX + 50.0f / kWidth * (view.maxX - view.minX),
        view.minY + (kHeight - (kHeight - 110 + 50.0f)) / kHeight * (view.maxY - view.minY)};
    EXPECT_EQ(module->hitTestViewIcons(icon, kWidth, kHeight), -1);
    module->recording = false;
    EXPECT_EQ(module->hitTestViewIcons(icon, kWidth, kHeight), 0);
    module->dragActive = false;
}

namespace {

// The pixels of the slot's GL texture as uploaded (rows top first).
std::vector<unsigned char> texturePixels(const textureObject* texture) {
    // A null texture gives an empty vector; otherwise all of level 0 is read back as 4-byte RGBA.
    if (!texture) return {};
    std::vector<unsigned char> pixels(static_cast<size_t>(texture->width) * texture->height * 4);
    glBindTexture(GL_TEXTURE_2D, texture->textureId);
    // A pack alignment of 1 keeps rows unpadded, so the buffer size is exactly width * height * 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// What a reload of the file gives.
std::vector<unsigned char> decodedPixels(const std::string& path) {
    int width = 0, height = 0;
    // The decoded buffer is copied into the vector and then released with std::free.
    unsigned char* rgba = loadWinImage(path, width, height);
    std::vector<unsigned char> pixels(rgba, rgba + static_cast<size_t>(width) * height * 4);
    std::free(rgba);
    return pixels;
}

// The names renamed into a folder while it is watched, in order.
class renameWatch {
public:
    explicit renameWatch(const std::string& folder) {
        // A non-blocking inotify watch for IN_MOVED_TO reports each file renamed into the folder.
        // If setup fails, fd_ stays negative and names() returns nothing.
        fd_ = inotify_init1(IN_NONBLOCK);
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
    }
    ~renameWatch() {
        if (fd_ >= 0) close(fd_);
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        alignas(inotify_event) char buffer[8192];
        ssize_t got = 0;
        // Reads until no event is pending; the non-blocking read then returns -1 and ends the
        // loop. Each record is an inotify_event header followed by len name bytes, and records
        // with no name are skipped.
        while (fd_ >= 0 && (got = read(fd_, buffer, sizeof buffer)) > 0)
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) out.emplace_back(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        return out;
    }

private:
    int fd_ = -1;
};

}  // namespace

TEST_F(CommandsTest, AnEditsFrameShowsTheFilesDecodingOnlyThoseItDidNotWrite) {
    const std::string folder = NMapTools::currentProjectPath;
    using strings = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void()> command;
        // renamed lists the files renamed into the folder, in order, while the command and the
        // frame run.
        strings renamed;
        // Files the frame reads back because their pixels were not written by the engine.
        strings decoded = {};
    };
    const Case cases[] = {
        {"height stroke",
         [&] {
             module->setPaintMode(PaintHeight - 1);
             module->heightDepthBox->setValue("40");
             stroke({{20.0f, 30.0f}, {40.0f, 34.0f}});
         },
         {"normal.png"}},
        {"undo",
         [&] {
             nmapManagerInstance.undo(folder);
             module->texturesDirty = true;
         },
         {"normal.png", "specular.png"}},
        {"redo",
         [&] {
             nmapManagerInstance.redo(folder);
             module->texturesDirty = true;
         },
         {"normal.png", "specular.png"}},
        {"specular stroke",
         [&] {
             module->setPaintMode(PaintSpecular - 1);
             module->specularValueBox->setValue("40");
             stroke({{30.0f, 30.0f}});
         },
         {"specular.png", "normal.png"}},
        {"ambient occlusion", [&] { module->generateAmbientOcclusion(); }, {"ambient.png"}},
        // The undo puts back the earlier "ambient.png" from its bytes, with no image to keep.
        {"ambient occlusion, then undo before any frame",
         [&] {
             module->maxOcclusionBox->setValue("0.5");
             module->generateAmbientOcclusion();
             nmapManagerInstance.undo(folder);
             module->texturesDirty = true;
         },
         {"ambient.png", "normal.png", "specular.png", "ambient.png"},
         {"ambient.png"}},
        {"ambient occlusion, another setting",
         [&] {
             module->maxOcclusionBox->setValue("0.7");
             module->generateAmbientOcclusion();
         },
         {"ambient.png"}},
        // Neither the image shown nor the one kept from the last generation is the file's.
        {"ambient occlusion, then two undos before one frame",
         [&] {
             module->maxOcclusionBox->setValue("0.3");
             module->generateAmbientOcclusion();
             nmapManagerInstance.undo(folder);
             nmapManagerInstance.undo(folder);
             module->texturesDirty = true;
         },
         {"ambient.png", "normal.png", "specular.png", "ambient.png", "normal.png", "specular.png",
          "ambient.png"},
         {"ambient.png"}},
        {"generate", [&] { module->generateNormalMap(); }, {"normal.png"}},
        {"transparent normals", [&] { module->toggleTransparentNormals(true); }, {"normal.png"}},
    };
    // Every write keeps the stamp as it was, as a disk with coarse times may.
    struct sameStamps {
        // While this object lives, every write keeps the file's old stamp, so the frame cannot
        // spot changes by stamp and must rely on knowing what it wrote.
        sameStamps() { sameFileStampsForTests(true); }
        ~sameStamps() { sameFileStampsForTests(false); }
    } same;
    // The textures took their stamps before; the first frame from now reads every file again.
    module->texturesDirty = true;
    testing::internal::CaptureStdout();
    module->update(kWidth, kHeight);
    testing::internal::GetCapturedStdout();
    // Slot order matches module->textureStamps: normal, texture, ambient, specular.
    const char* names[4] = {"normal.png", "texture.png", "ambient.png", "specular.png"};
    textureObject* const* textures[4] = {&module->normalTexture, &module->spriteTexture,
                                         &module->ambientTexture, &module->specularTexture};
    std::string lines;
    // Only debug lines beginning with "Loading texture" are kept, as rfind at position 0 tests for
    // a prefix.
    platform::setDebugSink([&](const std::string& line) {
        if (line.rfind("Loading texture", 0) == 0) lines += line;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> before = texturePixels(module->normalTexture);
        // The watch starts before the command so the renames from this case alone are seen.
        renameWatch watch(folder);
        testing::internal::CaptureStdout();
        c.command();
        // Lines are cleared after the command, so only the loads made by this frame are compared.
        lines.clear();
        module->update(kWidth, kHeight);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(watch.names(), c.renamed);
        std::string loaded;
        for (const std::string& name : c.decoded)
            loaded += "Loading texture: " + project->file(name) + "\n";
        EXPECT_EQ(lines, loaded);
        // Whatever was decoded or uploaded directly, each slot's GL texture must equal its file's
        // decoded pixels, and its kept stamp must equal the file's stamp.
        for (int slot = 0; slot < 4; ++slot) {
            SCOPED_TRACE(names[slot]);
            const std::string path = project->file(names[slot]);
            ASSERT_NE(*textures[slot], nullptr);
            EXPECT_TRUE(texturePixels(*textures[slot]) == decodedPixels(path));
            EXPECT_TRUE(module->textureStamps[slot] == readFileStamp(path));
        }
        if (std::string(c.name) == "height stroke") {
            EXPECT_FALSE(texturePixels(module->normalTexture) == before);
        }
    }
    // The sink is removed before lines, which its lambda captures by reference, goes out of scope.
    platform::setDebugSink(nullptr);
}

TEST_F(CommandsTest, AFailedWriteLeavesTheTextureToTheFile) {
    const std::string folder = NMapTools::currentProjectPath;
    const std::string normal = project->file("normal.png");
    module->setPaintMode(PaintHeight - 1);
    module->heightDepthBox->setValue("40");
    testing::internal::CaptureStdout();
    // One stroke that reaches the file, then one that cannot be written, before a frame.
    stroke({{20.0f, 30.0f}});
    // The second stroke changes the engine but its write fails, so the file keeps only the first
    // stroke.
    NMapTools::currentProjectPath = project->file("gone");
    stroke({{40.0f, 34.0f}});
    NMapTools::currentProjectPath = folder;
    module->update(kWidth, kHeight);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(texturePixels(module->normalTexture) == decodedPixels(normal));
    EXPECT_TRUE(module->textureStamps[0] == readFileStamp(normal));
    cv::Mat shown;
    nmapManagerInstance.computeNormalImage(shown);
    int width = 0, height = 0;
    std::free(loadWinImage(normal, width, height));
    // The file's width equals the engine image's row count, so the engine image is transposed
    // before its bytes are compared with the texture.
    EXPECT_EQ(width, shown.rows);
    // The file, and so the texture, holds the first stroke only.
    cv::Mat upright;
    cv::transpose(shown, upright);
    const std::vector<unsigned char> engine(upright.data, upright.data + upright.total() * 4);
    // The texture follows the file, not the engine's newer image that also holds the failed
    // stroke.
    EXPECT_FALSE(texturePixels(module->normalTexture) == engine);
}
