// PNG writes and reads of a realistic normal map at 1024, 2048 and 4096 squared: saveMatAsPng
// over the toolkit's PNG writer at its default settings, loadWinImage over the toolkit decoder
// with the per-pixel premultiplication it used before, of our file and of the toolkit's,
// single-threaded, then the speed-up with all threads; the file sizes of both writers.
#include <benchmark/benchmark.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <string>
#include <vector>

#include "normalmap/file_utils.h"
#include "normalmap/height_generation.h"
#include "normalmap/image_io.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/png_writer.h"
#include "platform/paths.h"
#include "support/best_time_reporter.h"
#include "support/synthetic_sprite.h"

using namespace NMapTools;

namespace {

// Each size is measured for every pair in measured(), and the ratio, speed-up and byte lines in
// main loop over this same array, so adding a size adds rows to all of them.
const int kSizes[] = {1024, 2048, 4096};

std::string benchFolder() {
    // The folder is built and created once, on the first call. create_directories also succeeds
    // when the folder already exists. main deletes it with remove_all at the very end.
    static const std::string folder = [] {
        const std::string path =
            platform::joinPath(platform::temporaryFolder(), "velluma_png_bench");
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Fixture for one size: the normal map, a toolkit image made from the same pixels, and the paths
// of the two PNG files written from them once.
struct sizeData {
    cv::Mat normal;
    std::unique_ptr<wxImage> picture;
    std::string ours;
    std::string toolkit;
};

sizeData& dataFor(int size) {
    // The map holds pointers, so a returned reference stays valid when later sizes are added. A
    // new key starts as a null slot, which triggers the build below.
    static std::map<int, std::unique_ptr<sizeData>> cache;
    auto& slot = cache[size];
    // Everything here, including writing both files, runs on the first call for a size. The
    // benchmark bodies call dataFor before their timed loop, so this work is never timed.
    if (!slot) {
        slot = std::make_unique<sizeData>();
        nmapManager engine;
        engine.textureMap = syntheticSprite(size);
        // The depth map is the sum of a bevel taken from the sprite's alpha and a height taken
        // from its luminance.
        engine.depthMap = bevelFromAlpha(engine.textureMap, 40.0f) +
                          heightFromLuminance(engine.textureMap, 5.0f, 1);
        // One zero layer of the sprite's size is the only depth layer.
        engine.depthLayers = {cv::Mat::zeros(size, size, CV_32FC1)};
        engine.computeNormalImage(slot->normal);
        cv::Mat upright, bottomFirst;
        // A transpose followed by a flip about the horizontal axis gives a quarter turn of the
        // square map. The result is the buffer that rgbaToWxImage receives as bottomFirst.
        cv::transpose(slot->normal, upright);
        cv::flip(upright, bottomFirst, 0);
        slot->picture.reset(rgbaToWxImage(size, size, bottomFirst.data));
        // These fix the colour type and bit depth of every toolkit write of this image. That
        // covers the reference file and the timed toolkitPngWrite iterations.
        slot->picture->SetOption(wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_COLOUR);
        slot->picture->SetOption(wxIMAGE_OPTION_PNG_BITDEPTH, 8);
        const std::string base = platform::joinPath(benchFolder(), std::to_string(size));
        slot->ours = base + "_ours.png";
        slot->toolkit = base + "_toolkit.png";
        saveMatAsPng(slot->ours, slot->normal);
        // Silences toolkit log messages until the end of this block.
        wxLogNull noLog;
        slot->picture->SaveFile(wxString::FromUTF8(slot->toolkit.c_str()), wxBITMAP_TYPE_PNG);
    }
    return *slot;
}

// The decoder as it was: the toolkit's PNG reader, then a float factor per pixel.
unsigned char* previousLoad(const std::string& path, int& width, int& height) {
    // On failure it returns nullptr and leaves width and height untouched. On success the buffer
    // comes from calloc, so callers release it with std::free.
    wxLogNull noLog;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG)) return nullptr;
    // Without an alpha channel the per-pixel loop below would have no alpha to read.
    if (!image.HasAlpha()) image.InitAlpha();
    width = image.GetWidth();
    height = image.GetHeight();
    const size_t count = static_cast<size_t>(width) * height;
    auto* buffer = static_cast<unsigned char*>(std::calloc(count, 4));
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.GetAlpha();
    // Each colour byte is scaled by alpha/255 in float and truncated. Example: rgb 200 with alpha
    // 128 gives 200 × 0.50196 = 100.39, stored as 100. Alpha 255 keeps the byte, and alpha 0 gives
    // 0.
    for (size_t i = 0; i < count; ++i) {
        const unsigned a = alpha[i];
        for (int c = 0; c < 3; ++c)
            buffer[i * 4 + c] =
                static_cast<unsigned char>(static_cast<float>(rgb[i * 3 + c]) * (a / 255.0f));
        buffer[i * 4 + 3] = static_cast<unsigned char>(a);
    }
    return buffer;
}

using workFunction = std::function<void(sizeData&)>;

// One row of the final report. ratioName labels the printed lines, name and work are the measured
// code, and referenceName and reference are the baseline it is divided by.
struct measuredPair {
    std::string ratioName;
    std::string name;
    workFunction work;
    std::string referenceName;
    workFunction reference;
};

const std::vector<measuredPair>& measured() {
    static const std::vector<measuredPair> list = {
        {"png_write", "saveMatAsPng",
         [](sizeData& d) {
             // Every iteration overwrites the same w.png. Only the writer's own work differs from
             // the reference lambda, which writes t.png.
             benchmark::DoNotOptimize(
                 saveMatAsPng(platform::joinPath(benchFolder(), "w.png"), d.normal));
         },
         "toolkitPngWrite",
         [](sizeData& d) {
             wxLogNull noLog;
             const std::string path = platform::joinPath(benchFolder(), "t.png");
             benchmark::DoNotOptimize(
                 d.picture->SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG));
         }},
        {"png_read", "loadWinImage",
         [](sizeData& d) {
             int w = 0, h = 0;
             // The buffer is freed inside the timed loop, so memory does not grow over the
             // iterations.
             std::free(loadWinImage(d.ours, w, h));
         },
         "toolkitPngRead",
         [](sizeData& d) {
             int w = 0, h = 0;
             std::free(previousLoad(d.ours, w, h));
         }},
        // A file the toolkit wrote: every filter type and many IDAT chunks.
        {"png_read_toolkit_file", "loadWinImageToolkitFile",
         [](sizeData& d) {
             int w = 0, h = 0;
             std::free(loadWinImage(d.toolkit, w, h));
         },
         "toolkitPngReadToolkitFile",
         [](sizeData& d) {
             int w = 0, h = 0;
             std::free(previousLoad(d.toolkit, w, h));
         }},
    };
    return list;
}

// Builds names such as "loadWinImage/2048/one_thread". main rebuilds the same strings to find the
// timings, so registration and lookup must both go through this function.
std::string keyOf(const std::string& name, int size, bool allThreads) {
    return name + "/" + std::to_string(size) + (allThreads ? "/all_threads" : "/one_thread");
}

void registerOne(const std::string& name, int size, bool allThreads, workFunction work) {
    benchmark::RegisterBenchmark(keyOf(name, size, allThreads).c_str(),
                                 [size, allThreads, work](benchmark::State& state) {
                                     // cv::setNumThreads is process-wide, so each benchmark sets
                                     // it on entry. Otherwise a one-thread run would inherit the
                                     // setting of the all-threads run before it.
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
    wxInitializer initializer;
    wxInitAllImageHandlers();
    for (int size : kSizes)
        for (const measuredPair& m : measured()) {
            // The reference runs only single-threaded, because the ratio compares it with the
            // single-threaded work.
            registerOne(m.referenceName, size, false, m.reference);
            registerOne(m.name, size, false, m.work);
            registerOne(m.name, size, true, m.work);
        }
    benchmark::Initialize(&argc, argv);
    ratioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& times = reporter.times;
    // The table's colour codes end on their own line, so every figure starts its line.
    std::printf("\n");
    for (const measuredPair& m : measured())
        for (int size : kSizes) {
            // A key is missing when a filter skipped that run, and the line that needs it is then
            // left out. Example: one 30 ms over reference 60 ms prints ratio 0.500. One 30 ms over
            // all 10 ms prints speedup 3.00.
            const auto reference = times.find(keyOf(m.referenceName, size, false));
            const auto one = times.find(keyOf(m.name, size, false));
            const auto all = times.find(keyOf(m.name, size, true));
            if (reference != times.end() && one != times.end())
                std::printf("ratio %s %d %.3f\n", m.ratioName.c_str(), size,
                            one->second / reference->second);
            if (one != times.end() && all != times.end())
                std::printf("speedup %s %d %.2f\n", m.ratioName.c_str(), size,
                            one->second / all->second);
        }
    for (int size : kSizes) {
        // dataFor builds and writes the files here if no benchmark of this size ran.
        const sizeData& d = dataFor(size);
        const double ours = static_cast<double>(readFileBytes(d.ours).size());
        const double toolkit = static_cast<double>(readFileBytes(d.toolkit).size());
        std::printf("bytes png_write %d %.0f toolkit %.0f ratio %.3f\n", size, ours, toolkit,
                    ours / toolkit);
    }
    // The error_code overload reports a failed removal in error instead of throwing, so the
    // program still exits with 0.
    std::error_code error;
    std::filesystem::remove_all(benchFolder(), error);
    benchmark::Shutdown();
    return 0;
}
