// The editor's commands: "Generate" with the default parameters, a 1000-point stroke at
// r + f = 60 in each paint mode (the whole applyStroke and its dab loop alone), one preview
// frame of a 20,000-point animation, and the edit-to-screen time of a 100-point Paint Height
// stroke at 1024, 2048 and 4096, and the opening of a 4096 project. Each is printed in milliseconds
// (best of several runs) and as "ratio NAME SIZE VALUE" over one single-threaded 5 x 5 GaussianBlur
// of a float field of the sprite's size measured in the same run. Run under xvfb-run with a 1280 x
// 1024 screen.
#include <GL/glew.h>
#include <fcntl.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>

#include "animation/tarvique_manager.h"
#include "modules/normal_module.h"
#include "modules/support/fixture_project.h"
#include "normalmap/height_generation.h"
#include "normalmap/image_io.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"
#include "render/render_texture_entity.h"
#include "render/texture_object.h"
#include "support/gl_test_context.h"
#include "support/temp_folder.h"
#include "toolkit/slider.h"
#include "toolkit/text_box.h"

using NMapTools::nmapManagerInstance;

namespace {

// The viewport size passed to the GL context and to every update call.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// While an instance is alive, file descriptor 1 points at /dev/null, so every write the process
// makes to stdout is dropped. stderr still shows.
class quietStdout {
public:
    quietStdout() {
        // Flushed first, so output buffered before the quiet span still reaches the real stdout.
        std::fflush(stdout);
        saved = dup(1);
        const int sink = open("/dev/null", O_WRONLY);
        dup2(sink, 1);
        close(sink);
    }
    ~quietStdout() {
        // Flushed again before restoring, so text buffered during the quiet span goes to /dev/null
        // and does not appear afterwards.
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }

private:
    int saved = -1;
};

// Best wall time in milliseconds of runs calls of work, each after prepare (not timed).
double bestMs(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    // Keeps the minimum, the least disturbed run. Starting at 1e30 makes the first run the best so
    // far; with zero runs the function returns 1e30.
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

double blurMs(int size) {
    // The reference blur is pinned to one thread and the old count is restored afterwards, so the
    // ratios do not depend on how many cores the machine has.
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    cv::Mat field(size, size, CV_32FC1);
    // Random values in [0, 1); the best of 7 blurs is kept.
    cv::randu(field, 0.0f, 1.0f);
    cv::Mat out;
    const double ms = bestMs(
        7, [] {}, [&] { cv::GaussianBlur(field, out, cv::Size(5, 5), 0, 0); });
    cv::setNumThreads(threads);
    return ms;
}

void report(const std::string& name, int size, double ms, double blur) {
    // Prints one line for people and one for scripts. R is the time measured in reference blurs,
    // so 30 ms against a 10 ms blur prints 3.000.
    std::printf("%-32s %5d  %10.3f ms\n", name.c_str(), size, ms);
    std::printf("ratio %s %dx%d %.3f\n", name.c_str(), size, size, ms / blur);
}

struct editor {
    std::unique_ptr<FixtureProject> project;
    SXNormalModule* module = nullptr;

    explicit editor(int size) {
        // Output is silenced while the project and module are built.
        quietStdout quiet;
        FixtureOptions options;
        options.size = size;
        project = std::make_unique<FixtureProject>(options);
        module = makeModule<SXNormalModule>();
        module->init();
        module->texturesDirty = true;
        module->setViewMode(ViewEditNormalMap);
        // After 110 frames, glFinish drains the GPU queue so timings start from an idle GPU.
        for (int i = 0; i < 110; ++i) module->update(kWidth, kHeight);
        glFinish();
    }
    // Brush sliders for r = 30 and f = 30 pixels in the paint mode.
    void setBrush(int mode) {
        // The mode constants run one above the index setPaintMode takes, hence mode - 1.
        module->setPaintMode(mode - 1);
        panelkit::Slider* affect[] = {module->heightAffectSlider, module->textureAffectSlider,
                                      module->blurAffectSlider, module->specularAffectSlider};
        panelkit::Slider* falloff[] = {module->heightFalloffSlider, module->textureFalloffSlider,
                                       module->blurFalloffSlider, module->specularFalloffSlider};
        // The slider arrays follow the order Height, Texture, Blur, Specular, so mode -
        // PaintHeight selects the mode's own pair.
        const int k = mode - PaintHeight;
        affect[k]->setValue(0.5f);
        falloff[k]->setValue(mode == PaintSpecular ? 0.5f : 0.47f);
    }
    // n points along a diagonal through the sprite's middle, in world units.
    std::vector<std::array<float, 2>> strokePoints(int n) const {
        std::vector<std::array<float, 2>> points;
        const renderBasicTextureEntity& sprite = *module->litSpriteEntity;
        for (int i = 0; i < n; ++i) {
            // t runs from -0.5 to 0.5, so the stroke spans 40% of the sprite's width and 30% of
            // its height, centred on the middle. With n = 1 the divisor is 1 and the single point
            // sits at t = -0.5.
            const float t = static_cast<float>(i) / std::max(1, n - 1) - 0.5f;
            points.push_back({t * sprite.quadWidth * 0.4f, t * sprite.quadHeight * 0.3f});
        }
        return points;
    }
};

const char* modeName(int mode) {
    switch (mode) {
        case PaintHeight:
            return "PaintHeight";
        case PaintTexture:
            return "PaintTexture";
        case PaintBlur:
            return "Blur";
        // Every other value, PaintSpecular included, prints as Specular.
        default:
            return "Specular";
    }
}

void loadPattern(editor& e, const TempFolder& folder) {
    std::vector<unsigned char> rgba(64 * 64 * 4);
    // Each byte is i * 7 truncated to 8 bits; for example, i = 37 gives 259, which is stored as 3.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 7);
    // The PNG is then loaded through the module's own path field, pending flag and loader.
    writeRgbaPng(folder.file("pattern.png"), 64, 64, rgba.data());
    e.module->patternPath = folder.file("pattern.png");
    e.module->patternPending = true;
    e.module->loadPatternTexture();
}

// A grid of points skinned to two bones, one clip of frames 0 to 40.
std::string animationText(int columns, int rows) {
    std::ostringstream out;
    const int points = columns * rows;
    out << "{\"mesh\":{\"points\":[";
    // Points span -8 to 8 on both axes: with 200 columns, x = 0 maps to -8 and x = 199 to 8. At
    // least two columns and two rows are needed, because the code divides by columns - 1 and rows
    // - 1.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            out << (y || x ? "," : "") << (x * 16.0 / (columns - 1) - 8) << ","
                << (y * 16.0 / (rows - 1) - 8);
    out << "],\"uvs\":[";
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            out << (y || x ? "," : "") << (x / double(columns - 1)) << ","
                << (y / double(rows - 1));
    out << "],\"indices\":[";
    bool first = true;
    int indexCount = 0;
    for (int y = 0; y + 1 < rows; ++y)
        for (int x = 0; x + 1 < columns; ++x) {
            const int a = y * columns + x, b = a + 1, c = a + columns, d = c + 1;
            // Each cell gives triangles (a, b, d) and (a, d, c), and indexCount tracks them so
            // end_index matches. A 200 x 100 grid gives 6 x 199 x 99 = 118,206 indices, so
            // end_index is 118,205.
            for (int i : {a, b, d, a, d, c}) {
                out << (first ? "" : ",") << i;
                first = false;
                ++indexCount;
            }
        }
    out << "],\"regions\":{\"body\":{\"id\":0,\"start_pt_index\":0,\"end_pt_index\":" << points - 1
        << ",\"start_index\":0,\"end_index\":" << indexCount - 1 << ",\"weights\":{\"root\":[";
    // The root and tip weights sum to 1 and shift with the column: column 0 is all root, while
    // column 199 of 200 is 0.005 root and 0.995 tip.
    for (int i = 0; i < points; ++i)
        out << (i ? "," : "") << (1.0 - (i % columns) / double(columns));
    out << "],\"tip\":[";
    for (int i = 0; i < points; ++i) out << (i ? "," : "") << ((i % columns) / double(columns));
    // The four braces close weights, body, regions and mesh. The walk clip holds root still and
    // swings tip a quarter turn, from (8,0)-(16,0) at frame 0 to (8,0)-(8,8) at frame 40.
    out << "]}}}},"
        << R"("skeleton":{"root":{"id":0,"restParentMat":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1],
"localRestStartPt":[0,0],"localRestEndPt":[8,0],"children":[1]},
"tip":{"id":1,"restParentMat":[1,0,0,0,0,1,0,0,0,0,1,0,8,0,0,1],
"localRestStartPt":[0,0],"localRestEndPt":[8,0],"children":[]}},
"animation":{"walk":{"bones":{
"0":{"root":{"start_pt":[0,0],"end_pt":[8,0]},"tip":{"start_pt":[8,0],"end_pt":[16,0]}},
"40":{"root":{"start_pt":[0,0],"end_pt":[8,0]},"tip":{"start_pt":[8,0],"end_pt":[8,8]}}},
"meshes":{"0":{"body":{"use_local_displacements":false,"use_post_displacements":false}}},
"uv_swaps":{"0":{"body":{"enabled":false}}}}}})";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    // "generate", "strokes", "screen", "open" or "preview" runs that part alone.
    const std::string only = argc > 1 ? argv[1] : "";
    // With no argument, every part runs.
    auto runs = [&](const char* part) { return only.empty() || only == part; };
    wxInitializer initializer;
    if (!initializer.IsOk()) return 1;
    // Registers the wx image handlers before any image is read or written.
    wxInitAllImageHandlers();
    GlTestContext gl(kWidth, kHeight);
    // Nothing can be timed without a GL context, so the error goes to stderr and the run exits
    // with 1.
    if (!gl.ok()) {
        std::fprintf(stderr, "%s\n", gl.error().c_str());
        return 1;
    }
    // Holds the pattern PNG and the animation file, and the copied project when /dev/shm is
    // absent.
    TempFolder scratch;

    // Generate: the command against the engine calls it makes plus one PNG write.
    for (int size : {1024, 2048}) {
        // break rather than continue, so an unselected part leaves its whole size loop at once.
        if (!runs("generate")) break;
        // Each size measures its own reference blur before its editor is built.
        const double blur = blurMs(size);
        editor e(size);
        NMapTools::nmapManager& engine = nmapManagerInstance;
        const std::string folder = NMapTools::currentProjectPath;
        // Interleaved, so that both see the same machine load.
        double command = 1e30, calls = 1e30;
        for (int run = 0; run < 4; ++run) {
            // nmapManagerInstance is one shared engine. Clearing its undo list before each side
            // gives both the same empty history to push onto.
            engine.undoList.clear();
            // One run per side, repeated four times; each side keeps its own minimum.
            command = std::min(command, bestMs(
                                            1, [] {}, [&] { e.module->generateNormalMap(); }));
            engine.undoList.clear();
            calls = std::min(
                calls,
                bestMs(
                    1, [] {},
                    [&] {
                        int w = 0, h = 0;
                        // The texture PNG is read from disk as part of the timed work.
                        unsigned char* rgba = loadWinImage(NMapTools::texturePngPath(folder), w, h);
                        NMapTools::rgbaToMat(rgba, w, h, engine.textureMap, true);
                        engine.alphaMaskDepth = false;
                        engine.pushUndo(folder);
                        const cv::Mat bevel = NMapTools::blurRepeated(
                            NMapTools::bevelFromAlpha(engine.textureMap, 50), 35);
                        engine.depthMap =
                            bevel + NMapTools::heightFromLuminance(engine.textureMap, 50, 15);
                        engine.depthLayers[0] = cv::Mat::zeros(engine.depthMap.size(), CV_32FC1);
                        engine.saveNormalPng(folder);
                    }));
        }
        engine.undoList.clear();
        report("Generate", size, command, blur);
        report("GenerateEngineCalls", size, calls, blur);
        // A value above 1 means the command takes longer than the engine calls alone.
        std::printf("ratio GenerateOverEngine %dx%d %.3f\n", size, size, command / calls);
    }

    // The dab loop alone: 1000 points at r + f = 60, undo list cleared between runs.
    for (int size : {1024, 2048, 4096}) {
        if (!runs("strokes")) break;
        const double blur = blurMs(size);
        editor e(size);
        loadPattern(e, scratch);
        NMapTools::nmapManager& engine = nmapManagerInstance;
        for (int mode : {PaintHeight, PaintTexture, PaintBlur, PaintSpecular}) {
            e.setBrush(mode);
            const std::vector<std::array<float, 2>> points = e.strokePoints(1000);
            const double dabs = bestMs(
                3,
                [&] {
                    // Untimed setup: clears the history, resets the stroke, and bases it on a
                    // fresh copy of the current depth map. Every timed run therefore paints the
                    // same points onto its own copy.
                    engine.undoList.clear();
                    e.module->strokePoints = points;
                    e.module->strokeBase = engine.depthMap.clone();
                },
                [&] { e.module->applyStrokeDabs(); });
            report(std::string("strokeDabs_") + modeName(mode), size, dabs, blur);
            // The whole stroke and its parts are timed only at 2048.
            if (size != 2048) continue;
            const double whole = bestMs(
                3,
                [&] {
                    engine.undoList.clear();
                    e.module->strokePoints = points;
                },
                [&] { e.module->applyStroke(points.back()); });
            // The undo push and the PNG save, plus the specular PNG for PaintSpecular, form the
            // parts the whole stroke is compared against.
            const double push = bestMs(
                3, [&] { engine.undoList.clear(); },
                [&] { engine.pushUndo(NMapTools::currentProjectPath); });
            const double save = bestMs(
                3, [] {},
                [&] {
                    engine.saveNormalPng(NMapTools::currentProjectPath);
                    if (mode == PaintSpecular)
                        engine.saveSpecularPng(NMapTools::currentProjectPath);
                });
            report(std::string("applyStroke_") + modeName(mode), size, whole, blur);
            // The whole stroke divided by dabs + push + save. It is near 1 when those three parts
            // make up the stroke.
            std::printf("ratio applyStrokeOverParts_%s %dx%d %.3f\n", modeName(mode), size, size,
                        whole / (dabs + push + save));
        }
        // The shared engine outlives the editor, so its history is emptied before the next size.
        engine.undoList.clear();
    }

    // Edit to screen: the release of a 100-point Paint Height stroke to the end of the next
    // frame that shows it, with a full history (the usual state, whose snapshots recycle their
    // buffers), and at 1024 and 2048 also with the history cleared before every run.
    for (int size : {1024, 2048, 4096}) {
        if (!runs("screen")) break;
        const double blur = blurMs(size);
        editor e(size);
        e.setBrush(PaintHeight);
        NMapTools::nmapManager& engine = nmapManagerInstance;
        const std::string folder = NMapTools::currentProjectPath;
        const std::vector<std::array<float, 2>> points = e.strokePoints(100);
        // One stroke, then one frame and glFinish, so the time ends when the GPU has finished the
        // frame that shows the edit.
        auto stroke = [&] {
            e.module->applyStroke(points.back());
            e.module->update(kWidth, kHeight);
            glFinish();
        };
        double emptied = 0.0, full = 0.0, push = 0.0, normals = 0.0, save = 0.0, frame = 0.0;
        {
            quietStdout quiet;
            // At 4096 only the full-history case is timed.
            if (size < 4096)
                emptied = bestMs(
                    3,
                    [&] {
                        engine.undoList.clear();
                        e.module->strokePoints = points;
                        glFinish();
                    },
                    stroke);
            // Filled up to maxUndo entries. The full-history runs never clear it, so none of them
            // starts from an emptied history.
            while (static_cast<int>(engine.undoList.size()) < engine.maxUndo)
                engine.pushUndo(folder);
            full = bestMs(
                3,
                [&] {
                    e.module->strokePoints = points;
                    glFinish();
                },
                stroke);
            // Its parts, the same way.
            push = bestMs(
                3, [] {}, [&] { engine.pushUndo(folder); });
            // One image is reused by every run.
            cv::Mat image;
            normals = bestMs(
                3, [] {}, [&] { engine.computeNormalImage(image); });
            save = bestMs(
                3, [] {}, [&] { engine.saveNormalPng(folder); });
            // The PNG save is done untimed before each run. Only the frame that follows, with
            // textures marked dirty and ending in glFinish, is timed.
            frame = bestMs(
                3, [&] { engine.saveNormalPng(folder); },
                [&] {
                    e.module->texturesDirty = true;
                    e.module->update(kWidth, kHeight);
                    glFinish();
                });
        }
        // emptied stays 0 at 4096, so it is reported only where it was measured.
        if (size < 4096) report("editToScreenEmptyHistory", size, emptied, blur);
        report("editToScreen", size, full, blur);
        std::printf(
            "editToScreen parts %dx%d: pushUndo %.1f ms, computeNormalImage %.1f ms, "
            "saveNormalPng %.1f ms, upload frame %.1f ms\n",
            size, size, push, normals, save, frame);
        // Emptied so the next size's editor starts with no history.
        engine.undoList.clear();
    }

    // Opening a saved 4096 project on a memory file system, from loading the folder to the end
    // of the first frame that draws the lit sprite, with the module already built.
    if (runs("open")) {
        const int size = 4096;
        const double blur = blurMs(size);
        editor e(size);
        NMapTools::nmapManager& engine = nmapManagerInstance;
        std::string folder;
        {
            quietStdout quiet;
            // Generating first gives the project real content. Then the four data documents are
            // saved, and any failure ends the run with 1.
            e.module->generateNormalMap();
            const std::string source = NMapTools::currentProjectPath;
            if (!engine.saveDepthData(source) || !engine.saveLayersData(source) ||
                !engine.saveRefNormalData(source) || !engine.saveSpecularData(source)) {
                std::fprintf(stderr, "the benchmark project could not be saved\n");
                return 1;
            }
            std::error_code error;
            // Uses /dev/shm when that directory exists, and the scratch folder otherwise.
            const std::string base =
                std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : scratch.path();
            folder = base + "/velluma_open_bench";
            // Removes leftovers from an earlier run first. The error_code overloads never throw,
            // and copy resets the code on success, so only a failed copy is caught below.
            std::filesystem::remove_all(folder, error);
            std::filesystem::copy(source, folder, std::filesystem::copy_options::recursive, error);
            if (error) {
                std::fprintf(stderr, "the benchmark project could not be copied\n");
                return 1;
            }
        }
        double whole = 1e30, load = 1e30, frames = 1e30;
        for (int run = 0; run < 3; ++run) {
            quietStdout quiet;
            // Textures made from other files, as when another project was open.
            e.module->textureStamps = {};
            glFinish();
            // The clock covers loading the files and the state changes that point the module at
            // the new folder; afterLoad separates this from the first frame.
            const auto start = std::chrono::steady_clock::now();
            const bool loaded = engine.loadProjectFiles(folder);
            NMapTools::currentProjectPath = folder;
            e.module->setViewMode(ViewEditNormalMap);
            e.module->texturesDirty = true;
            const auto afterLoad = std::chrono::steady_clock::now();
            // The first frame makes the textures and draws with them.
            e.module->update(kWidth, kHeight);
            glFinish();
            const auto end = std::chrono::steady_clock::now();
            // Checked after the clocks stop, so a failed open ends the run without affecting the
            // kept times.
            if (!loaded || !e.module->litSpriteEntity) {
                std::fprintf(stderr, "the benchmark project did not open\n");
                return 1;
            }
            using ms = std::chrono::duration<double, std::milli>;
            // Each figure keeps its own minimum, possibly from different runs, so whole need not
            // equal load + frames.
            whole = std::min(whole, ms(end - start).count());
            load = std::min(load, ms(afterLoad - start).count());
            frames = std::min(frames, ms(end - afterLoad).count());
        }
        const double decode = bestMs(
            3, [] {},
            [&] {
                int w = 0, h = 0;
                // The decoded buffer is freed every run, so repeated decodes do not pile up
                // memory.
                std::free(loadWinImage(NMapTools::texturePngPath(folder), w, h));
            });
        const double ambient = bestMs(
            3, [] {},
            [&] {
                int w = 0, h = 0;
                std::free(loadWinImage(NMapTools::ambientPngPath(folder), w, h));
            });
        const double writes = bestMs(
            3, [] {},
            [&] {
                engine.saveNormalPng(folder);
                engine.saveSpecularPng(folder);
            });
        // A separate manager reads the documents, leaving the engine's open project untouched.
        NMapTools::nmapManager reader;
        const double documents = bestMs(
            3, [] {},
            [&] {
                reader.loadDepthData(folder);
                reader.loadLayersData(folder);
                reader.loadSpecularData(folder);
            });
        report("openProject", size, whole, blur);
        std::printf(
            "openProject parts %dx%d: normal.png and specular.png writes %.1f ms, "
            "depth, layers and specular documents %.1f ms\n",
            size, size, writes, documents);
        std::printf(
            "openProject parts %dx%d: loadProjectFiles %.1f ms (texture.png decode "
            "%.1f ms), frames %.1f ms (ambient.png decode %.1f ms)\n",
            size, size, load, decode, frames, ambient);
        std::error_code error;
        // Removes the copied project; any error is ignored.
        std::filesystem::remove_all(folder, error);
    }

    // One preview frame of a 20,000-point animation over a 1024 sprite.
    if (runs("preview")) {
        const double blur = blurMs(1024);
        editor e(1024);
        const std::string path = scratch.file("grid.json");
        // A 200 x 100 grid, 20,000 points. The temporary stream is flushed and closed at the end
        // of the statement, before the module reads the file.
        std::ofstream(path) << animationText(200, 100);
        e.module->setViewMode(ViewAnimationPreview);
        e.module->animationPath = path;
        e.module->animationPending = true;
        {
            quietStdout quiet;
            // This first, silenced update loads the pending animation.
            e.module->update(kWidth, kHeight);
        }
        // No manager after that frame means the animation did not load.
        if (!e.module->animationManager) {
            std::fprintf(stderr, "the benchmark animation did not load\n");
            return 1;
        }
        // 110 warm-up frames before timing.
        for (int i = 0; i < 110; ++i) e.module->update(kWidth, kHeight);
        // glFinish before each run, so the previous frame's GPU work is not counted.
        const double frame = bestMs(
            20, [] { glFinish(); },
            [&] {
                e.module->update(kWidth, kHeight);
                glFinish();
            });
        // The animation step alone, without drawing, to compare with the whole frame.
        const double step = bestMs(
            20, [] {}, [&] { e.module->animationStep(); });
        report("previewFrame20000", 1024, frame, blur);
        report("animationStep20000", 1024, step, blur);
    }
    return 0;
}
