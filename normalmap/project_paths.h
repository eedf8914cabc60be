#pragma once

#include <string>

namespace NMapTools {

// The project folder's files, joined to the folder with the platform separator.
std::string texturePngPath(const std::string& folder);
std::string ambientPngPath(const std::string& folder);
std::string normalPngPath(const std::string& folder);
std::string specularPngPath(const std::string& folder);
std::string depthDataPath(const std::string& folder);
std::string layersDataPath(const std::string& folder);
std::string refNormalDataPath(const std::string& folder);
std::string specularDataPath(const std::string& folder);

}  // namespace NMapTools
