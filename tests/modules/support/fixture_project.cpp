/*
 * Builds a throwaway project on disk for tests: a square sprite PNG in a temporary folder, a
 * project created from it by the shared map manager, and optionally an ambient map PNG. The
 * constructor and the destructor both call resetForProjectSwitch, which clears the manager's maps,
 * layers and reference-normal flag and empties the current project path. Each fixture therefore
 * starts from, and leaves behind, an empty global state. Any failed step returns early; ok_ is set
 * and the project made current only after every step succeeds.
 */
#include "modules/support/fixture_project.h"

#include <cstdlib>
#include <opencv2/core.hpp>
#include <vector>

#include "normalmap/image_io.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/png_writer.h"
#include "normalmap/project_paths.h"
#include "platform/paths.h"

namespace {

// The sprite: kSpriteColour inside the middle half, transparent elsewhere.
std::vector<unsigned char> spritePixels(int size) {
    std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4, 0);
    // For size 8 the colour fills x and y from 2 to 5, the middle half; the other pixels stay
    // zero, so they are fully transparent.
    for (int y = size / 4; y < size * 3 / 4; ++y)
        for (int x = size / 4; x < size * 3 / 4; ++x)
            for (int c = 0; c < 4; ++c)
                rgba[(static_cast<size_t>(y) * size + x) * 4 + c] =
                    FixtureProject::kSpriteColour[c];
    return rgba;
}

std::vector<unsigned char> ambientPixels(int size) {
    std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // Opaque uniform grey over the whole image.
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 180;
        rgba[i + 3] = 255;
    }
    return rgba;
}

}  // namespace

constexpr unsigned char FixtureProject::kSpriteColour[4];

// Writes width x height RGBA bytes as a PNG through an OpenCV matrix; it returns false when saving
// fails.
bool writeRgbaPng(const std::string& path, int width, int height, const unsigned char* rgba) {
    std::vector<unsigned char> copy(rgba, rgba + static_cast<size_t>(width) * height * 4);
    cv::Mat image;
    NMapTools::rgbaToMat(copy.data(), width, height, image, false);
    return NMapTools::saveMatAsPng(path, image.clone());
}

FixtureProject::FixtureProject(const FixtureOptions& options) : size_(options.size) {
    using namespace NMapTools;
    // Clears anything a previous fixture or test left in the shared manager before building.
    resetForProjectSwitch();
    const std::string spritePath = temp_.file("sprite.png");
    const std::vector<unsigned char> sprite = spritePixels(size_);
    if (!writeRgbaPng(spritePath, size_, size_, sprite.data())) return;
    folder_ = temp_.file("project");

    // The shell's part of a new project: the sprite, a flat height field and one empty layer.
    int width = 0, height = 0;
    // The texture map is filled from the sprite as decoded back from the written file.
    unsigned char* rgba = loadWinImage(spritePath, width, height);
    if (!rgba) return;
    nmapManager& engine = nmapManagerInstance;
    rgbaToMat(rgba, width, height, engine.textureMap, true);
    // The height field and its single layer both start as all zeros.
    engine.depthMap = cv::Mat::zeros(width, height, CV_32FC1);
    engine.depthLayers = {cv::Mat::zeros(width, height, CV_32FC1)};
    if (!engine.createProject(folder_, spritePath)) return;
    if (options.withAmbient) {
        const std::vector<unsigned char> ambient = ambientPixels(size_);
        // The ambient PNG is written at the path the project layout gives it inside the folder.
        if (!writeRgbaPng(ambientPngPath(folder_), size_, size_, ambient.data())) return;
    }
    // Set only once the project exists, so a failed fixture leaves no current project path.
    currentProjectPath = folder_;
    ok_ = true;
}

FixtureProject::~FixtureProject() {
    resetForProjectSwitch();
}

// Path of a named file inside the project folder; folder_ is still empty if construction failed
// before it was set.
std::string FixtureProject::file(const std::string& name) const {
    return platform::joinPath(folder_, name);
}

void resetForProjectSwitch() {
    using namespace NMapTools;
    // The manager's own reset runs first; the assignments below then empty the maps and layers and
    // clear the flag.
    nmapManagerInstance.resetForProjectSwitch();
    nmapManagerInstance.textureMap = cv::Mat();
    nmapManagerInstance.depthMap = cv::Mat();
    nmapManagerInstance.ambientMap = cv::Mat();
    nmapManagerInstance.specularMap = cv::Mat();
    nmapManagerInstance.depthLayers.clear();
    nmapManagerInstance.useRefNormal = false;
    currentProjectPath.clear();
}
