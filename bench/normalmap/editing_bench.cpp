// Brush dabs, the undo history and project loading, each printed as a ratio to one
// single-threaded 5 x 5 Gaussian blur: of the brush window for the dabs, of the whole float
// field for the history and the loading.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "normalmap/brush_strokes.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/png_writer.h"
#include "normalmap/project_paths.h"
#include "platform/paths.h"
#include "support/best_time_reporter.h"

using namespace NMapTools;

namespace {

// The windowBlur reference in main takes its size from these two constants, so changing either
// changes both sides of every dab ratio.
const int kInner = 40, kFalloff = 20;  // r + f = 60: a window of 121 x 121
// Each of these field sizes gets the five dab benchmarks of dabWork, all timed against the same
// 121 x 121 window blur.
const int kDabSizes[] = {1024, 2048, 4096};
// The project, the 1000-dab stroke, the history benchmarks and the fieldBlur reference all use
// this size.
const int kProjectSize = 2048;

// Builds an opaque disc of random colours on a transparent square, seeded with the size so a given
// size gives the same pixels on every run; for 64 the disc is centred at 32 with radius 28.8.
cv::Mat syntheticSprite(int size) {
    cv::Mat sprite(size, size, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    cv::RNG random(size);
    const float centre = size * 0.5f, radius = size * 0.45f;
    for (int i = 0; i < size; ++i) {
        cv::Vec4b* row = sprite.ptr<cv::Vec4b>(i);
        for (int j = 0; j < size; ++j) {
            // Pixels outside the disc keep the all-zero fill, alpha included.
            if (std::hypot(i - centre, j - centre) > radius) continue;
            for (int c = 0; c < 3; ++c)
                row[j][c] = static_cast<unsigned char>(random.uniform(60, 250));
            row[j][3] = 255;
        }
    }
    return sprite;
}

// The maps one size's dabs work on: height starts as uniform noise in 0..50, base as a copy of it,
// layer as zeros, mask fully set to 255, and pattern as a 64 x 64 sprite.
struct mapData {
    cv::Mat sprite, height, base, layer, mask, pattern;
};

// Built on first request and kept for the whole run; nothing resets the maps, so later iterations
// and benchmarks start from whatever earlier dabs wrote.
mapData& mapsFor(int size) {
    static std::map<int, std::unique_ptr<mapData>> cache;
    auto& slot = cache[size];
    if (!slot) {
        slot = std::make_unique<mapData>();
        slot->sprite = syntheticSprite(size);
        slot->height.create(size, size, CV_32FC1);
        cv::randu(slot->height, 0.0f, 50.0f);
        slot->base = slot->height.clone();
        slot->layer = cv::Mat::zeros(size, size, CV_32FC1);
        slot->mask = cv::Mat(size, size, CV_8UC1, cv::Scalar(255));
        slot->pattern = syntheticSprite(64);
    }
    return *slot;
}

// Cleared and recreated on the first call only, so a project left by an earlier run is gone before
// createProject writes into it.
std::string benchFolder() {
    static const std::string folder = [] {
        const std::string path =
            platform::joinPath(platform::temporaryFolder(), "velluma_editing_bench");
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// A 2048 x 2048 project on disk and an engine that has it open.
nmapManager& openProject() {
    // One engine for every history benchmark, built on first use; state left by one benchmark
    // carries into the next.
    static nmapManager engine;
    static bool made = false;
    if (!made) {
        made = true;
        const std::string folder = platform::joinPath(benchFolder(), "project");
        const std::string sprite = platform::joinPath(benchFolder(), "sprite.png");
        mapData& maps = mapsFor(kProjectSize);
        saveMatAsPng(sprite, maps.sprite);
        // The maps are cloned so dabs on mapsFor(kProjectSize) leave the engine's maps untouched.
        engine.textureMap = maps.sprite.clone();
        engine.depthMap = maps.height.clone();
        engine.depthLayers = {maps.layer.clone()};
        engine.createProject(folder, sprite);
        engine.generateAmbientPng(folder, 5, 5.0f, 1);
        engine.saveDepthData(folder);
        engine.saveLayersData(folder);
        engine.saveSpecularData(folder);
        // Ends with the same call the loadProjectFiles benchmark times, on the folder just
        // written.
        engine.loadProjectFiles(folder);
    }
    return engine;
}

// Must name the same folder that openProject builds the project in.
std::string projectFolder() {
    return platform::joinPath(benchFolder(), "project");
}

// The dab centre sits off the whole-pixel grid: for 1024 it is 512.3.
float centreOf(int size) {
    return size * 0.5f + 0.3f;
}

using work = std::function<void(benchmark::State&)>;

// Each lambda copies size and c; mapsFor runs inside the benchmark but before its timed loop, so
// building the maps is never timed.
std::vector<std::pair<std::string, work>> dabWork(int size) {
    const float c = centreOf(size);
    return {
        {"raiseBrush",
         [=](benchmark::State& state) {
             mapData& m = mapsFor(size);
             // Every iteration raises the same spot again, so the height there keeps accumulating
             // over the run.
             for (auto _ : state) raiseBrush(m.height, m.base, 3.0f, kInner, kFalloff, 0.5f, c, c);
         }},
        {"patternBrush",
         [=](benchmark::State& state) {
             mapData& m = mapsFor(size);
             for (auto _ : state)
                 patternBrush(m.layer, m.base, m.pattern, 1.5f, 4.0f, kInner, kFalloff, c, c);
         }},
        {"smoothBrush_1",
         [=](benchmark::State& state) {
             mapData& m = mapsFor(size);
             // This benchmark and smoothBrush_5 differ only in the second argument, 1 here and 5
             // there.
             for (auto _ : state) smoothBrush(m.height, 1, kInner, kFalloff, 0.5f, c, c);
         }},
        {"smoothBrush_5",
         [=](benchmark::State& state) {
             mapData& m = mapsFor(size);
             for (auto _ : state) smoothBrush(m.height, 5, kInner, kFalloff, 0.5f, c, c);
         }},
        {"paintMaskBrush",
         [=](benchmark::State& state) {
             mapData& m = mapsFor(size);
             // Paints the mask with the value 200 over the same window on every iteration.
             for (auto _ : state) paintMaskBrush(m.mask, m.sprite, 200, kInner, kFalloff, c, c);
         }},
    };
}

// A stroke of 1000 raise dabs along a diagonal, as one pointer drag lays them down.
void strokeWork(benchmark::State& state) {
    // Dab n is centred at 200 + 1.6 n on both axes, so the stroke runs from 200 to 1798.4; with
    // the 60-pixel reach every window stays inside the 2048 field.
    mapData& m = mapsFor(kProjectSize);
    for (auto _ : state)
        for (int n = 0; n < 1000; ++n) {
            const float t = 200.0f + 1.6f * n;
            raiseBrush(m.height, m.base, 3.0f, kInner, kFalloff, 0.5f, t, t);
        }
}

std::vector<std::pair<std::string, work>> historyWork() {
    return {
        // The reference: deep copies of the maps a snapshot keeps.
        {"mapCopy",
         [](benchmark::State& state) {
             nmapManager& e = openProject();
             for (auto _ : state) {
                 // Four deep copies per iteration; each buffer is passed to DoNotOptimize below so
                 // the copies cannot be dropped.
                 cv::Mat h = e.depthMap.clone(), s = e.textureMap.clone();
                 cv::Mat m = e.specularMap.clone(), l = e.depthLayers[0].clone();
                 benchmark::DoNotOptimize(h.data);
                 benchmark::DoNotOptimize(s.data);
                 benchmark::DoNotOptimize(m.data);
                 benchmark::DoNotOptimize(l.data);
             }
         }},
        // With a full history, as in an editing session.
        {"pushUndo",
         [](benchmark::State& state) {
             nmapManager& e = openProject();
             // The history is filled with e.maxUndo snapshots before timing starts, and this
             // shared engine keeps them for the undo and redo benchmarks that follow.
             for (int n = 0; n < e.maxUndo; ++n) e.pushUndo(projectFolder());
             for (auto _ : state) e.pushUndo(projectFolder());
         }},
        {"undo",
         [](benchmark::State& state) {
             nmapManager& e = openProject();
             for (auto _ : state) {
                 // The redo list is emptied and a snapshot pushed while the timer is paused, so
                 // each timed undo has a fresh snapshot to return to.
                 state.PauseTiming();
                 e.redoList.clear();
                 e.pushUndo(projectFolder());
                 state.ResumeTiming();
                 e.undo(projectFolder());
             }
         }},
        {"redo",
         [](benchmark::State& state) {
             nmapManager& e = openProject();
             for (auto _ : state) {
                 // Here the paused setup pushes and undoes, so only the redo is timed.
                 state.PauseTiming();
                 e.redoList.clear();
                 e.pushUndo(projectFolder());
                 e.undo(projectFolder());
                 state.ResumeTiming();
                 e.redo(projectFolder());
             }
         }},
        {"loadProjectFiles",
         [](benchmark::State& state) {
             nmapManager& e = openProject();
             // The returned value goes to DoNotOptimize so the call's result is used.
             for (auto _ : state) benchmark::DoNotOptimize(e.loadProjectFiles(projectFolder()));
         }},
    };
}

// Gives keys such as "raiseBrush/1024" or "windowBlur/121", the form main looks up in
// reporter.times.
std::string keyOf(const std::string& name, int size) {
    return name + "/" + std::to_string(size);
}

// Every benchmark runs with one OpenCV thread; the setting is made inside the benchmark because it
// is process-wide.
void registerOne(const std::string& name, int size, const work& body) {
    benchmark::RegisterBenchmark(keyOf(name, size).c_str(),
                                 [body](benchmark::State& state) {
                                     cv::setNumThreads(1);
                                     body(state);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(3);
}

// The field header is passed by value but shares its pixels; the output is allocated before the
// loop, so only the filter is timed.
void blurOf(benchmark::State& state, cv::Mat field) {
    cv::Mat blurred(field.size(), field.type());
    for (auto _ : state)
        cv::GaussianBlur(field, blurred, cv::Size(5, 5), 0.0, 0.0, cv::BORDER_DEFAULT);
}

}  // namespace

int main(int argc, char** argv) {
    // 2 * (40 + 20) + 1 = 121.
    const int window = 2 * (kInner + kFalloff) + 1;
    registerOne("windowBlur", window, [window](benchmark::State& state) {
        // The 121 x 121 corner of the 1024 height map is cloned into a continuous matrix of its
        // own before blurring.
        blurOf(state, mapsFor(1024).height(cv::Rect(0, 0, window, window)).clone());
    });
    registerOne("fieldBlur", kProjectSize,
                [](benchmark::State& state) { blurOf(state, mapsFor(kProjectSize).height); });
    for (int size : kDabSizes)
        for (const auto& [name, body] : dabWork(size)) registerOne(name, size, body);
    registerOne("stroke1000", kProjectSize, strokeWork);
    for (const auto& [name, body] : historyWork()) registerOne(name, kProjectSize, body);

    benchmark::Initialize(&argc, argv);
    ratioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // A line is printed only when both timings exist, so benchmarks left out by a filter are
    // skipped.
    const auto print = [&](const std::string& name, int size, const std::string& reference) {
        const auto time = reporter.times.find(keyOf(name, size));
        const auto base = reporter.times.find(reference);
        if (time != reporter.times.end() && base != reporter.times.end())
            std::printf("ratio %s %d %.2f\n", name.c_str(), size, time->second / base->second);
    };
    const std::string windowKey = keyOf("windowBlur", window);
    const std::string fieldKey = keyOf("fieldBlur", kProjectSize);
    // dabWork is called again only for its names; its lambdas are not run here.
    for (int size : kDabSizes)
        for (const auto& entry : dabWork(size)) print(entry.first, size, windowKey);
    print("stroke1000", kProjectSize, windowKey);
    for (const auto& entry : historyWork()) print(entry.first, kProjectSize, fieldKey);

    // The error_code overload keeps a failed cleanup from throwing.
    std::error_code error;
    std::filesystem::remove_all(benchFolder(), error);
    benchmark::Shutdown();
    return 0;
}
