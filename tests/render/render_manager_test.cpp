/*
 * Drives renderManager through RenderFixture. Each test adds textured quads or meshes, draws one
 * frame into the off-screen target and reads back single pixels, or inspects the manager's fields
 * after a call. The tests cover view clamping, the world and perspective matrices, layer and list
 * order, hidden and dead entities, premultiplied blending and blend-off, image orientation and
 * scissor indices. They also cover unusable programs, meshes, localGame's texture cache and the
 * glow path. Window pixel (x, y) lies at world (x + 0.5 - 16, y + 0.5 - 16).
 */
#include <GL/glew.h>

#include "render/basic_game.h"
#include "render/body_manager.h"
#include "render/render_texture_entity.h"
#include "render/render_triangles_entity.h"
#include "render_test_support.h"

namespace {

using RenderManagerTest = RenderFixture;

const Pixel kRed = {255, 0, 0, 255};
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};
const Pixel kClear = {0, 0, 0, 0};

// Checks all four channels within the tolerance, and each failure names its channel.
void expectNear(const Pixel& actual, const Pixel& expected, int tolerance = 1) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

}  // namespace

TEST_F(RenderManagerTest, ClampsTheViewIntoTheWorld) {
    struct Case {
        renderRect view;
        renderRect expected;
    };
    // The fixture's world spans -512 to 1024 on both axes, and each view keeps its size while
    // moving inside. The first view is 8 past the left edge and moves right by 8; the second ends
    // 76 past 1024 and moves left by 76. The 2000-wide view is wider than the 1536-wide world: it
    // ends with its max edge on 1024 and its min edge at -976.
    const Case cases[] = {
        {{-520, 0, -490, 30}, {-512, 0, -482, 30}},
        {{1070, 0, 1100, 30}, {994, 0, 1024, 30}},
        {{0, -600, 30, -570}, {0, -512, 30, -482}},
        {{-1000, 1000, -970, 1100}, {-512, 924, -482, 1024}},
        {{-1000, -1000, 1000, 1000}, {-976, -976, 1024, 1024}},
        {{-15, -15, 15, 15}, {-15, -15, 15, 15}},
    };
    for (const Case& c : cases) {
        renderer->viewRect = c.view;
        renderer->clampViewToWorld();
        EXPECT_FLOAT_EQ(renderer->viewRect.minX, c.expected.minX);
        EXPECT_FLOAT_EQ(renderer->viewRect.maxX, c.expected.maxX);
        EXPECT_FLOAT_EQ(renderer->viewRect.minY, c.expected.minY);
        EXPECT_FLOAT_EQ(renderer->viewRect.maxY, c.expected.maxY);
    }
}

TEST_F(RenderManagerTest, LayerPassBuildsWorldAndPerspectiveMatrices) {
    renderer->viewRect = {-10, 0, 30, 20};
    drawFrame();
    const float* w = renderer->worldMatrix;
    // The world matrix is orthographic over the 40 by 20 view. The diagonal holds 2/40, 2/20 and a
    // depth span of 2000, and the view centre (10, 10) over the half-sizes 20 and 10 gives -0.5
    // and -1.
    EXPECT_FLOAT_EQ(w[0], 2.0f / 40);
    EXPECT_FLOAT_EQ(w[5], 2.0f / 20);
    EXPECT_FLOAT_EQ(w[10], -2.0f / 2000);
    EXPECT_FLOAT_EQ(w[12], -0.5f);
    EXPECT_FLOAT_EQ(w[13], -1.0f);
    const float* p = renderer->perspectiveMatrix;
    EXPECT_NEAR(p[0], 1.8106600f, 1e-5);
    EXPECT_NEAR(p[5], 2.4142134f, 1e-5);
    EXPECT_FLOAT_EQ(p[10], -1.0000022649765015f);
    // p[11] of -1 and p[15] of 0 put -z into w, the usual perspective form.
    EXPECT_FLOAT_EQ(p[11], -1.0f);
    EXPECT_FLOAT_EQ(p[15], 0.0f);
    // The translation by minus the view centre (10, 10) comes first.
    EXPECT_NEAR(p[12], -10 * p[0], 1e-4);
    EXPECT_NEAR(p[13], -10 * p[5], 1e-4);
    EXPECT_NEAR(p[14], -0.20000022649765015f, 1e-6);
}

TEST_F(RenderManagerTest, WorldMatrixFollowsTheBodyManagersShake) {
    bodyManager bodies(-512, -512, 512, 512, 0, -980, 5000);
    bodies.shakeOffset = {2, 0};
    renderer->viewRect = {-16, -16, 16, 16};
    capturedStdout([&] { renderer->drawFrame(&bodies, target->framebuffer); });
    // The view is centred on the origin, so the only translation is the shake: -2 units times 2/32
    // per unit.
    EXPECT_FLOAT_EQ(renderer->worldMatrix[12], -4.0f / 32);
}

TEST_F(RenderManagerTest, LayersDrawOneThenZeroThenTwoInListOrder) {
    shaderProgram* base = program(139, 135);
    // Quads keep their default size. The x positions -12, 0 and 12 put each pair under one of the
    // sampled window columns 4, 16 and 28.
    auto addQuad = [&](Pixel colour, int layer, float x) {
        auto* quad = new renderBasicTextureEntity(nullptr, base, solidTexture(colour));
        quad->layer = layer;
        quad->position = {x, 0};
        renderer->addEntity(quad);
        return quad;
    };
    // Left half: layer 2 red over layer 0 green. Middle: layer 0 blue over layer 1 red.
    addQuad(kRed, 2, -12);
    addQuad(kGreen, 0, -12);
    addQuad(kBlue, 0, 0);
    addQuad(kRed, 1, 0);
    // Right: two quads of one layer, the later one on top.
    addQuad(kGreen, 0, 12);
    addQuad(kRed, 0, 12);
    drawFrame();
    expectNear(pixel(4, 16), kRed);
    expectNear(pixel(16, 16), kBlue);
    expectNear(pixel(28, 16), kRed);
    // addEntity also sets the entity's manager back-pointer.
    EXPECT_EQ(renderer->entities[0]->manager, renderer.get());
}

TEST_F(RenderManagerTest, InvisibleAndDeadEntities) {
    shaderProgram* base = program(139, 135);
    auto* hidden = new renderBasicTextureEntity(nullptr, base, solidTexture(kRed));
    hidden->quadWidth = hidden->quadHeight = 32;
    hidden->visible = false;
    auto* dying = new renderBasicTextureEntity(nullptr, base, solidTexture(kGreen));
    dying->quadWidth = 8;
    renderer->addEntity(hidden);
    renderer->addEntity(dying);
    // The entity is marked dead after it is added. The next frame still draws it, as the green
    // centre shows, while the hidden quad is not drawn and leaves the corner clear.
    dying->dead = true;
    drawFrame();
    expectNear(pixel(16, 16), kGreen);
    expectNear(pixel(2, 2), kClear);
    // Purging removes only the dead entity. The hidden one remains and draws red once it is
    // visible.
    renderer->purgeDeadEntities();
    ASSERT_EQ(renderer->entities.size(), 1u);
    EXPECT_EQ(renderer->entities[0].get(), hidden);
    hidden->visible = true;
    drawFrame();
    expectNear(pixel(16, 16), kRed);
}

TEST_F(RenderManagerTest, EntityOfARemovedBodyDies) {
    shaderProgram* base = program(139, 135);
    physicsBody body;
    auto* quad = new renderBasicTextureEntity(&body, base, solidTexture(kRed));
    renderer->addEntity(quad);
    EXPECT_EQ(quad->forwardToBody(1, 2, 3), 7);
    drawFrame();
    EXPECT_FALSE(quad->dead);
    // The entity is not marked dead on the frame before the body's removal mark, only on the frame
    // after it.
    body.removeMark = true;
    drawFrame();
    EXPECT_TRUE(quad->dead);
}

TEST_F(RenderManagerTest, BlendsPremultipliedColour) {
    shaderProgram* base = program(139, 135);
    auto* under = new renderBasicTextureEntity(nullptr, base, solidTexture({200, 100, 0, 255}));
    under->quadWidth = under->quadHeight = 32;
    renderer->addEntity(under);
    auto* over = new renderBasicTextureEntity(nullptr, base, solidTexture({0, 0, 128, 128}));
    over->quadWidth = 16;
    over->position = {-8, 0};
    renderer->addEntity(over);
    auto* faded = new renderBasicTextureEntity(nullptr, base, solidTexture({0, 255, 0, 255}));
    faded->quadWidth = 16;
    faded->position = {8, 0};
    faded->alpha = 0.5f;
    faded->color = {1, 1, 1};
    renderer->addEntity(faded);
    drawFrame();
    // src + dst * (1 - src alpha)
    expectNear(pixel(4, 16), {100, 50, 128, 255}, 2);
    expectNear(pixel(28, 16), {100, 178, 0, 255}, 2);
}

TEST_F(RenderManagerTest, AlphaZeroDrawsNothingAndKeepsBlending) {
    shaderProgram* base = program(139, 135);
    // One quad with blending on and one with it off, both at alpha 0. Neither may change the
    // target, and blending must still be enabled after the frame.
    for (bool blendOff : {false, true}) {
        auto* quad = new renderBasicTextureEntity(nullptr, base, solidTexture(kRed));
        quad->quadWidth = quad->quadHeight = 32;
        quad->alpha = 0;
        quad->blendOff = blendOff;
        renderer->addEntity(quad);
    }
    drawFrame();
    expectNear(pixel(16, 16), kClear, 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(RenderManagerTest, BlendOffQuadReplacesAndRestoresBlending) {
    shaderProgram* base = program(139, 135);
    auto* under = new renderBasicTextureEntity(nullptr, base, solidTexture(kRed));
    under->quadWidth = under->quadHeight = 32;
    auto* over = new renderBasicTextureEntity(nullptr, base, solidTexture({0, 0, 0, 0}));
    over->quadWidth = over->quadHeight = 32;
    over->blendOff = true;
    renderer->addEntity(under);
    renderer->addEntity(over);
    drawFrame();
    // The transparent black quad with blend off overwrites the red with zeros instead of blending
    // over it, hence tolerance 0.
    expectNear(pixel(16, 16), kClear, 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(RenderManagerTest, QuadShowsItsImageUpright) {
    shaderProgram* base = program(139, 135);
    // Top row red, green; bottom row blue, white.
    textureObject* image = texture(2, 2,
                                   {255, 0, 0, 255, 0, 255, 0, 255,  //
                                    0, 0, 255, 255, 255, 255, 255, 255});
    auto* quad = new renderBasicTextureEntity(nullptr, base, image);
    quad->quadWidth = quad->quadHeight = 32;
    // Nearest filtering keeps each quarter a solid colour.
    quad->linearFilter = false;
    renderer->addEntity(quad);
    drawFrame();
    // pixel() counts rows from the bottom, so y 28 is the image's top row: red on the left, green
    // on the right.
    expectNear(pixel(4, 28), kRed);
    expectNear(pixel(28, 28), kGreen);
    expectNear(pixel(4, 4), kBlue);
    expectNear(pixel(28, 4), {255, 255, 255, 255});
}

TEST_F(RenderManagerTest, ScissorIndexOutsideTheListIsNone) {
    shaderProgram* base = program(139, 135);
    renderer->scissorRects = {{0, 0, 8, 8}};
    auto* clipped = new renderBasicTextureEntity(nullptr, base, solidTexture(kRed));
    clipped->quadWidth = clipped->quadHeight = 32;
    clipped->scissorIndex = 0;
    auto* stray = new renderBasicTextureEntity(nullptr, base, solidTexture(kGreen));
    stray->quadWidth = 4;
    stray->quadHeight = 4;
    // Index 5 lies past the one-entry list, so this quad draws without clipping, as the green
    // centre shows. The scissor test is off after the frame.
    stray->scissorIndex = 5;
    renderer->addEntity(clipped);
    renderer->addEntity(stray);
    drawFrame();
    // The full-size red quad shows only inside the bottom-left scissor rectangle.
    expectNear(pixel(2, 2), kRed);
    expectNear(pixel(20, 20), kClear);
    expectNear(pixel(16, 16), kGreen);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(RenderManagerTest, EntityWithoutUsableProgramDrawsNothing) {
    shaderProgram* broken = program(131, 132);
    // Building this pair yields program id 0. The loop adds entities with this program and with a
    // null one.
    ASSERT_EQ(broken->programId, 0u);
    for (shaderProgram* p : {broken, static_cast<shaderProgram*>(nullptr)}) {
        auto* quad = new renderBasicTextureEntity(nullptr, p, solidTexture(kRed));
        quad->quadWidth = quad->quadHeight = 32;
        renderer->addEntity(quad);
        auto* mesh = new renderGeneralTrianglesEntity(p, solidTexture(kRed));
        const float points[] = {-16, -16, 1, 16, -16, 1, 0, 16, 1};
        const float uvs[6] = {};
        const std::uint32_t indices[] = {0, 1, 2};
        mesh->setMeshGeometry(points, indices, uvs, 3, 3);
        renderer->addEntity(mesh);
    }
    drawFrame();
    // No quad or mesh with either program may touch the target.
    expectNear(pixel(16, 16), kClear, 0);
}

TEST_F(RenderManagerTest, PlainMeshDrawsItsTriangles) {
    shaderProgram* base = program(139, 135);
    auto* mesh = new renderGeneralTrianglesEntity(base, solidTexture(kBlue));
    const float points[] = {-16, -16, 1, 16, -16, 1, -16, 16, 1};
    const float uvs[6] = {};
    const std::uint32_t indices[] = {0, 1, 2};
    mesh->setMeshGeometry(points, indices, uvs, 3, 3);
    renderer->addEntity(mesh);
    drawFrame();
    // The triangle covers the lower-left half below the diagonal, so (4,4) is inside it and
    // (28,28) is outside.
    expectNear(pixel(4, 4), kBlue);
    expectNear(pixel(28, 28), kClear);
}

TEST_F(RenderManagerTest, GameTurnsTheDepthTestOffAndCachesNumberedTextures) {
    renderer->depthTest = true;
    bodyManager bodies(-512, -512, 512, 512, 0, -980, 5000);
    std::vector<textureObject*> list;
    {
        localGame game(renderer.get(), &bodies, &list, nullptr);
        // Constructing localGame turns the renderer's depth test off.
        EXPECT_FALSE(renderer->depthTest);
        textureObject* first = nullptr;
        textureObject* second = nullptr;
        capturedStdout([&] {
            first = game.getNumberedTexture(9001);
            second = game.getNumberedTexture(9001);
        });
        // Asking twice for number 9001 gives one cached texture and one entry in list.
        EXPECT_EQ(first, second);
        EXPECT_EQ(list.size(), 1u);
        EXPECT_EQ(first->width, 2);
    }
    // The game only lists its textures. Moving them into the fixture's textures makes TearDown
    // delete them.
    for (textureObject* t : list) textures.emplace_back(t);
}

TEST_F(RenderManagerTest, GlowPathStillDrawsTheLayers) {
    shaderProgram* base = program(139, 135);
    auto* glowing = new renderBasicTextureEntity(nullptr, base, solidTexture(kGreen));
    glowing->quadWidth = glowing->quadHeight = 32;
    glowing->glowFlag = true;
    glowing->secondGlowFlag = true;
    auto* under = new renderBasicTextureEntity(nullptr, base, solidTexture(kRed));
    under->layer = 1;
    under->quadWidth = under->quadHeight = 32;
    renderer->addEntity(glowing);
    renderer->addEntity(under);
    // Adding an entity with both glow flags makes the renderer report 2 complete glow buffers.
    EXPECT_EQ(renderer->completeGlowBuffers, 2);
    renderer->glowEnabled = true;
    drawFrame();
    // With glow on, the green layer-0 quad still covers the red layer-1 quad, both at the centre
    // and near the top-left corner.
    expectNear(pixel(16, 16), kGreen);
    expectNear(pixel(1, 30), kGreen);
}
