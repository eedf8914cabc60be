#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "modules/normal_module.h"
#include "modules/support/fixture_project.h"
#include "modules/support/frame_capture.h"
#include "normalmap/file_utils.h"
#include "normalmap/image_io.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"
#include "platform/debug_output.h"
#include "platform/vg/nanovg_recording.h"
#include "recording/video_output_helper.h"
#include "render/basic_game.h"
#include "render/render_manager.h"
#include "render/render_texture_entity.h"
#include "render/render_triangles_entity.h"
#include "render/texture_object.h"
#include "support/gl_test_context.h"
#include "toolkit/button.h"
#include "toolkit/check_box.h"
#include "toolkit/screen.h"
#include "toolkit/slider.h"
#include "toolkit/text_box.h"
#include "toolkit/window.h"

// The editor drawn for real in a 1024 x 768 view over a small project. Probes stay clear of
// the overlays: the banner covers the centre for 100 frames, the General window the top left,
// the icon row the bottom left and the hint the top right.

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The view is 30 world units high, the sprite quad 20 and its opaque square 10.
constexpr int kOpaqueX = 600;
constexpr int kOpaqueY = 470;
constexpr int kTransparentX = 512;
constexpr int kTransparentY = 180;
constexpr int kOutsideX = 900;
constexpr int kOutsideY = 300;
const std::array<int, 4> kClear = {26, 26, 26, 255};

GlTestContext& glContext() {
    static GlTestContext context(kWidth, kHeight);
    return context;
}

void expectNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, int tolerance,
                const std::string& what) {
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " channel " << c;
}

class EditorFrameGl : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(glContext().ok()) << glContext().error();
        glContext().makeCurrent();
    }

    // Opens a fixture project and builds the editor on it as the editor view does.
    void open(const FixtureOptions& options = FixtureOptions(), NVGcontext* drawing = nullptr) {
        project = std::make_unique<FixtureProject>(options);
        ASSERT_TRUE(project->ok());
        module = makeModule<SXNormalModule>();
        module->nvgContext = drawing;
        testing::internal::CaptureStdout();
        module->init();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(module->usable());
        module->aspectRatio = static_cast<float>(kWidth) / kHeight;
        module->texturesDirty = true;
        module->setViewMode(0);
    }

    void frames(int count) {
        testing::internal::CaptureStdout();
        for (int i = 0; i < count; ++i) module->update(kWidth, kHeight);
        testing::internal::GetCapturedStdout();
    }

    std::vector<unsigned char> pixels() { return readFramePixels(kWidth, kHeight); }
    std::array<int, 4> probe(const std::vector<unsigned char>& rgba, int x, int y) {
        return framePixel(rgba, kWidth, x, y);
    }

    // The colour of a PNG of the project at image pixel (x, y) from the top left.
    std::array<int, 4> imagePixel(const std::string& path, int x, int y) {
        int w = 0, h = 0;
        unsigned char* rgba = loadWinImage(path, w, h);
        std::array<int, 4> colour = {-1, -1, -1, -1};
        if (rgba && x < w && y < h)
            for (int c = 0; c < 4; ++c) colour[c] = rgba[(y * w + x) * 4 + c];
        std::free(rgba);
        return colour;
    }

    // The "Loading texture: ..." lines of the frames.
    std::vector<std::string> texturesLoadedBy(int frameCount) {
        std::vector<std::string> lines;
        platform::setDebugSink([&lines](const std::string& line) { lines.push_back(line); });
        frames(frameCount);
        platform::setDebugSink({});
        return lines;
    }

    void TearDown() override {
        module = nullptr;
        project.reset();
    }

    std::unique_ptr<FixtureProject> project;
    SXNormalModule* module = nullptr;
};

// Runs of pixels along one row (horizontal) or column whose colour differs between two frames
// by more than a few levels, as [first, last] pairs in order; gaps of up to two pixels (where
// a line crosses an edge of what lies under it) do not split a run.
std::vector<std::array<int, 2>> changedRuns(const std::vector<unsigned char>& a,
                                            const std::vector<unsigned char>& b, bool horizontal,
                                            int line) {
    std::vector<std::array<int, 2>> runs;
    const int length = horizontal ? kWidth : kHeight;
    for (int k = 0; k < length; ++k) {
        const int x = horizontal ? k : line, y = horizontal ? line : k;
        const std::array<int, 4> p = framePixel(a, kWidth, x, y), q = framePixel(b, kWidth, x, y);
        bool changed = false;
        for (int c = 0; c < 3; ++c) changed = changed || std::abs(p[c] - q[c]) > 8;
        if (!changed) continue;
        if (runs.empty() || k - runs.back()[1] > 3) runs.push_back({k, k});
        runs.back()[1] = k;
    }
    return runs;
}

}  // namespace

TEST_F(EditorFrameGl, LitSpriteInViewZeroAndTheScreenshot) {
    open();
    frames(2);
    ASSERT_NE(module->litSpriteEntity, nullptr);
    EXPECT_TRUE(module->litSpriteEntity->visible);
    EXPECT_FLOAT_EQ(module->spriteAspect, 1.0f);
    EXPECT_FLOAT_EQ(module->litSpriteEntity->quadWidth, 20.0f);
    // The light's height follows the General window's Light Z slider.
    EXPECT_FLOAT_EQ(module->litSpriteEntity->lightPos[2], 15.0f);
    ASSERT_NE(module->lightBulbEntity, nullptr);
    EXPECT_TRUE(module->lightBulbEntity->visible);

    const std::vector<unsigned char> rgba = pixels();
    const std::array<int, 4> lit = probe(rgba, kOpaqueX, kOpaqueY);
    EXPECT_GT(lit[0], lit[1]) << "sprite hue";
    EXPECT_GT(lit[1], lit[2]) << "sprite hue";
    EXPECT_GT(lit[0], kClear[0] + 40);
    expectNear(probe(rgba, kTransparentX, kTransparentY), kClear, 1, "transparent sprite part");
    expectNear(probe(rgba, kOutsideX, kOutsideY), kClear, 1, "outside the sprite");

    // Past the banner, with the General window showing, for a person to look at.
    frames(100);
    EXPECT_FALSE(saveArtefactPng("editor_view0_general.png", pixels(), kWidth, kHeight).empty());
}

TEST_F(EditorFrameGl, ViewsOneAndTwoShowTheNormalAndAmbientImages) {
    open();
    frames(2);
    // A flat height field gives one normal over the whole opaque square.
    const std::array<int, 4> normal = imagePixel(NMapTools::normalPngPath(project->path()),
                                                 project->size() / 2, project->size() / 2);
    module->setViewMode(1);
    frames(1);
    EXPECT_TRUE(module->normalEntity->visible);
    EXPECT_FALSE(module->litSpriteEntity->visible);
    EXPECT_FALSE(module->lightBulbEntity->visible);
    std::vector<unsigned char> rgba = pixels();
    expectNear(probe(rgba, kOpaqueX, kOpaqueY), normal, 3, "normal view");
    EXPECT_FALSE(saveArtefactPng("editor_view1_normal.png", rgba, kWidth, kHeight).empty());

    module->setViewMode(2);
    frames(1);
    rgba = pixels();
    // The fixture's ambient image is grey 180 and opaque over the whole quad.
    expectNear(probe(rgba, kOpaqueX, kOpaqueY), {180, 180, 180, 255}, 2, "ambient view");
    expectNear(probe(rgba, kTransparentX, kTransparentY), {180, 180, 180, 255}, 2, "ambient view");
    expectNear(probe(rgba, kOutsideX, kOutsideY), kClear, 1, "outside the sprite");
    EXPECT_FALSE(saveArtefactPng("editor_view2_ambient.png", rgba, kWidth, kHeight).empty());
}

TEST_F(EditorFrameGl, WithoutAmbientNoLitSpriteNoBulbButViewsOneAndThree) {
    FixtureOptions options;
    options.withAmbient = false;
    open(options);
    frames(2);
    EXPECT_EQ(module->litSpriteEntity, nullptr);
    EXPECT_EQ(module->ambientEntity, nullptr);
    EXPECT_TRUE(module->lightBulbEntity == nullptr || !module->lightBulbEntity->visible);
    expectNear(probe(pixels(), kOpaqueX, kOpaqueY), kClear, 1, "view 0 without a lit sprite");

    // Without a lit sprite the light drag changes nothing.
    module->dragActive = module->lightDragActive = true;
    module->addStrokePoint({4.0f, 2.0f});
    EXPECT_EQ(module->lightPosition, (std::array<float, 3>{0.0f, 0.0f, 5.0f}));

    module->setViewMode(1);
    frames(1);
    EXPECT_NE(probe(pixels(), kOpaqueX, kOpaqueY), kClear);
    module->setViewMode(3);
    frames(1);
    EXPECT_TRUE(module->animationWindow->visible());
    EXPECT_TRUE(module->lightBulbEntity == nullptr || !module->lightBulbEntity->visible);
    const std::vector<unsigned char> rgba = pixels();
    expectNear(probe(rgba, kOpaqueX, kOpaqueY), kClear, 1, "view 3 without an animation");
    EXPECT_FALSE(saveArtefactPng("editor_view3_no_animation.png", rgba, kWidth, kHeight).empty());
}

TEST_F(EditorFrameGl, AFrameShowsTheMapsItRebuilt) {
    // Frames are drawn only on demand, so the frame that rebuilds the maps must show them.
    open();
    frames(1);
    EXPECT_FALSE(module->texturesDirty);
    ASSERT_NE(module->litSpriteEntity, nullptr);
    const std::array<int, 4> lit = probe(pixels(), kOpaqueX, kOpaqueY);
    EXPECT_NE(lit, kClear);
    module->setViewMode(1);
    frames(1);
    const std::array<int, 4> normal = probe(pixels(), kOpaqueX, kOpaqueY);
    // Another normal map on disk: the one frame after the change shows it.
    const std::string normalPath = NMapTools::normalPngPath(project->path());
    int w = 0, h = 0;
    std::free(loadWinImage(normalPath, w, h));
    ASSERT_GT(w * h, 0);
    std::vector<unsigned char> other(static_cast<std::size_t>(w) * h * 4, 255);
    for (std::size_t i = 0; i < other.size(); i += 4) other[i + 1] = other[i + 2] = 0;
    ASSERT_TRUE(writeRgbaPng(normalPath, w, h, other.data()));
    module->texturesDirty = true;
    frames(1);
    EXPECT_NE(probe(pixels(), kOpaqueX, kOpaqueY), normal);
}

TEST_F(EditorFrameGl, TexturesAreRebuiltBeforeAPendingAnimationLoads) {
    const char* data = std::getenv("VELLUMA_TEST_DATA");
    ASSERT_NE(data, nullptr);
    open();
    module->animationPath = std::string(data) + "/clip_range.json";
    module->animationPending = true;
    frames(1);
    ASSERT_NE(module->animationEntity, nullptr);
    ASSERT_NE(module->normalEntity, nullptr);
    // Entities are drawn in the order they were added: the sprites of this frame's rebuild
    // come before the animation mesh loaded after it.
    const auto& entities = module->renderer->entities;
    auto indexOf = [&entities](const renderBasicEntity* entity) {
        for (size_t i = 0; i < entities.size(); ++i)
            if (entities[i].get() == entity) return static_cast<int>(i);
        return -1;
    };
    EXPECT_GE(indexOf(module->normalEntity), 0);
    EXPECT_GT(indexOf(module->animationEntity), indexOf(module->normalEntity));
    EXPECT_GT(indexOf(module->animationEntity), indexOf(module->litSpriteEntity));
}

TEST_F(EditorFrameGl, UnchangedFilesKeepTheirTextures) {
    open();
    const std::vector<std::string> first = texturesLoadedBy(1);
    const std::string folder = project->path();
    auto loaded = [](const std::vector<std::string>& lines, const std::string& path) {
        return std::count(lines.begin(), lines.end(), "Loading texture: " + path + "\n");
    };
    for (const std::string& path :
         {NMapTools::normalPngPath(folder), NMapTools::texturePngPath(folder),
          NMapTools::ambientPngPath(folder), NMapTools::specularPngPath(folder)})
        EXPECT_EQ(loaded(first, path), 1) << path;

    textureObject* sprite = module->spriteTexture;
    textureObject* normal = module->normalTexture;
    module->texturesDirty = true;
    EXPECT_TRUE(texturesLoadedBy(1).empty());
    EXPECT_EQ(module->spriteTexture, sprite);
    EXPECT_EQ(module->normalTexture, normal);
    ASSERT_NE(module->litSpriteEntity, nullptr);
    EXPECT_EQ(module->litSpriteEntity->normalTexture, normal);

    // An edit rewrites "normal.png" only, and its texture takes the pixels it was written from.
    ASSERT_TRUE(NMapTools::nmapManagerInstance.saveNormalPng(folder));
    module->texturesDirty = true;
    EXPECT_TRUE(texturesLoadedBy(1).empty());
    EXPECT_TRUE(module->textureStamps[0] == readFileStamp(NMapTools::normalPngPath(folder)));
    EXPECT_EQ(module->spriteTexture, sprite);
    // A rewrite that did not come from the engine is read from the file.
    ASSERT_TRUE(fileCopy(NMapTools::ambientPngPath(folder), NMapTools::normalPngPath(folder)));
    module->texturesDirty = true;
    EXPECT_EQ(
        texturesLoadedBy(1),
        (std::vector<std::string>{"Loading texture: " + NMapTools::normalPngPath(folder) + "\n"}));
    EXPECT_EQ(module->spriteTexture, sprite);
    ASSERT_NE(module->normalTexture, nullptr);
    EXPECT_EQ(module->litSpriteEntity->normalTexture, module->normalTexture);
}

TEST_F(EditorFrameGl, AnotherProjectReloadsEveryMap) {
    open();
    frames(1);
    FixtureOptions options;
    options.size = 32;
    FixtureProject other(options);
    ASSERT_TRUE(other.ok());
    module->texturesDirty = true;
    EXPECT_EQ(texturesLoadedBy(1).size(), 4u);
    ASSERT_NE(module->spriteTexture, nullptr);
    EXPECT_EQ(module->spriteTexture->width, 32);
    EXPECT_EQ(module->normalTexture->width, 32);
}

TEST_F(EditorFrameGl, FilesThatDoNotDecodeCountAsMissing) {
    open();
    frames(1);
    ASSERT_NE(module->litSpriteEntity, nullptr);
    const std::string folder = project->path();
    for (const std::string& path :
         {NMapTools::ambientPngPath(folder), NMapTools::texturePngPath(folder)})
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a png";
    module->texturesDirty = true;
    frames(1);
    EXPECT_EQ(module->ambientTexture, nullptr);
    EXPECT_EQ(module->spriteTexture, nullptr);
    EXPECT_EQ(module->litSpriteEntity, nullptr);
    EXPECT_EQ(module->ambientEntity, nullptr);
    EXPECT_EQ(module->plainSpriteEntity, nullptr);
    EXPECT_NE(module->normalEntity, nullptr);
    EXPECT_FLOAT_EQ(module->spriteAspect, 1.0f);
}

TEST_F(EditorFrameGl, LightDragMovesTheLightAndTheBulb) {
    open();
    frames(2);
    module->dragActive = module->lightDragActive = true;
    module->addStrokePoint({5.0f, 3.0f});
    EXPECT_EQ(module->lightPosition[0], 5.0f);
    EXPECT_EQ(module->lightPosition[1], -3.0f);
    EXPECT_EQ(module->litSpriteEntity->lightPos[0], 5.0f);
    EXPECT_EQ(module->litSpriteEntity->lightPos[1], -3.0f);
    EXPECT_EQ(module->litSpriteEntity->eyePos[1], 3.0f);
    frames(1);
    EXPECT_FLOAT_EQ(module->lightBulbEntity->position.x, 5.0f);
    EXPECT_FLOAT_EQ(module->lightBulbEntity->position.y, 3.0f);
    // A rebuild keeps the light where it was dragged.
    module->texturesDirty = true;
    frames(1);
    EXPECT_EQ(module->litSpriteEntity->lightPos[1], -3.0f);
}

TEST_F(EditorFrameGl, PaintModeShowsTheBrushAndItsStrokePreview) {
    open();
    frames(2);
    module->setPaintMode(1);
    module->heightAffectSlider->setValue(0.5f);
    // The pointer in the view, clear of the panels, as the view reports it.
    module->screen->cursorPosCallbackEvent(kWidth * 0.75, kHeight / 2.0);
    module->dragActive = true;
    for (float x : {-3.0f, -1.0f, 1.0f, 3.0f}) module->addStrokePoint({x, 2.0f});
    EXPECT_EQ(module->strokePoints.size(), 4u);
    auto* node = dynamic_cast<weightFalloffCircleNode*>(
        module->game->findDirectibleObject("ui", "paint_node"));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->innerCircle->visible);
    EXPECT_FLOAT_EQ(node->innerCircle->position.x, 3.0f);
    // r = 30 and f = 8 sprite pixels of 20 / 64 world units, the image's circle at 182 / 192.
    EXPECT_FLOAT_EQ(node->innerCircle->quadWidth, 2.0f * 30 * 20.0f / 64 * 192 / 182);
    EXPECT_FLOAT_EQ(node->outerCircle->quadWidth, 2.0f * 38 * 20.0f / 64 * 192 / 182);
    EXPECT_FLOAT_EQ(node->outerCircle->quadHeight, node->outerCircle->quadWidth);
    frames(100);
    const std::vector<unsigned char> rgba = pixels();
    // The preview's dab at world (-3, 2) lightens the sprite under it.
    const std::array<float, 2> dab = module->worldToView({-3.0f, 2.0f}, kWidth, kHeight);
    const std::array<int, 4> underDab =
        probe(rgba, static_cast<int>(dab[0]), static_cast<int>(dab[1]));
    module->strokePoints.clear();
    frames(1);
    const std::array<int, 4> withoutDab =
        probe(pixels(), static_cast<int>(dab[0]), static_cast<int>(dab[1]));
    EXPECT_GT(underDab[2], withoutDab[2] + 10);
    EXPECT_FALSE(saveArtefactPng("editor_paint_height.png", rgba, kWidth, kHeight).empty());

    module->setViewMode(1);
    EXPECT_FALSE(node->innerCircle->visible);
    EXPECT_FALSE(node->outerCircle->visible);
}

// What a Paint Height dab changed in the height map: the sprite-pixel bounds [x0, x1] and
// [y0, y1] (image x from the left, y from the top) of every change and of the full-strength
// zone.
struct paintedArea {
    std::array<int, 4> reach = {1 << 30, -1, 1 << 30, -1};
    std::array<int, 4> full = {1 << 30, -1, 1 << 30, -1};
};

paintedArea paintedBetween(const cv::Mat& before, const cv::Mat& after) {
    paintedArea area;
    float most = 0.0f;
    for (int i = 0; i < after.rows; ++i)
        for (int j = 0; j < after.cols; ++j)
            most = std::max(most, after.at<float>(i, j) - before.at<float>(i, j));
    auto widen = [](std::array<int, 4>& box, int x, int y) {
        box = {std::min(box[0], x), std::max(box[1], x), std::min(box[2], y), std::max(box[3], y)};
    };
    // The engine's maps are transposed: row i is image column i.
    for (int i = 0; i < after.rows; ++i)
        for (int j = 0; j < after.cols; ++j) {
            const float change = after.at<float>(i, j) - before.at<float>(i, j);
            if (change > 0.0f) widen(area.reach, i, j);
            if (change >= most * 0.9999f) widen(area.full, i, j);
        }
    return area;
}

TEST_F(EditorFrameGl, BrushRingAndPreviewShowWhatTheStrokePaints) {
    FixtureOptions options;
    options.size = 256;
    open(options);
    frames(101);
    module->setPaintMode(1);
    module->heightAffectSlider->setValue(0.3f);
    module->heightFalloffSlider->setValue(0.3f);
    const int r = static_cast<int>(module->brushInnerRadius() * 20.0f);
    const int reach = r + static_cast<int>(module->brushFalloffRadius() * 20.0f);
    ASSERT_EQ(r, 18);
    ASSERT_EQ(reach, 38);
    // A tall relief and a low light, so that what was painted shows in the pictures.
    module->heightDepthBox->setValue("60");
    module->heightStrengthSlider->setValue(1.0f);
    module->generalLightZSlider->setValue(0.0f);
    // Two zoom levels, the second panned as well: two and five view pixels a sprite pixel.
    struct Level {
        float zoom;
        std::array<float, 2> centre;
        std::array<float, 2> dab;
        const char* artefact;
    };
    const Level levels[] = {{1.0f, {0.0f, 0.0f}, {1.5f, 0.5f}, "brush_indicators_zoom1.png"},
                            {2.5f, {-1.5f, 0.5f}, {-2.0f, 1.0f}, "brush_indicators_zoom2.png"}};
    for (const Level& level : levels) {
        SCOPED_TRACE(level.artefact);
        module->zoom(level.zoom);
        module->viewCentre = level.centre;
        module->setViewSize(module->viewWidth, module->viewHeight);
        frames(1);
        // A stroke's frame rebuilds the entities, so the sprite is looked up each time.
        const renderBasicTextureEntity& sprite = *module->litSpriteEntity;
        const float spritePixel = sprite.quadWidth / sprite.texture->width;
        const std::array<float, 2> far = {level.centre[0] + 1000.0f, 0.0f};
        auto hover = [&](const std::array<float, 2>& point) {
            const std::array<float, 2> pixel = module->worldToView(point, kWidth, kHeight);
            module->screen->cursorPosCallbackEvent(pixel[0], pixel[1]);
            module->dragActive = false;
            module->addStrokePoint(point);
        };
        hover(level.dab);
        frames(1);
        const std::vector<unsigned char> ring = pixels();
        hover(far);
        frames(1);
        const std::vector<unsigned char> bare = pixels();
        module->strokePoints = {level.dab};
        frames(1);
        const std::vector<unsigned char> preview = pixels();

        const cv::Mat before = NMapTools::nmapManagerInstance.depthMap.clone();
        module->applyStroke(far);
        const paintedArea painted = paintedBetween(before, NMapTools::nmapManagerInstance.depthMap);
        ASSERT_GE(painted.reach[1], painted.reach[0]);

        // Sprite-pixel edges to view pixels.
        auto viewX = [&](float edge) {
            const float x = sprite.position.x - sprite.quadWidth / 2 + edge * spritePixel;
            return module->worldToView({x, 0.0f}, kWidth, kHeight)[0];
        };
        auto viewY = [&](float edge) {
            const float y = sprite.position.y + sprite.quadHeight / 2 - edge * spritePixel;
            return module->worldToView({0.0f, y}, kWidth, kHeight)[1];
        };
        const std::array<float, 2> centre = module->worldToView(level.dab, kWidth, kHeight);
        const float pixelOnScreen = viewX(1.0f) - viewX(0.0f);
        const float tolerance = pixelOnScreen + 1.0f;
        const int row = static_cast<int>(centre[1]), column = static_cast<int>(centre[0]);
        struct Axis {
            bool horizontal;
            int line;
            float reachLow, reachHigh, fullLow, fullHigh;
        };
        const Axis axes[] = {
            {true, row, viewX(painted.reach[0]), viewX(painted.reach[1] + 1.0f),
             viewX(painted.full[0]), viewX(painted.full[1] + 1.0f)},
            {false, column, viewY(painted.reach[2]), viewY(painted.reach[3] + 1.0f),
             viewY(painted.full[2]), viewY(painted.full[3] + 1.0f)},
        };
        for (const Axis& axis : axes) {
            SCOPED_TRACE(axis.horizontal ? "along the row" : "along the column");
            // The preview: one filled circle of the dab's reach.
            const auto dab = changedRuns(preview, bare, axis.horizontal, axis.line);
            ASSERT_FALSE(dab.empty());
            EXPECT_NEAR(dab.front()[0], axis.reachLow, tolerance);
            EXPECT_NEAR(dab.back()[1] + 1.0f, axis.reachHigh, tolerance);
            // The ring: the middles of its outer and inner circle lines.
            const auto lines = changedRuns(ring, bare, axis.horizontal, axis.line);
            ASSERT_EQ(lines.size(), 4u);
            auto middle = [](const std::array<int, 2>& run) {
                return (run[0] + run[1] + 1) / 2.0f;
            };
            EXPECT_NEAR(middle(lines[0]), axis.reachLow, tolerance);
            EXPECT_NEAR(middle(lines[3]), axis.reachHigh, tolerance);
            EXPECT_NEAR(middle(lines[1]), axis.fullLow, tolerance);
            EXPECT_NEAR(middle(lines[2]), axis.fullHigh, tolerance);
        }

        // The painted relief with the ring over it, then with the preview as well, for a
        // person to look at.
        module->moveLight({level.dab[0] - 3.0f, level.dab[1] + 3.0f});
        hover(level.dab);
        frames(2);
        EXPECT_FALSE(
            saveArtefactPng(std::string("ring_") + level.artefact, pixels(), kWidth, kHeight)
                .empty());
        module->strokePoints = {level.dab};
        frames(1);
        EXPECT_FALSE(saveArtefactPng(level.artefact, pixels(), kWidth, kHeight).empty());
        module->strokePoints.clear();
    }
}

TEST_F(EditorFrameGl, BrushRingHiddenOverAPanelAndWithoutALitSprite) {
    open();
    frames(2);
    module->setPaintMode(1);
    auto* node = dynamic_cast<weightFalloffCircleNode*>(
        module->game->findDirectibleObject("ui", "paint_node"));
    ASSERT_NE(node, nullptr);
    panelkit::Window* panel = module->paintHeightWindow;
    ASSERT_TRUE(panel->visible());
    // Just inside the panel's right edge, where the ring would reach past it.
    const float edgeX = panel->position().x() + panel->width() - 3.0f;
    const float edgeY = panel->position().y() + panel->height() / 2.0f;
    const float outsideX = edgeX + 20.0f;
    auto pointAt = [this](float x, float y) {
        const renderRect& view = module->renderer->viewRect;
        module->screen->cursorPosCallbackEvent(x, y);
        module->dragActive = false;
        module->addStrokePoint({view.minX + x / kWidth * (view.maxX - view.minX),
                                view.minY + (kHeight - y) / kHeight * (view.maxY - view.minY)});
    };
    pointAt(outsideX, edgeY);
    frames(1);
    EXPECT_TRUE(node->outerCircle->visible);
    pointAt(edgeX, edgeY);
    frames(1);
    EXPECT_FALSE(node->innerCircle->visible);
    EXPECT_FALSE(node->outerCircle->visible);
    const std::vector<unsigned char> overPanel = pixels();
    // Nothing of the ring peeks out beside the panel: the frame equals one with the ring out
    // of the view.
    module->screen->cursorPosCallbackEvent(kWidth * 0.75, kHeight / 2.0);
    module->addStrokePoint({1000.0f, 0.0f});
    frames(1);
    EXPECT_TRUE(node->outerCircle->visible);
    const std::vector<unsigned char> ringAway = pixels();
    for (int y = static_cast<int>(edgeY) - 30; y <= edgeY + 30; y += 5)
        EXPECT_TRUE(changedRuns(overPanel, ringAway, true, y).empty()) << y;
    pointAt(outsideX, edgeY);
    frames(1);
    EXPECT_TRUE(node->outerCircle->visible);

    // Without a lit sprite nothing can be painted.
    module->litSpriteEntity->dead = true;
    module->litSpriteEntity = nullptr;
    module->renderer->purgeDeadEntities();
    frames(1);
    EXPECT_FALSE(node->innerCircle->visible);
    EXPECT_FALSE(node->outerCircle->visible);
}

TEST_F(EditorFrameGl, EncodingPercentageIsDrawnOverTheRecordWindow) {
    open();
    frames(101);
    module->setViewMode(3);
    module->setAnimationMode(1);
    ASSERT_TRUE(module->recordWindow->visible());
    WinVideoRecordHelper output;
    module->videoOutput = &output;
    frames(1);
    const std::vector<unsigned char> idle = pixels();
    output.doneFlag = false;
    output.percent = 27;
    frames(1);
    const std::vector<unsigned char> encoding = pixels();
    // The text's white glyphs over the window, which is dark where the text runs.
    panelkit::Window* window = module->recordWindow;
    int whiter = 0;
    for (int y = 20; y < 50; ++y)
        for (int x = 10; x < std::min(400, window->position().x() + window->width()); ++x) {
            const std::array<int, 4> now = probe(encoding, x, y);
            if (now[0] > 240 && now[1] > 240 && now[2] > 240 && probe(idle, x, y)[0] < 200)
                ++whiter;
        }
    EXPECT_GT(whiter, 300);
    EXPECT_FALSE(
        saveArtefactPng("editor_encoding_over_record.png", encoding, kWidth, kHeight).empty());
    output.doneFlag = true;
    module->videoOutput = nullptr;
}

TEST_F(EditorFrameGl, WindowsDraggedOutOfTheViewSnapBack) {
    open();
    frames(1);
    module->generalWindow->setPosition(kWidth - 50, -40);
    frames(1);
    EXPECT_EQ(module->generalWindow->position().x(), kWidth - module->generalWindow->width());
    EXPECT_EQ(module->generalWindow->position().y(), 0);
}

TEST_F(EditorFrameGl, RecordButtonNeedsAnOutputThatIsDone) {
    open();
    frames(1);
    EXPECT_FALSE(module->recordButton->enabled());
    WinVideoRecordHelper output;
    module->videoOutput = &output;
    frames(1);
    EXPECT_TRUE(module->recordButton->enabled());
    output.doneFlag = false;
    frames(1);
    EXPECT_FALSE(module->recordButton->enabled());
    output.doneFlag = true;
    module->videoOutput = nullptr;
}

TEST_F(EditorFrameGl, HoveredIconShowsItsLabelInsteadOfTheHint) {
    NVGcontext* recording = nvgCreateRecording(NVG_ANTIALIAS);
    open(FixtureOptions(), recording);
    frames(101);
    const renderRect view = module->renderer->viewRect;
    auto world = [&view](float px, float py) {
        return std::array<float, 2>{view.minX + px / kWidth * (view.maxX - view.minX),
                                    view.minY + (kHeight - py) / kHeight * (view.maxY - view.minY)};
    };
    const float top = kHeight - 110.0f;
    struct Case {
        float px, py;
        int slot;
        const char* label;
    };
    const Case cases[] = {
        {109.5f, top + 99.5f, 0, "Normal Map"},  // bottom-right corner of the current icon
        {180.0f, top + 35.0f, 1, "View Ambient Map"},  {300.0f, top + 10.0f, 2, "View Normal Map"},
        {480.0f, top + 65.0f, 3, "Animation Preview"}, {600.0f, top + 50.0f, -1, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(module->hitTestViewIcons(world(c.px, c.py), kWidth, kHeight), c.slot) << c.px;
        module->lastPointer = world(c.px, c.py);
        nvgClearRecording(recording);
        frames(1);
        bool label = false, hint = false;
        for (const NVGrecordedCall& call : nvgRecordedCalls(recording)) {
            if (call.name != "nvgText") continue;
            if (c.label && call.text == c.label) label = true;
            if (call.text == "ALT+Drag Moves Light") hint = true;
        }
        EXPECT_EQ(label, c.label != nullptr) << c.px;
        EXPECT_EQ(hint, c.label == nullptr) << c.px;
    }
    module = nullptr;
    nvgDeleteRecording(recording);
}

TEST_F(EditorFrameGl, ReferenceSwitchFollowsTheEngine) {
    open();
    for (bool active : {true, false, true}) {
        NMapTools::nmapManagerInstance.useRefNormal = active;
        module->refreshReferenceSwitch();
        EXPECT_EQ(module->refActiveCheck->checked(), active);
    }
}
