/*
 * Builds each project file's path by joining a fixed file name to the project folder, so every
 * loader, saver and undo step names the same files.
 */
#include "normalmap/project_paths.h"

#include "platform/paths.h"

namespace NMapTools {

// The sprite copy: loading decodes a sprite only when this file exists, and its alpha seeds the
// specular mask when no mask document exists.
std::string texturePngPath(const std::string& folder) {
    return platform::joinPath(folder, "texture.png");
}

std::string ambientPngPath(const std::string& folder) {
    return platform::joinPath(folder, "ambient.png");
}

std::string normalPngPath(const std::string& folder) {
    return platform::joinPath(folder, "normal.png");
}

std::string specularPngPath(const std::string& folder) {
    return platform::joinPath(folder, "specular.png");
}

std::string depthDataPath(const std::string& folder) {
    return platform::joinPath(folder, "depth.data");
}

std::string layersDataPath(const std::string& folder) {
    return platform::joinPath(folder, "layers.data");
}

std::string refNormalDataPath(const std::string& folder) {
    return platform::joinPath(folder, "ref_normal.data");
}

std::string specularDataPath(const std::string& folder) {
    return platform::joinPath(folder, "specular.data");
}

}  // namespace NMapTools
