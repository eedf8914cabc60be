#pragma once

#include <memory>
#include <string>

#include "support/temp_folder.h"

// What the fixture project holds besides "texture.png", "normal.png" and "specular.png".
struct FixtureOptions {
    // Side of the square sprite in pixels.
    int size = 64;
    // Write "ambient.png" (a plain grey image of the sprite's size, the same size the engine
    // writes).
    bool withAmbient = true;
};

// A project made by the engine in a fresh temporary folder from a generated sprite: an opaque
// square covering the middle half (kSpriteColour), fully transparent around it. Creating it
// loads it into the process-wide engine and sets currentProjectPath; the destructor resets both.
class FixtureProject {
public:
    static constexpr unsigned char kSpriteColour[4] = {200, 120, 40, 255};

    explicit FixtureProject(const FixtureOptions& options = FixtureOptions());
    ~FixtureProject();
    FixtureProject(const FixtureProject&) = delete;
    FixtureProject& operator=(const FixtureProject&) = delete;

    bool ok() const { return ok_; }
    const std::string& path() const { return folder_; }
    std::string file(const std::string& name) const;
    int size() const { return size_; }

private:
    TempFolder temp_;
    std::string folder_;
    int size_ = 0;
    bool ok_ = false;
};

// Forgets the open project: the engine's histories and reference normals, its maps and
// currentProjectPath.
void resetForProjectSwitch();

// Writes an RGBA image (rows top first) of the given size as a PNG; false when nothing was
// written.
bool writeRgbaPng(const std::string& path, int width, int height, const unsigned char* rgba);
