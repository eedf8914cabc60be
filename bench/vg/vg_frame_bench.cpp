/*
 * Times one fixed panel frame at 1920x1080, drawn by the software rasteriser, uploaded from it
 * through GL, and drawn by the GL3 backend, with a memcpy of one full 4-byte-per-pixel surface as
 * the baseline. The GL benchmarks share one lazily built test context and skip with its error when
 * that failed. main then prints each time as a multiple of the memcpy time.
 */
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/vg/gl_composite.h"
#include "platform/vg/nanovg_raster.h"
#include "support/gl_test_context.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct ContextDeleter {
    void operator()(NVGcontext* ctx) const { nvgDeleteGL3(ctx); }
};
using ContextPtr = std::unique_ptr<NVGcontext, ContextDeleter>;

// A function-local static, built on the first call. Only the GL benchmarks call it, so memcpy and
// raster never make a GL context, and all GL benchmarks share this one.
GlTestContext& glContext() {
    static GlTestContext gl(kWidth, kHeight);
    return gl;
}

// Registers each font under the face name drawWindow later selects. The final 0 tells nanovg not
// to free the bytes, which stay with the resource.
void loadFonts(NVGcontext* vg) {
    for (const char* name : {"sans", "sans-bold", "icons"}) {
        const platform::ResourceBytes font =
            platform::findNamedResource(platform::kResourceTypeFont, name);
        nvgCreateFontMem(vg, name, const_cast<unsigned char*>(font.data),
                         static_cast<int>(font.size), 0);
    }
}

// A panel window as the toolkit draws one: body, drop shadow, gradient header, title, rows.
void drawWindow(NVGcontext* vg, float x, float y, float w, float h, const char* title, int rows) {
    const float cr = 2, ds = 10, hh = 38;
    nvgBeginPath(vg);
    nvgRoundedRect(vg, x, y, w, h, cr);
    nvgFillColor(vg, nvgRGBA(45, 45, 45, 230));
    nvgFill(vg);

    nvgBeginPath(vg);
    // The outer box with the window cut out as a hole confines the shadow gradient to a ring ds
    // wide around the body: for a 280x460 window the box is 300x480.
    nvgRect(vg, x - ds, y - ds, w + 2 * ds, h + 2 * ds);
    nvgRoundedRect(vg, x, y, w, h, cr);
    nvgPathWinding(vg, NVG_HOLE);
    nvgFillPaint(vg, nvgBoxGradient(vg, x, y, w, h, cr * 2, ds * 2, nvgRGBA(0, 0, 0, 128),
                                    nvgRGBA(0, 0, 0, 0)));
    nvgFill(vg);

    nvgBeginPath(vg);
    nvgRoundedRect(vg, x, y, w, hh, cr);
    nvgFillPaint(vg, nvgLinearGradient(vg, x, y, x, y + hh, nvgRGBA(74, 74, 74, 255),
                                       nvgRGBA(58, 58, 58, 255)));
    nvgFill(vg);
    nvgBeginPath(vg);
    nvgMoveTo(vg, x + 0.5f, y + hh - 1.5f);
    nvgLineTo(vg, x + w - 0.5f, y + hh - 1.5f);
    nvgStrokeColor(vg, nvgRGBA(29, 29, 29, 255));
    nvgStroke(vg);

    nvgFontSize(vg, 18);
    nvgFontFace(vg, "sans-bold");
    nvgTextAlign(vg, NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
    // The title is drawn twice, first blurred and dark as a shadow, then sharp and light one pixel
    // higher; the blur must return to 0 before the second pass.
    nvgFontBlur(vg, 2);
    nvgFillColor(vg, nvgRGBA(0, 0, 0, 128));
    nvgText(vg, x + w / 2, y + hh / 2, title, nullptr);
    nvgFontBlur(vg, 0);
    nvgFillColor(vg, nvgRGBA(220, 220, 220, 160));
    nvgText(vg, x + w / 2, y + hh / 2 - 1, title, nullptr);

    nvgFontFace(vg, "sans");
    nvgFontSize(vg, 16);
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    nvgFillColor(vg, nvgRGBA(255, 255, 255, 160));
    for (int i = 0; i < rows; ++i) {
        char line[64];
        // i * 37 % 1000 gives varied three-digit fractions: for i = 29 the product is 1073, so the
        // row reads "Setting 30: 0.073".
        std::snprintf(line, sizeof line, "Setting %d: 0.%03d", i + 1, i * 37 % 1000);
        nvgText(vg, x + 12, y + hh + 12 + i * 20.0f, line, nullptr);
    }
}

// Three windows with 60 rows of text in all, inside the top-left quarter of the view.
void drawFrame(NVGcontext* vg) {
    nvgBeginFrame(vg, kWidth, kHeight, 1.0f);
    drawWindow(vg, 20, 20, 280, 460, "General", 20);
    drawWindow(vg, 320, 20, 280, 460, "Paint Height", 20);
    drawWindow(vg, 620, 40, 300, 460, "Animation", 20);
    nvgEndFrame(vg);
}

// Copies 1920*1080*4 = 8,294,400 bytes per iteration; DoNotOptimize and ClobberMemory stop the
// compiler from dropping the copy.
void BM_Memcpy(benchmark::State& state) {
    std::vector<unsigned char> from(kWidth * kHeight * 4, 1), to(kWidth * kHeight * 4);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy)->Name("memcpy_full_surface");

void BM_Raster(benchmark::State& state) {
    ContextPtr vg(nvgCreateRaster(NVG_ANTIALIAS));
    loadFonts(vg.get());
    for (auto _ : state) drawFrame(vg.get());
    // Read after the loop, so drawn_px is the dirty box of the last frame: a box from (20,10) to
    // (930,510) would give 910*500 = 455000.
    const NVGrasterView v = nvgRasterView(vg.get());
    state.counters["drawn_px"] =
        static_cast<double>(v.dirtyX1 - v.dirtyX0) * (v.dirtyY1 - v.dirtyY0);
}
BENCHMARK(BM_Raster)->Name("raster")->Unit(benchmark::kMicrosecond);

// Uploads and composites the rectangle the frame drew into, or the whole view for comparison.
void BM_Upload(benchmark::State& state, bool wholeView) {
    if (!glContext().ok()) {
        state.SkipWithError(glContext().error().c_str());
        return;
    }
    ContextPtr raster(nvgCreateRaster(NVG_ANTIALIAS));
    loadFonts(raster.get());
    // The frame is drawn once before the loop, so only present and the wait in glFinish are timed;
    // glFinish makes each iteration include the GPU's work, not just queuing it.
    drawFrame(raster.get());
    NVGrasterView v = nvgRasterView(raster.get());
    if (wholeView) {
        v.dirtyX0 = v.dirtyY0 = 0;
        v.dirtyX1 = v.width;
        v.dirtyY1 = v.height;
    }
    const std::vector<vg::PixelRect> rects = {{v.dirtyX0, v.dirtyY0, v.dirtyX1, v.dirtyY1}};
    vg::GlComposite composite;
    glViewport(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        composite.present(v.pixels, v.stride, v.width, v.height, rects, kWidth, kHeight);
        glFinish();
    }
}
BENCHMARK_CAPTURE(BM_Upload, drawn, false)->Name("upload_drawn")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Upload, view, true)->Name("upload_whole_view")->Unit(benchmark::kMicrosecond);

void BM_Frame(benchmark::State& state) {
    if (!glContext().ok()) {
        state.SkipWithError(glContext().error().c_str());
        return;
    }
    ContextPtr vg(nvgCreateGL3(NVG_ANTIALIAS));
    if (!vg) {
        state.SkipWithError("no GL layer context");
        return;
    }
    loadFonts(vg.get());
    glViewport(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        drawFrame(vg.get());
        glFinish();
    }
}
BENCHMARK(BM_Frame)->Name("frame")->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints first, then stores each run's time in seconds under its Name(). For example, 250 at
    // kMicrosecond divided by 1e6 is 0.00025, so memcpy's nanoseconds and the others' microseconds
    // compare directly. A later run with the same name replaces the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0)
                times[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    std::map<std::string, double> times;  // seconds
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto memcpyTime = reporter.times.find("memcpy_full_surface");
    // Without a positive memcpy time no ratio can be formed, for instance when a filter left
    // memcpy out, so nothing is printed.
    if (memcpyTime == reporter.times.end() || memcpyTime->second <= 0) return 0;
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    for (const char* name : {"frame", "raster", "upload_drawn", "upload_whole_view"}) {
        const auto found = reporter.times.find(name);
        if (found != reporter.times.end())
            std::printf("ratio %s %s %.3f\n", name, size.c_str(),
                        found->second / memcpyTime->second);
    }
    benchmark::Shutdown();
    return 0;
}
