/*
 * Times an editor-like scene drawn offscreen into a 1280 × 720 framebuffer, against a clear of the
 * same target, and also times a 2048 × 2048 texture upload. scene() builds one editorScene lazily,
 * and the registered benchmarks and main's own timings all share it. If no GL context is
 * available, its renderer stays null and every benchmark skips with an error. Every timed step
 * ends in glFinish, so the GPU work is counted. main runs the registered benchmarks first, then
 * times drawing and clearing itself, prints their ratio, and then times the upload.
 */
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "render/render_manager.h"
#include "render/render_offscreen_object.h"
#include "render/render_texture_entity.h"
#include "render/render_triangles_entity.h"
#include "render/shader_program.h"
#include "render/texture_object.h"
#include "support/gl_test_context.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Sends the renderer's own log lines to /dev/null while it lives.
class quietStdout {
public:
    quietStdout() {
        // The flush comes first, so output already buffered reaches the real stdout and not
        // /dev/null. The dup keeps the original descriptor 1 for the destructor to restore.
        std::fflush(stdout);
        saved = dup(1);
        const int sink = open("/dev/null", O_WRONLY);
        dup2(sink, 1);
        close(sink);
    }
    ~quietStdout() {
        // A second flush here keeps the renderer's buffered lines out of the restored stdout.
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }

private:
    int saved = -1;
};

// Bytes follow (i × 31 + seed × 17) & 0xFF, with every fourth byte forced to 255 as alpha.
// Example: i = 1 with seed 0 gives 31.
std::vector<unsigned char> pattern(int width, int height, int seed) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<unsigned char>((i * 31 + seed * 17) & 0xFF);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

// An editor-like scene: a lit sprite filling the target, two overlay quads, a lit mesh.
struct editorScene {
    // This context only supplies GL. The frames are drawn into target's framebuffer at the full
    // benchmark size.
    GlTestContext gl{64, 64};
    std::unique_ptr<renderManager> renderer;
    std::unique_ptr<renderOffScreenObject> target;
    std::vector<std::unique_ptr<textureObject>> textures;

    editorScene() {
        quietStdout quiet;
        // Returning here leaves renderer null, which the benchmarks and main check for.
        if (!gl.ok()) return;
        // The view is centred on the origin, from -640 to 640 across and -360 to 360 up.
        const renderRect view{-kWidth / 2.0f, -kHeight / 2.0f, kWidth / 2.0f, kHeight / 2.0f};
        renderer = std::make_unique<renderManager>(renderRect{0, 0, kWidth, kHeight}, view,
                                                   renderRect{-4096, -4096, 4096, 4096});
        renderer->depthTest = false;
        target = std::make_unique<renderOffScreenObject>(kWidth, kHeight);
        target->createTargets();
        shaderProgram* standard = renderer->loadShaderProgramFromFiles(155, 152);
        shaderProgram* ambient = renderer->loadShaderProgramFromFiles(155, 160);
        shaderProgram* base = renderer->loadShaderProgramFromFiles(139, 135);
        // Every program is built before any frame is timed, so compiling never lands in a measured
        // draw.
        for (shaderProgram* p : renderer->shaders->programs) p->buildIfNeeded();
        textureObject* maps[4];
        // The four 512 × 512 textures serve as the colour, normal, ambient and specular maps.
        for (int i = 0; i < 4; ++i) maps[i] = makeTexture(512, 512, i);

        auto* sprite = new renderBasicTextureEntity(nullptr, base, maps[0]);
        sprite->quadWidth = kWidth;
        sprite->quadHeight = kHeight;
        sprite->lit = true;
        sprite->litProgram = standard;
        sprite->litAmbientProgram = ambient;
        sprite->normalTexture = maps[1];
        sprite->ambientTexture = maps[2];
        sprite->specularTexture = maps[3];
        sprite->lightPos = {100, 50, 200};
        sprite->eyePos = {0, 0, 500};
        renderer->addEntity(sprite);

        for (float x : {-300.0f, 300.0f}) {
            auto* overlay = new renderBasicTextureEntity(nullptr, base, makeTexture(64, 64, 9));
            // Layer 2 holds the overlay quads.
            overlay->layer = 2;
            overlay->quadWidth = overlay->quadHeight = 64;
            overlay->position = {x, 200};
            renderer->addEntity(overlay);
        }
        renderer->addEntity(makeMesh(standard, ambient, maps));
    }

    ~editorScene() {
        quietStdout quiet;
        textures.clear();
        target.reset();
        renderer.reset();
    }

    textureObject* makeTexture(int width, int height, int seed) {
        const std::vector<unsigned char> rgba = pattern(width, height, seed);
        // The scene owns the textures. The raw pointers handed to entities stay valid until the
        // destructor clears this vector.
        textures.push_back(std::make_unique<textureObject>(rgba.data(), width, height, 0, 1, 1, 0));
        return textures.back().get();
    }

    // A 100 x 50 grid: 5,000 points.
    renderGeneralTrianglesEntity* makeMesh(shaderProgram* standard, shaderProgram* ambient,
                                           textureObject* const* maps) {
        // Vertices run from x -300 to 294 and y -150 to 144, with uv 0 to 1 at the edges. There
        // are 49 × 99 cells of two triangles each, giving 9,702 triangles and 29,106 indices.
        const int columns = 100, rows = 50;
        std::vector<float> points, uvs;
        std::vector<std::uint32_t> indices;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                points.insert(points.end(), {c * 6.0f - 300, r * 6.0f - 150, 1});
                uvs.insert(uvs.end(), {c / 99.0f, r / 49.0f});
            }
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < columns; ++c) {
                // Cell i is split into the triangles (i, i+1, i+columns) and (i+1, i+columns+1,
                // i+columns).
                const std::uint32_t i = r * columns + c;
                indices.insert(indices.end(),
                               {i, i + 1, i + columns, i + 1, i + columns + 1, i + columns});
            }
        auto* mesh = new renderGeneralTrianglesEntity(standard, maps[0]);
        mesh->setMeshGeometry(points.data(), indices.data(), uvs.data(), columns * rows,
                              static_cast<int>(indices.size()));
        mesh->lit = mesh->fullLit = true;
        mesh->litProgram = standard;
        mesh->fullLitProgram = ambient;
        mesh->normalTexture = maps[1];
        mesh->ambientTexture = maps[2];
        mesh->specularTexture = maps[3];
        mesh->lightPos = {100, 50, 200};
        return mesh;
    }

    void clearTarget() {
        // Both drawFrame and clearOnly start here, so the ratio in main measures what drawing adds
        // on top of a clear.
        glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void drawFrame() {
        clearTarget();
        renderer->drawFrame(nullptr, target->framebuffer);
        glFinish();
    }

    void clearOnly() {
        clearTarget();
        glFinish();
    }
};

// The scene is built on the first call and destroyed at program exit, after main returns.
editorScene& scene() {
    static editorScene instance;
    return instance;
}

template <typename Step>
double millisecondsPerRun(Step step, int runs) {
    // One untimed warm-up call, then the mean over runs. Example: 20 runs in 50 ms gives 2.5.
    step();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) step();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    return elapsed.count() / runs;
}

void BM_DrawFrame(benchmark::State& state) {
    editorScene& s = scene();
    if (!s.renderer) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    for (auto _ : state) s.drawFrame();
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond);

void BM_ClearOnly(benchmark::State& state) {
    editorScene& s = scene();
    if (!s.renderer) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    for (auto _ : state) s.clearOnly();
}
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond);

void BM_TextureUpload2048(benchmark::State& state) {
    editorScene& s = scene();
    if (!s.renderer) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    const std::vector<unsigned char> rgba = pattern(2048, 2048, 3);
    quietStdout quiet;
    for (auto _ : state) {
        // The texture is created and destroyed each iteration. glFinish waits until the upload is
        // done.
        textureObject texture(rgba.data(), 2048, 2048, 0, 1, 1, 0);
        glFinish();
    }
}
BENCHMARK(BM_TextureUpload2048)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    editorScene& s = scene();
    // Without a context the benchmarks above have already skipped, and there is nothing for main
    // to time.
    if (!s.renderer) return 1;
    const double frame = millisecondsPerRun([&] { s.drawFrame(); }, 20);
    const double clear = millisecondsPerRun([&] { s.clearOnly(); }, 20);
    std::printf("drawFrame %dx%d: %.3f ms, clear: %.3f ms\n", kWidth, kHeight, frame, clear);
    // Example: a 3.0 ms frame over a 0.5 ms clear prints 6.000.
    std::printf("ratio drawFrame %dx%d %.3f\n", kWidth, kHeight, frame / clear);
    const std::vector<unsigned char> rgba = pattern(2048, 2048, 5);
    double upload = 0.0;
    {
        // The texture constructor's log lines are silenced only around the upload timing.
        quietStdout quiet;
        upload = millisecondsPerRun(
            [&] {
                textureObject texture(rgba.data(), 2048, 2048, 0, 1, 1, 0);
                glFinish();
            },
            10);
    }
    std::printf("textureUpload 2048x2048: %.3f ms\n", upload);
    benchmark::Shutdown();
    return 0;
}
