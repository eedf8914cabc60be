// Recording throughput; each figure is also printed as "ratio NAME SIZE VALUE", its time per
// frame over one PNG decode of the same frame measured in the same run.
#include <benchmark/benchmark.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/paths.h"
#include "platform/private_folder.h"
#include "recording/frame_loader.h"
#include "recording/gif_export.h"
#include "recording/movie_export.h"
#include "recording/record_frames.h"

namespace {

// A lit-looking frame: smooth gradients with a little grain, rows bottom first.
std::vector<unsigned char> sceneFrame(int width, int height, unsigned seed) {
    // A fixed seed makes the grain the same in every run, so the decode and save benchmarks see
    // identical pixels.
    std::mt19937 random(seed);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // Red rises with x and green with y. Blue is a diagonal band plus 0 to 7 of grain,
            // wrapped by & 0xFF. Example: x + y = 1100 gives 275 plus grain, which wraps to 19
            // plus grain.
            p[0] = static_cast<unsigned char>(x * 255 / width);
            p[1] = static_cast<unsigned char>(y * 255 / height);
            p[2] = static_cast<unsigned char>(((x + y) / 4 + random() % 8) & 0xFF);
            p[3] = 255;
        }
    return pixels;
}

// A single colour with opaque alpha, the easiest case for a compressor.
std::vector<unsigned char> flatFrame(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 40;
        pixels[i + 1] = 90;
        pixels[i + 2] = 160;
        pixels[i + 3] = 255;
    }
    return pixels;
}

// Random colour bytes with opaque alpha, the hardest case for a compressor. The fixed seed 11
// repeats the same frame in every run.
std::vector<unsigned char> noisyFrame(int width, int height) {
    std::mt19937 random(11);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i % 4 == 3) ? 255 : static_cast<unsigned char>(random());
    return pixels;
}

std::string sizeName(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Saves count temporary frames of the given pixels; returns their paths.
std::vector<std::string> saveFrames(const std::vector<unsigned char>& pixels, int width, int height,
                                    int count) {
    // Starts with no temporary frames. The returned paths are read from recordFrameFiles after the
    // saves.
    removeTempRecordBitmaps();
    for (int i = 0; i < count; ++i) saveRecordBitmap(pixels.data(), width, height);
    return recordFrameFiles;
}

void pngDecode(benchmark::State& state, std::vector<unsigned char> pixels, int width, int height) {
    // The single saved frame is decoded again in every iteration. Its time is the divisor of the
    // ratio lines printed by main.
    const std::vector<std::string> frames = saveFrames(pixels, width, height, 1);
    for (auto _ : state) {
        int w = 0, h = 0;
        benchmark::DoNotOptimize(loadRecordFrame(frames[0], w, h));
    }
    removeTempRecordBitmaps();
}

void saveBitmap(benchmark::State& state, int width, int height) {
    const std::vector<unsigned char> pixels = sceneFrame(width, height, 1);
    removeTempRecordBitmaps();
    for (auto _ : state) {
        saveRecordBitmap(pixels.data(), width, height);
        // Removing the frame is kept out of the timing, so each iteration saves into an empty set
        // of frames.
        state.PauseTiming();
        removeTempRecordBitmaps();
        state.ResumeTiming();
    }
}

// Time per frame of a whole export.
void movieExport(benchmark::State& state, int width, int height, int count) {
    const std::vector<unsigned char> pixels = sceneFrame(width, height, 1);
    const std::vector<std::string> frames = saveFrames(pixels, width, height, count);
    const std::string path = platform::joinPath(tempRecordFolder, "bench.mp4");
    // One iteration is a whole export of count frames. main registers this benchmark with
    // Iterations(1).
    for (auto _ : state) exportMp4(frames, width, height, path, nullptr);
    platform::removeFile(path);
    removeTempRecordBitmaps();
    // With kIsIterationInvariantRate the counter becomes count × iterations over the elapsed time.
    // Example: 120 frames in 2.4 s gives 50 fps.
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(count),
                                               benchmark::Counter::kIsIterationInvariantRate);
}

void gifExport(benchmark::State& state, std::vector<unsigned char> pixels, int width, int height,
               int count) {
    const std::vector<std::string> frames = saveFrames(pixels, width, height, count);
    const std::string path = platform::joinPath(tempRecordFolder, "bench.gif");
    for (auto _ : state) exportGif(frames, width, height, path, nullptr);
    platform::removeFile(path);
    removeTempRecordBitmaps();
}

// Keeps each run's real time per iteration, in milliseconds, by name.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The console table prints as usual first. After that only per-iteration runs are recorded,
    // not aggregates. The adjusted real time is in run.time_unit, so dividing by the unit's
    // multiplier gives seconds, and × 1000 gives milliseconds. Example: 12.5 in kMillisecond
    // becomes 0.0125 s, stored as 12.5. With repetitions, the last run of a name wins.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                milliseconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) *
                    1000.0;
    }
    std::map<std::string, double> milliseconds;
};

// benchmark and decode are registered run names looked up in the reporter's map.
// framesPerIteration turns one iteration's time into a time per frame.
struct Ratio {
    std::string name;
    std::string size;
    std::string benchmark;
    std::string decode;
    double framesPerIteration;
};

}  // namespace

int main(int argc, char** argv) {
    wxInitializer initializer;
    if (!initializer.IsOk()) return 1;
    wxInitAllImageHandlers();
    // Discards debug messages, so they do not break into the console table.
    platform::setDebugSink([](const std::string&) {});
    benchmark::Initialize(&argc, argv);

    const int movieFrames = 120;
    const int gifFrames = 4;
    std::vector<Ratio> ratios;
    for (const auto& size : {std::make_pair(1280, 720), std::make_pair(1920, 1080)}) {
        const int w = size.first, h = size.second;
        const std::string name = sizeName(w, h);
        benchmark::RegisterBenchmark(("pngDecode/scene/" + name).c_str(), pngDecode,
                                     sceneFrame(w, h, 1), w, h)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("saveRecordBitmap/" + name).c_str(), saveBitmap, w, h)
            ->Unit(benchmark::kMillisecond);
        ratios.push_back(
            {"saveRecordBitmap", name, "saveRecordBitmap/" + name, "pngDecode/scene/" + name, 1});
    }
    benchmark::RegisterBenchmark("exportMp4/1280x720", movieExport, 1280, 720, movieFrames)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    // The run name ends in "/iterations:1" because Iterations(1) adds that suffix to the name it
    // reports.
    ratios.push_back({"exportMp4", "1280x720", "exportMp4/1280x720/iterations:1",
                      "pngDecode/scene/1280x720", movieFrames});
    const int gw = 640, gh = 480;
    const std::string gifSize = sizeName(gw, gh);
    // The GIF export is measured on a flat frame and on a noisy frame, each against the decode of
    // that same frame.
    for (const auto& frame : {std::make_pair(std::string("flat"), flatFrame(gw, gh)),
                              std::make_pair(std::string("noisy"), noisyFrame(gw, gh))}) {
        benchmark::RegisterBenchmark(("pngDecode/" + frame.first + "/" + gifSize).c_str(),
                                     pngDecode, frame.second, gw, gh)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("exportGif/" + frame.first + "/" + gifSize).c_str(),
                                     gifExport, frame.second, gw, gh, gifFrames)
            ->Unit(benchmark::kMillisecond);
        ratios.push_back({"exportGif_" + frame.first, gifSize,
                          "exportGif/" + frame.first + "/" + gifSize,
                          "pngDecode/" + frame.first + "/" + gifSize, gifFrames});
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Ratio& ratio : ratios) {
        const auto run = reporter.milliseconds.find(ratio.benchmark);
        const auto decode = reporter.milliseconds.find(ratio.decode);
        // Skips a ratio when a filter left out either of its runs.
        if (run == reporter.milliseconds.end() || decode == reporter.milliseconds.end()) continue;
        // Example: an export of 2400 ms over 120 frames is 20 ms a frame. With a decode of 8 ms
        // the printed ratio is 2.50.
        const double perFrame = run->second / ratio.framesPerIteration;
        std::printf("ratio %s %s %.2f\n", ratio.name.c_str(), ratio.size.c_str(),
                    perFrame / decode->second);
        std::printf("  %s %s: %.2f ms a frame, PNG decode %.2f ms\n", ratio.name.c_str(),
                    ratio.size.c_str(), perFrame, decode->second);
    }
    // Frees the temporary frames folder after all benchmarks and ratios are done.
    removeTempRecordFolder();
    benchmark::Shutdown();
    return 0;
}
