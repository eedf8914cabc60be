// Parsing, clip building and posing of a synthetic animation: 100 bones, 20,000 points and one
// clip of 600 frames keyed every 10 frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/tarvique.h"
#include "animation/tarvique_animation.h"
#include "animation/tarvique_document.h"
#include "animation/tarvique_manager.h"

using namespace TarviqueModule;

namespace {

// Ten chains of ten links give the 100 bones, and the 200 x 100 grid gives the 20,000 points. Each
// of the 10 regions below therefore covers 2,000 points, which is 10 grid rows.
constexpr int Chains = 10;
constexpr int BonesPerChain = 10;
constexpr int Bones = Chains * BonesPerChain;
constexpr int GridWidth = 200;
constexpr int GridHeight = 100;
constexpr int Points = GridWidth * GridHeight;
constexpr int Regions = 10;
// Keys fall on frames 0, 10, ..., 590, which makes 60 keyframes. The last one is at Frames -
// KeyStep, where reportPoseSplit wraps its sample time.
constexpr int Frames = 600;
constexpr int KeyStep = 10;
constexpr float BoneLength = 20.0f;

// %.4g keeps four significant digits and drops trailing zeros, so 20 prints as 20 and 123.456 as
// 123.5. This keeps the generated text shorter.
std::string number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4g", v);
    return buffer;
}

std::string boneName(int chain, int link) {
    return "bone_" + std::to_string(chain) + "_" + std::to_string(link);
}

// Posed world points of every bone of a chain, each link turned a little further at frame f.
void chainPose(int chain, int frame, std::vector<float>& out) {
    // Cleared first, because the caller reuses one vector for every chain and frame.
    out.clear();
    float x = 0.0f;
    float y = chain * 10.0f;
    float angle = 0.0f;
    // Each link adds its own small turn to the running angle and starts where the previous link
    // ended, so the links stay joined. out holds four floats per link: start x, start y, end x,
    // end y. For chain 0 at frame 0 the first turn is 0.05 * sin(0) = 0, which gives (0, 0) to
    // (20, 0).
    for (int link = 0; link < BonesPerChain; ++link) {
        angle += 0.05f * std::sin(0.02f * frame + 0.3f * chain + 0.1f * link);
        const float ex = x + BoneLength * std::cos(angle);
        const float ey = y + BoneLength * std::sin(angle);
        out.insert(out.end(), {x, y, ex, ey});
        x = ex;
        y = ey;
    }
}

std::string syntheticAnimation() {
    std::string s;
    // Reserving 12 MiB up front spares the many appends below from repeated reallocation.
    s.reserve(12 << 20);
    s += "{\"mesh\": {\"points\": [";
    for (int i = 0; i < Points; ++i) {
        // Points are laid out row by row, so index 201 is gx = 1, gy = 1.
        const int gx = i % GridWidth, gy = i / GridWidth;
        s += (i ? "," : "") + number(gx * 1.0f) + "," + number(gy * 1.0f);
    }
    s += "], \"uvs\": [";
    for (int i = 0; i < Points; ++i) {
        const int gx = i % GridWidth, gy = i / GridWidth;
        // UVs are the grid position divided by the grid size, so they run from 0 to 199/200 and
        // 99/100, never quite reaching 1.
        s += (i ? "," : "") + number(gx / float(GridWidth)) + "," + number(gy / float(GridHeight));
    }
    s += "], \"indices\": [";
    bool firstIndex = true;
    // Each cell gives two triangles, (a, a+1, a+W) and (a+1, a+W+1, a+W). The 199 x 99 cells
    // therefore write 118,206 indices.
    for (int gy = 0; gy + 1 < GridHeight; ++gy)
        for (int gx = 0; gx + 1 < GridWidth; ++gx) {
            const int a = gy * GridWidth + gx;
            for (int v : {a, a + 1, a + GridWidth, a + 1, a + GridWidth + 1, a + GridWidth}) {
                s += (firstIndex ? "" : ",") + std::to_string(v);
                firstIndex = false;
            }
        }
    s += "], \"regions\": {";
    const int perRegion = Points / Regions;
    for (int r = 0; r < Regions; ++r) {
        // Regions are consecutive point ranges with an inclusive end: region 0 is points 0 to
        // 1999, and region 9 is 18000 to 19999. Every index range is written as 0 to 0.
        const int first = r * perRegion;
        s += (r ? "," : "") + std::string("\"region_") + std::to_string(r) +
             "\": {\"id\": " + std::to_string(r) +
             ", \"start_pt_index\": " + std::to_string(first) +
             ", \"end_pt_index\": " + std::to_string(first + perRegion - 1) +
             ", \"start_index\": 0, \"end_index\": 0, \"weights\": {";
        // Each region lists a weight array for all 100 bones, one value per point, which comes to
        // 2,000,000 values in all. Zeros are written as a bare 0.
        for (int b = 0; b < Bones; ++b) {
            const int chain = b / BonesPerChain, link = b % BonesPerChain;
            s += (b ? "," : "") + std::string("\"") + boneName(chain, link) + "\": [";
            for (int k = 0; k < perRegion; ++k) {
                const int i = first + k;
                const int gx = i % GridWidth, gy = i / GridWidth;
                // Each chain owns 10 grid rows, so row 37 belongs to chain 3. along is the column
                // measured in bone lengths, so column 30 is 1.5 bones along.
                const int nearChain = std::min(Chains - 1, gy / (GridHeight / Chains));
                const float along = gx / BoneLength;
                const int nearLink = std::min(BonesPerChain - 1, static_cast<int>(along));
                const float t = along - nearLink;
                float w = 0.0f;
                // A point is split between its nearest link and the next one. At column 30, link 1
                // gets 1 - 0.5 * 0.5 = 0.75 and link 2 gets 0.25. Link 9 has no next link, so the
                // third test sets its weight to 1; at column 190 this replaces the 0.75 from the
                // first test.
                if (chain == nearChain && link == nearLink) w = 1.0f - 0.5f * t;
                if (chain == nearChain && link == nearLink + 1) w = 0.5f * t;
                if (chain == nearChain && nearLink == BonesPerChain - 1 && link == nearLink) w = 1;
                s += (k ? "," : "") + (w == 0.0f ? std::string("0") : number(w));
            }
            s += "]";
        }
        s += "}}";
    }
    s += "}}, \"skeleton\": {";
    // All rest matrices are identity. A chain's first link starts at (0, chain * 10) and every
    // other link starts at local (0, 0), each 20 long along x.
    for (int b = 0; b < Bones; ++b) {
        const int chain = b / BonesPerChain, link = b % BonesPerChain;
        const float y = link == 0 ? chain * 10.0f : 0.0f;
        const std::string start = link == 0 ? "[0, " + number(y) + "]" : "[0, 0]";
        const std::string end = link == 0 ? "[" + number(BoneLength) + ", " + number(y) + "]"
                                          : "[" + number(BoneLength) + ", 0]";
        std::string children;
        // Bone 0 lists the first links of the other chains (10 through 90), so every chain hangs
        // under it as the single root. Each link also lists the next link in its chain, so bone 0
        // reads 10,...,90,1 and bone 9's list is empty.
        if (b == 0)
            for (int c = 1; c < Chains; ++c)
                children += (c > 1 ? "," : "") + std::to_string(c * BonesPerChain);
        if (link + 1 < BonesPerChain)
            children += (children.empty() ? "" : ",") + std::to_string(b + 1);
        s += (b ? "," : "") + std::string("\"") + boneName(chain, link) +
             "\": {\"id\": " + std::to_string(b) +
             ", \"restParentMat\": [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1], \"localRestStartPt\": " +
             start + ", \"localRestEndPt\": " + end + ", \"children\": [" + children + "]}";
    }
    // The one clip, "wave", keys the world start and end point of every bone at each key frame,
    // taken from chainPose.
    s += "}, \"animation\": {\"wave\": {\"bones\": {";
    std::vector<float> pose;
    for (int f = 0; f < Frames; f += KeyStep) {
        s += (f ? "," : "") + std::string("\"") + std::to_string(f) + "\": {";
        for (int chain = 0; chain < Chains; ++chain) {
            chainPose(chain, f, pose);
            for (int link = 0; link < BonesPerChain; ++link) {
                const float* p = &pose[4 * link];
                s += (chain || link ? "," : "") + std::string("\"") + boneName(chain, link) +
                     "\": {\"start_pt\": [" + number(p[0]) + "," + number(p[1]) +
                     "], \"end_pt\": [" + number(p[2]) + "," + number(p[3]) + "]}";
            }
        }
        s += "}";
    }
    // meshes, uv_swaps and mesh_opacities sit in the clip next to bones. Each has one entry per
    // region at key 0, with every flag off and every opacity at 100.
    s += "}, \"meshes\": {\"0\": {";
    for (int r = 0; r < Regions; ++r)
        s += (r ? "," : "") + std::string("\"region_") + std::to_string(r) +
             "\": {\"use_local_displacements\": false, \"use_post_displacements\": false}";
    s += "}}, \"uv_swaps\": {\"0\": {";
    for (int r = 0; r < Regions; ++r)
        s += (r ? "," : "") + std::string("\"region_") + std::to_string(r) +
             "\": {\"enabled\": false}";
    s += "}}, \"mesh_opacities\": {\"0\": {";
    for (int r = 0; r < Regions; ++r)
        s += (r ? "," : "") + std::string("\"region_") + std::to_string(r) +
             "\": {\"opacity\": 100}";
    // The five braces close key 0, mesh_opacities, the clip, animation and the document.
    s += "}}}}}";
    return s;
}

const std::string& animationText() {
    // Built on the first call and shared by every benchmark and by the report, so the text is
    // generated once per process.
    static const std::string text = syntheticAnimation();
    return text;
}

struct Loaded {
    std::shared_ptr<Tarvique> tarvique;
    std::shared_ptr<TarviqueManager> manager;
    std::shared_ptr<TarviqueAnimation> clip;
};

// Parses the text and builds the Tarvique and the "wave" clip from it. It then registers and
// activates the clip and starts playback, leaving everything ready for Update.
Loaded load() {
    Loaded l;
    TarviqueJSONDocument document;
    const std::string& text = animationText();
    // Aborts if the load fails, because no later measurement would mean anything.
    if (!LoadTarviqueJSONText(text.data(), text.size(), document)) std::abort();
    l.tarvique = makeSharedTarvique(document);
    l.manager = std::make_shared<TarviqueManager>(l.tarvique);
    l.clip = std::make_shared<TarviqueAnimation>(document, "wave");
    l.manager->AddClip(l.clip);
    l.manager->ActivateClip("wave");
    l.manager->playing = true;
    l.tarvique->useAnchorPoints = true;
    return l;
}

void BM_ParseAnimationFile(benchmark::State& state) {
    const std::string& text = animationText();
    std::vector<char> buffer(text.size() + 1);
    for (auto _ : state) {
        // Refilled before every parse, terminating null included, so each iteration parses the
        // same bytes even if the parser writes into its input.
        std::memcpy(buffer.data(), text.data(), text.size() + 1);
        // A new zone allocator every iteration, so no parse reuses zones an earlier one filled.
        JSONZoneAllocator zones;
        char* end = nullptr;
        JSONValue root = JSONNull;
        benchmark::DoNotOptimize(parseJSONText(buffer.data(), &end, &root, zones));
    }
    // Setting the bytes processed makes the library report a throughput alongside the time.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseAnimationFile)->Unit(benchmark::kMillisecond);

// Times the whole load from text into a fresh document. Compared with the bare parse above, the
// difference is the loader's own work.
void BM_LoadAndCheckAnimationFile(benchmark::State& state) {
    const std::string& text = animationText();
    for (auto _ : state) {
        TarviqueJSONDocument document;
        benchmark::DoNotOptimize(LoadTarviqueJSONText(text.data(), text.size(), document));
    }
}
BENCHMARK(BM_LoadAndCheckAnimationFile)->Unit(benchmark::kMillisecond);

void BM_BuildTarviqueAndClip(benchmark::State& state) {
    const std::string& text = animationText();
    TarviqueJSONDocument document;
    // Loaded once outside the loop, so only the building of the Tarvique and clip, and their
    // release at the end of each iteration, is timed.
    if (!LoadTarviqueJSONText(text.data(), text.size(), document)) std::abort();
    for (auto _ : state) {
        auto tarvique = makeSharedTarvique(document);
        auto clip = std::make_shared<TarviqueAnimation>(document, "wave");
        benchmark::DoNotOptimize(clip.get());
    }
}
BENCHMARK(BM_BuildTarviqueAndClip)->Unit(benchmark::kMillisecond);

void BM_PoseUpdate(benchmark::State& state) {
    Loaded l = load();
    // Each iteration advances playback by 1/60, so successive poses sample different times.
    for (auto _ : state) {
        l.manager->Update(1.0f / 60.0f);
        benchmark::DoNotOptimize(l.tarvique->renderPoints.data());
    }
}
BENCHMARK(BM_PoseUpdate)->Unit(benchmark::kMicrosecond);

void BM_CopyPoints(benchmark::State& state) {
    Loaded l = load();
    std::vector<float> copy(l.tarvique->renderPoints.size());
    for (auto _ : state) {
        // Copying the render points gives the baseline for the pose. ClobberMemory stops the
        // compiler from dropping the copy as unused.
        std::memcpy(copy.data(), l.tarvique->renderPoints.data(), copy.size() * sizeof(float));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyPoints)->Unit(benchmark::kMicrosecond);

using Clock = std::chrono::steady_clock;
double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// The pose's three parts timed one by one over many poses, and the whole pose over a copy.
void reportPoseSplit() {
    // Repeats the pose steps by hand through the composition, so each part gets its own clock
    // readings.
    Loaded l = load();
    meshRenderBoneComposition& composition = *l.tarvique->composition;
    const int poses = 2000;
    Clock::duration sampling{}, deltas{}, skinning{};
    float time = 0.0f;
    for (int i = 0; i < poses; ++i) {
        // Time advances 1.25 frames per pose and wraps at 590, the last key. After 472 poses it
        // reaches 590, and fmod returns it to 0.
        time = std::fmod(time + 1.25f, static_cast<float>(Frames - KeyStep));
        const auto t0 = Clock::now();
        // Sampling covers the bone keys, the anchor shift and the displacement, UV warp and
        // opacity caches, all written into the composition's maps.
        l.clip->boneCache.sampleAtTime(time, composition.getBonesMap());
        l.manager->ShiftToAnchor(composition.getBonesMap(), "wave");
        l.clip->displacementCache.sampleAtTime(time, composition.getRegionsMap());
        l.clip->uvWarpCache.sampleAtTime(time, composition.getRegionsMap());
        l.clip->opacityCache.sampleAtTime(time, composition.getRegionsMap());
        const auto t1 = Clock::now();
        composition.getRootBone()->buildPoseDeltas();
        composition.getRootBone()->alignDualQuatSigns(composition.getRootBone()->dualQuat.real);
        const auto t2 = Clock::now();
        float* points = l.tarvique->renderPoints.data();
        for (const auto& region : composition.getRegions())
            region->skinPoints(points + 3 * static_cast<std::size_t>(region->startPoint));
        const auto t3 = Clock::now();
        sampling += t1 - t0;
        deltas += t2 - t1;
        skinning += t3 - t2;
    }
    const auto u0 = Clock::now();
    // The same number of full Updates, timed as one block, gives the whole pose time to set
    // against the parts.
    for (int i = 0; i < poses; ++i) {
        l.manager->Update(1.0f / 60.0f);
        benchmark::DoNotOptimize(l.tarvique->renderPoints.data());
    }
    const double pose = microseconds(Clock::now() - u0) / poses;
    std::vector<float> copy(l.tarvique->renderPoints.size());
    // Repeated 20,000 times and averaged to get the per-copy time.
    const int copies = 20000;
    const auto c0 = Clock::now();
    for (int i = 0; i < copies; ++i) {
        std::memcpy(copy.data(), l.tarvique->renderPoints.data(), copy.size() * sizeof(float));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    const double copyTime = microseconds(Clock::now() - c0) / copies;
    std::printf("file size %zu bytes\n", animationText().size());
    std::printf("pose split (us per pose): sampling %.2f, bone deltas %.2f, skinning %.2f\n",
                microseconds(sampling) / poses, microseconds(deltas) / poses,
                microseconds(skinning) / poses);
    std::printf("pose %.2f us, copy of the points %.2f us\n", pose, copyTime);
    // Printed as "ratio pose_over_point_copy 20000 R", where R is the pose time measured in point
    // copies.
    std::printf("ratio pose_over_point_copy %d %.1f\n", Points, pose / copyTime);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Any argument the library does not recognise ends the run with status 1 before anything is
    // timed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the benchmarks, whatever filter they were given.
    reportPoseSplit();
    return 0;
}
