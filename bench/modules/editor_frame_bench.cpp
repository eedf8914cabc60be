// The editor's frame and its texture reload after an edit. One editor frame (update) in view
// mode 0 with the General window open over a 1024 x 1024 sprite is printed as a ratio to the
// renderer's drawFrame alone in the same module; rebuildEntities after an edit that rewrote
// "normal.png" only is printed as a ratio to a rebuild that reloads every map. Every timing
// ends with glFinish. Run under xvfb-run with a screen of at least 1920 x 1080.
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/init.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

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

void editorFrame(benchmark::State& state, int width, int height) {
    if (!contextReady(state)) return;
    SXNormalModule& module = *editorFor(1024, width, height).module;
    NMapTools::currentProjectPath = editorFor(1024, width, height).project->path();
    for (auto _ : state) {
        module.update(width, height);
        glFinish();
    }
}

void drawFrameAlone(benchmark::State& state, int width, int height) {
    if (!contextReady(state)) return;
    SXNormalModule& module = *editorFor(1024, width, height).module;
    for (auto _ : state) {
        module.renderer->drawFrame(module.bodies, 0);
        glFinish();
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

std::string sizeName(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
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
        benchmark::RegisterBenchmark(("editorFrame/" + name).c_str(), editorFrame, size.first,
                                     size.second)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("drawFrame/" + name).c_str(), drawFrameAlone, size.first,
                                     size.second)
            ->Unit(benchmark::kMillisecond);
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
    for (const auto& size : frameSizes) {
        const std::string name = sizeName(size.first, size.second);
        const double frame = time("editorFrame/" + name);
        const double draw = time("drawFrame/" + name);
        if (frame <= 0 || draw <= 0) continue;
        std::printf("editorFrame %s: %.3f ms, drawFrame: %.3f ms\n", name.c_str(), frame, draw);
        std::printf("ratio editorFrame %s %.3f\n", name.c_str(), frame / draw);
    }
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
