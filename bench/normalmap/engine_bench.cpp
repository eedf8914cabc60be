// Engine timings at 1024, 2048 and 4096 squared, each also given as a ratio to one 5 x 5
// Gaussian blur of a float field of the same size (both single-threaded) and as the speed-up
// with all threads.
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

#include "normalmap/ambient_occlusion.h"
#include "normalmap/height_generation.h"
#include "normalmap/nmap_manager.h"
#include "platform/paths.h"
#include "support/best_time_reporter.h"
#include "support/synthetic_sprite.h"

using namespace NMapTools;

namespace {

// Each engine step is timed at each of these sizes with one thread and with all threads.
const int kSizes[] = {1024, 2048, 4096};

// Per size: the sprite, an engine holding it with a depth map and one zero layer, and a float
// field with a preallocated output for the blur reference.
struct sizeData {
    cv::Mat sprite;
    nmapManager engine;
    cv::Mat field;
    cv::Mat blurred;
};

sizeData& dataFor(int size) {
    static std::map<int, std::unique_ptr<sizeData>> cache;
    auto& slot = cache[size];
    if (!slot) {
        slot = std::make_unique<sizeData>();
        slot->sprite = syntheticSprite(size);
        // Assigning a cv::Mat shares its pixels, so the engine's texture and the sprite are one
        // buffer.
        slot->engine.textureMap = slot->sprite;
        // The depth map is the sum of a bevel from the alpha channel and a height from luminance.
        slot->engine.depthMap =
            bevelFromAlpha(slot->sprite, 40.0f) + heightFromLuminance(slot->sprite, 5.0f, 1);
        slot->engine.depthLayers = {cv::Mat::zeros(size, size, CV_32FC1)};
        // A deep copy, so the reference blur reads a buffer of its own.
        slot->field = slot->engine.depthMap.clone();
        slot->blurred.create(size, size, CV_32FC1);
    }
    return *slot;
}

// Created once per process and removed at the end of main.
std::string benchFolder() {
    static const std::string folder = [] {
        const std::string path = platform::joinPath(platform::temporaryFolder(), "velluma_bench");
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

using workFunction = std::function<void(sizeData&)>;

// Each entry is registered at every size twice, once per thread setting, and printed against the
// blur of that size.
const std::vector<std::pair<std::string, workFunction>>& measured() {
    static const std::vector<std::pair<std::string, workFunction>> list = {
        {"bevelFromAlpha",
         [](sizeData& d) { benchmark::DoNotOptimize(bevelFromAlpha(d.sprite, 10.0f)); }},
        {"heightFromLuminance",
         [](sizeData& d) { benchmark::DoNotOptimize(heightFromLuminance(d.sprite, 10.0f, 1)); }},
        {"shapeFromShading",
         [](sizeData& d) {
             benchmark::DoNotOptimize(shapeFromShading(d.sprite, 0.785f, 0.5f, 10.0f, 1));
         }},
        {"computeNormalImage",
         [](sizeData& d) {
             cv::Mat image;
             d.engine.computeNormalImage(image);
             benchmark::DoNotOptimize(image.data);
         }},
        {"computeAmbientOcclusion",
         [](sizeData& d) { benchmark::DoNotOptimize(computeAmbientOcclusion(d.field, 5, 5.0f)); }},
        {"depthDataSaveLoad",
         [](sizeData& d) {
             // Times a save and a load of depth data through the bench folder, working on a copy
             // of the engine.
             nmapManager copy = d.engine;
             copy.saveDepthData(benchFolder());
             copy.loadDepthData(benchFolder());
             benchmark::DoNotOptimize(copy.depthMap.data);
         }},
    };
    return list;
}

const std::string kBlur = "gaussianBlur";

// Gives keys such as "bevelFromAlpha/2048/one_thread"; main rebuilds the same strings to find
// times.
std::string keyOf(const std::string& name, int size, bool allThreads) {
    return name + "/" + std::to_string(size) + (allThreads ? "/all_threads" : "/one_thread");
}

// The OpenCV thread count is process-wide, so each benchmark sets it on entry rather than
// inheriting the previous benchmark's setting; dataFor builds the data before the timed loop.
void registerOne(const std::string& name, int size, bool allThreads, workFunction work) {
    benchmark::RegisterBenchmark(keyOf(name, size, allThreads).c_str(),
                                 [size, allThreads, work](benchmark::State& state) {
                                     cv::setNumThreads(allThreads ? cv::getNumberOfCPUs() : 1);
                                     sizeData& data = dataFor(size);
                                     for (auto _ : state) work(data);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(3)
        ->ReportAggregatesOnly(false);
}

}  // namespace

int main(int argc, char** argv) {
    const workFunction blur = [](sizeData& d) {
        cv::GaussianBlur(d.field, d.blurred, cv::Size(5, 5), 0.0, 0.0, cv::BORDER_DEFAULT);
    };
    for (int size : kSizes) {
        // The blur reference is registered with one thread only.
        registerOne(kBlur, size, false, blur);
        for (const auto& [name, work] : measured()) {
            registerOne(name, size, false, work);
            registerOne(name, size, true, work);
        }
    }
    benchmark::Initialize(&argc, argv);
    ratioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& times = reporter.times;
    for (const auto& [name, work] : measured())
        for (int size : kSizes) {
            // A ratio needs the blur and the one-thread time; a speedup needs both thread
            // settings.
            const auto blurTime = times.find(keyOf(kBlur, size, false));
            const auto one = times.find(keyOf(name, size, false));
            const auto all = times.find(keyOf(name, size, true));
            if (blurTime != times.end() && one != times.end())
                std::printf("ratio %s %d %.2f\n", name.c_str(), size,
                            one->second / blurTime->second);
            // One thread over all threads: 12 ms against 4 ms prints 3.00, so values above 1 mean
            // the threads helped.
            if (one != times.end() && all != times.end())
                std::printf("speedup %s %d %.2f\n", name.c_str(), size, one->second / all->second);
        }
    // The error_code overload keeps a failed cleanup from throwing.
    std::error_code error;
    std::filesystem::remove_all(benchFolder(), error);
    benchmark::Shutdown();
    return 0;
}
