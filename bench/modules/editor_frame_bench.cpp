// The editor's frame and its texture reload after an edit. One editor frame (update) in view
// mode 0 with the General window open over a 1024 x 1024 sprite is printed as a ratio to the
// renderer's drawFrame alone in the same module, the two timed in turn in one loop; rebuildEntities
// after an edit that rewrote "normal.png" only is printed as a ratio to a rebuild that reloads
// every map. Every timing ends with glFinish. Run under xvfb-run with a screen of at least 1920 x
// 1080.
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "modules/normal_module.h"
#include "modules/support/fixture_project.h"
#include "normalmap/nmap_manager.h"
#include "render/render_manager.h"
#include "support/best_time_reporter.h"
#include "support/gl_test_context.h"
#include "toolkit/screen.h"

namespace {

constexpr int kContextWidth = 1920;
constexpr int kContextHeight = 1080;
// Past the 100 frames of the view-mode banner.
constexpr int kWarmUpFrames = 110;
constexpr int kAlternatingRounds = 200;

class quietStdout {
public:
    quietStdout() {
        std::fflush(stdout);
        saved = dup(1);
        const int sink = open("/dev/null", O_WRONLY);
        dup2(sink, 1);
        close(sink);
    }
    ~quietStdout() {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }

private:
    int saved = -1;
};

GlTestContext& context() {
    static GlTestContext gl(kContextWidth, kContextHeight);
    return gl;
}

// An editor on a fixture project of the sprite size, as the editor view builds it.
struct editorSetup {
    std::unique_ptr<FixtureProject> project;
    // The engine as it was with this project open.
    NMapTools::nmapManager engine;
    SXNormalModule* module = nullptr;
};

// Emptied at the end of main, while the engine still exists.
std::map<std::array<int, 3>, std::unique_ptr<editorSetup>>& editors() {
    static std::map<std::array<int, 3>, std::unique_ptr<editorSetup>> cache;
    return cache;
}

editorSetup& editorFor(int spriteSize, int width, int height) {
    auto& slot = editors()[{spriteSize, width, height}];
    if (slot) return *slot;
    slot = std::make_unique<editorSetup>();
    quietStdout quiet;
    FixtureOptions options;
    options.size = spriteSize;
    // Each editor gets its own project; the engine holds the last one opened.
    slot->project = std::make_unique<FixtureProject>(options);
    slot->engine = NMapTools::nmapManagerInstance;
    NMapTools::currentProjectPath = slot->project->path();
    slot->module = makeModule<SXNormalModule>();
    SXNormalModule& module = *slot->module;
    module.init();
    module.aspectRatio = static_cast<float>(width) / height;
    module.texturesDirty = true;
    module.setViewMode(0);
    for (int i = 0; i < kWarmUpFrames; ++i) module.update(width, height);
    glFinish();
    return *slot;
}

bool contextReady(benchmark::State& state) {
    if (context().ok()) return true;
    state.SkipWithError("no GL context (run under xvfb-run)");
    return false;
}

std::string sizeName(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// One editor frame and one drawFrame alone, in milliseconds, each ending with glFinish.
std::array<double, 2> timeFramePair(int width, int height) {
    editorSetup& setup = editorFor(1024, width, height);
    SXNormalModule& module = *setup.module;
    NMapTools::currentProjectPath = setup.project->path();
    using clock = std::chrono::steady_clock;
    const clock::time_point start = clock::now();
    module.update(width, height);
    glFinish();
    const clock::time_point middle = clock::now();
    module.renderer->drawFrame(module.bodies, 0);
    glFinish();
    const clock::time_point end = clock::now();
    const std::chrono::duration<double, std::milli> frame = middle - start, draw = end - middle;
    return {frame.count(), draw.count()};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The editor frame over drawFrame, both sizes timed alternately in one loop so that a change
// of load reaches both sides of each ratio alike; medians of the rounds.
void alternatingFrames(const std::vector<std::pair<int, int>>& sizes, int rounds) {
    if (!context().ok()) {
        std::printf("editorFrame: no GL context (run under xvfb-run)\n");
        return;
    }
    std::vector<std::vector<double>> frames(sizes.size()), draws(sizes.size());
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < sizes.size(); ++i) {
            const std::array<double, 2> pair = timeFramePair(sizes[i].first, sizes[i].second);
            frames[i].push_back(pair[0]);
            draws[i].push_back(pair[1]);
        }
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string name = sizeName(sizes[i].first, sizes[i].second);
        const double frame = median(frames[i]), draw = median(draws[i]);
        if (frame <= 0 || draw <= 0) continue;
        std::printf("editorFrame %s: %.3f ms, drawFrame: %.3f ms (medians of %d)\n", name.c_str(),
                    frame, draw, rounds);
        std::printf("ratio editorFrame %s %.3f\n", name.c_str(), frame / draw);
    }
}

// The two overlay frames of update on their own: the icon row and the panels.
void overlayFrame(benchmark::State& state, int width, int height, bool icons) {
    if (!contextReady(state)) return;
    SXNormalModule& module = *editorFor(1024, width, height).module;
    for (auto _ : state) {
        if (icons)
            module.drawViewIcons(width, height);
        else
            module.screen->drawWidgets(width, height);
        glFinish();
    }
}

// Rewrites "normal.png" as an edit does, outside the timing, then rebuilds. With reloadAll the
// stamps are forgotten first, so every map is read again.
void rebuildAfterNormalEdit(benchmark::State& state, int spriteSize, bool reloadAll) {
    if (!contextReady(state)) return;
    editorSetup& setup = editorFor(spriteSize, 1280, 720);
    SXNormalModule& module = *setup.module;
    NMapTools::currentProjectPath = setup.project->path();
    quietStdout quiet;
    for (auto _ : state) {
        state.PauseTiming();
        setup.engine.saveNormalPng(setup.project->path());
        if (reloadAll)
            for (fileStamp& stamp : module.textureStamps) stamp = fileStamp();
        glFinish();
        state.ResumeTiming();
        module.rebuildEntities();
        glFinish();
    }
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer initializer;
    if (!initializer.IsOk()) return 1;
    wxInitAllImageHandlers();
    benchmark::Initialize(&argc, argv);
    const std::pair<int, int> frameSizes[] = {{1280, 720}, {1920, 1080}};
    for (const auto& size : frameSizes) {
        const std::string name = sizeName(size.first, size.second);
        benchmark::RegisterBenchmark(("viewIcons/" + name).c_str(), overlayFrame, size.first,
                                     size.second, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("widgets/" + name).c_str(), overlayFrame, size.first,
                                     size.second, false)
            ->Unit(benchmark::kMillisecond);
    }
    const int spriteSizes[] = {1024, 2048};
    for (int size : spriteSizes) {
        const std::string name = sizeName(size, size);
        benchmark::RegisterBenchmark(("rebuildEntities/" + name).c_str(), rebuildAfterNormalEdit,
                                     size, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("rebuildAllMaps/" + name).c_str(), rebuildAfterNormalEdit,
                                     size, true)
            ->Unit(benchmark::kMillisecond);
    }
    ratioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto time = [&reporter](const std::string& name) {
        const auto found = reporter.times.find(name);
        return found == reporter.times.end() ? 0.0 : found->second;
    };
    alternatingFrames({std::begin(frameSizes), std::end(frameSizes)}, kAlternatingRounds);
    for (int size : spriteSizes) {
        const std::string name = sizeName(size, size);
        const double edit = time("rebuildEntities/" + name);
        const double all = time("rebuildAllMaps/" + name);
        if (edit <= 0 || all <= 0) continue;
        std::printf("rebuildEntities %s: %.3f ms, every map reloaded: %.3f ms\n", name.c_str(),
                    edit, all);
        std::printf("ratio rebuildEntities %s %.3f\n", name.c_str(), edit / all);
    }
    editors().clear();
    benchmark::Shutdown();
    return 0;
}
