// Data documents at 1024, 2048 and 4096 squared. "ratio depth_data_roundtrip" is a save plus
// load of "depth.data" over the same round trip through cv::FileStorage; "ratio save_project"
// (the four documents written) and "ratio load_project" (loadProjectFiles) are over one 5 x 5
// Gaussian blur of the float field. Ratios are single-threaded; each "speedup" line gives the
// same ratio with all threads for the measured work (the references stay single-threaded).
#include <benchmark/benchmark.h>
#include <wx/image.h>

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

#include "normalmap/atomic_write.h"
#include "normalmap/file_utils.h"
#include "normalmap/height_generation.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/png_writer.h"
#include "normalmap/project_paths.h"
#include "platform/paths.h"
#include "support/best_time_reporter.h"
#include "support/synthetic_sprite.h"

using namespace NMapTools;

namespace {

const int kSizes[] = {1024, 2048, 4096};

// On a memory file system where there is one, so that the disk's speed and the file sync of
// every write weigh on neither side of a ratio.
std::string benchFolder() {
    static const std::string folder = [] {
        std::error_code error;
        const std::string base = std::filesystem::is_directory("/dev/shm", error)
                                     ? std::string("/dev/shm")
                                     : platform::temporaryFolder();
        const std::string path = platform::joinPath(base, "velluma_document_bench");
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// An engine with every map of a project of the size, and a project folder written from it.
struct sizeData {
    nmapManager engine;
    cv::Mat field, blurred;
    std::string folder;
};

sizeData& dataFor(int size) {
    static std::map<int, std::unique_ptr<sizeData>> cache;
    auto& slot = cache[size];
    if (!slot) {
        slot = std::make_unique<sizeData>();
        nmapManager& engine = slot->engine;
        engine.textureMap = syntheticSprite(size);
        engine.depthMap = bevelFromAlpha(engine.textureMap, 40.0f) +
                          heightFromLuminance(engine.textureMap, 5.0f, 1);
        engine.depthLayers = {cv::Mat::zeros(size, size, CV_32FC1)};
        cv::extractChannel(engine.textureMap, engine.specularMap, 3);
        slot->field = engine.depthMap.clone();
        slot->blurred.create(size, size, CV_32FC1);
        // The project to load has no reference normals, as most have none.
        slot->folder = benchFolder() + "/project_" + std::to_string(size);
        std::filesystem::create_directories(slot->folder);
        saveMatAsPng(texturePngPath(slot->folder), engine.textureMap);
        engine.saveDepthData(slot->folder);
        engine.saveLayersData(slot->folder);
        engine.saveSpecularData(slot->folder);
        // A reference map of the sprite's size, so that a save writes all four documents.
        cv::Mat normals;
        engine.computeNormalImage(normals);
        normals.convertTo(engine.refNormalMap, CV_32FC4, 2.0 / 255.0, -1.0);
        cv::cvtColor(engine.refNormalMap, engine.refNormalMap, cv::COLOR_BGRA2BGR);
    }
    return *slot;
}

// "depth.data" written and read back the way it was before the fast documents.
void storageRoundTrip(sizeData& d) {
    const std::string path = depthDataPath(benchFolder());
    {
        cv::FileStorage storage(".yml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY |
                                            cv::FileStorage::FORMAT_YAML);
        storage << "depth" << d.engine.depthMap;
        writeBytesReplacing(path, storage.releaseAndGetString());
    }
    const std::vector<char> bytes = readFileBytes(path);
    cv::FileStorage storage(std::string(bytes.begin(), bytes.end()),
                            cv::FileStorage::READ | cv::FileStorage::MEMORY);
    cv::Mat depth;
    storage["depth"] >> depth;
    benchmark::DoNotOptimize(depth.data);
}

using workFunction = std::function<void(sizeData&)>;

struct measuredWork {
    std::string name;
    workFunction work;
    std::string reference;  // the benchmark the ratio divides by
};

const std::string kBlur = "gaussianBlur";
const std::string kStorageRoundTrip = "storageRoundTrip";

const std::vector<measuredWork>& measured() {
    static const std::vector<measuredWork> list = {
        {"depth_data_roundtrip",
         [](sizeData& d) {
             nmapManager copy;
             copy.depthMap = d.engine.depthMap;
             copy.saveDepthData(benchFolder());
             copy.loadDepthData(benchFolder());
             benchmark::DoNotOptimize(copy.depthMap.data);
         },
         kStorageRoundTrip},
        {"save_project",
         [](sizeData& d) {
             d.engine.saveDepthData(benchFolder());
             d.engine.saveLayersData(benchFolder());
             d.engine.saveRefNormalData(benchFolder());
             d.engine.saveSpecularData(benchFolder());
         },
         kBlur},
        {"load_project",
         [](sizeData& d) {
             nmapManager engine;
             engine.loadProjectFiles(d.folder);
             benchmark::DoNotOptimize(engine.depthMap.data);
         },
         kBlur},
    };
    return list;
}

std::string keyOf(const std::string& name, int size, bool allThreads) {
    return name + "/" + std::to_string(size) + (allThreads ? "/all_threads" : "/one_thread");
}

void registerOne(const std::string& name, int size, bool allThreads, workFunction work,
                 int repetitions) {
    benchmark::RegisterBenchmark(keyOf(name, size, allThreads).c_str(),
                                 [size, allThreads, work](benchmark::State& state) {
                                     cv::setNumThreads(allThreads ? cv::getNumberOfCPUs() : 1);
                                     sizeData& data = dataFor(size);
                                     for (auto _ : state) work(data);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(false);
}

}  // namespace

int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    const workFunction blur = [](sizeData& d) {
        cv::GaussianBlur(d.field, d.blurred, cv::Size(5, 5), 0.0, 0.0, cv::BORDER_DEFAULT);
    };
    for (int size : kSizes) {
        registerOne(kBlur, size, false, blur, 3);
        registerOne(kStorageRoundTrip, size, false, storageRoundTrip, 2);
        for (const measuredWork& m : measured()) {
            registerOne(m.name, size, false, m.work, 3);
            registerOne(m.name, size, true, m.work, 3);
        }
    }
    benchmark::Initialize(&argc, argv);
    ratioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& times = reporter.times;
    for (const measuredWork& m : measured())
        for (int size : kSizes) {
            const auto reference = times.find(keyOf(m.reference, size, false));
            if (reference == times.end()) continue;
            const auto one = times.find(keyOf(m.name, size, false));
            const auto all = times.find(keyOf(m.name, size, true));
            if (one != times.end())
                std::printf("ratio %s %d %.3f\n", m.name.c_str(), size,
                            one->second / reference->second);
            if (all != times.end())
                std::printf("speedup %s %d %.3f\n", m.name.c_str(), size,
                            all->second / reference->second);
        }
    // The documents of the last save, the same bytes as before the fast documents.
    for (int size : kSizes) {
        if (times.find(keyOf(kBlur, size, false)) == times.end()) continue;
        sizeData& d = dataFor(size);
        d.engine.saveRefNormalData(benchFolder());
        for (const char* name : {"depth.data", "layers.data", "ref_normal.data", "specular.data"}) {
            std::error_code error;
            const std::string file = d.folder + "/" + name;
            const auto bytes = std::filesystem::file_size(
                std::string(name) == "ref_normal.data" ? refNormalDataPath(benchFolder()) : file,
                error);
            if (!error) std::printf("size %s %d %llu\n", name, size, (unsigned long long)bytes);
        }
    }
    std::error_code error;
    std::filesystem::remove_all(benchFolder(), error);
    benchmark::Shutdown();
    return 0;
}
