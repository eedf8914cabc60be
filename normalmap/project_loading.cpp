#include <cmath>
#include <exception>
#include <filesystem>
#include <opencv2/core.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "normalmap/document_nodes.h"
#include "normalmap/file_utils.h"
#include "normalmap/image_io.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"
#include "normalmap/specular_map.h"
#include "normalmap/string_utils.h"

namespace NMapTools {

namespace {

bool sameSize(const cv::Mat& a, const cv::Mat& b) {
    return a.rows == b.rows && a.cols == b.cols;
}

// Reads "layers.data" for a sprite of the given size, by the one rule every loader uses.
bool readProjectLayers(const std::string& folder, const cv::Mat& sprite,
                       std::vector<cv::Mat>& layers) {
    layers.clear();
    return readLayerDocument(layersDataPath(folder), sprite.rows, sprite.cols, layers);
}

// The sprite of "texture.png"; without the file the current one stays. False when it exists
// but is too large or does not decode.
bool readSprite(const std::string& folder, cv::Mat& sprite) {
    const std::string path = texturePngPath(folder);
    if (!fileExists(path)) return true;
    if (checkSpriteSize(path) == SpriteSizeCheck::tooLarge) return false;
    int width = 0, height = 0;
    unsigned char* rgba = loadWinImage(path, width, height);
    if (!rgba) return false;
    return rgbaToMat(rgba, width, height, sprite, true);
}

bool readSpecularDocument(const std::string& folder, const cv::Mat& sprite, cv::Mat& mask) {
    dataDocument document;
    if (!document.open(specularDataPath(folder))) return false;
    cv::Mat read;
    if (!document.readMatrix("specular", CV_8UC1, read)) return false;
    if (read.empty() || !sameSize(read, sprite)) return false;
    mask = read;
    return true;
}

// Loads every file of the folder into engine, which must be a copy that nothing else sees.
bool loadInto(nmapManager& engine, const std::string& folder) {
    if (!readSprite(folder, engine.textureMap)) return false;
    const cv::Mat& sprite = engine.textureMap;
    if (sprite.empty() || sprite.type() != CV_8UC4) return false;
    if (!fileExists(depthDataPath(folder)) || !engine.loadDepthData(folder)) return false;
    if (engine.depthMap.type() != CV_32FC1 || !sameSize(engine.depthMap, sprite)) return false;
    if (!readProjectLayers(folder, sprite, engine.depthLayers)) return false;
    if (!engine.loadRefNormalData(folder)) return false;
    if (!engine.refNormalMap.empty() && !sameSize(engine.refNormalMap, sprite)) return false;
    return engine.loadSpecularData(folder);
}

bool makeFolder(const std::string& folder) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::u8path(folder);
    std::filesystem::create_directory(path, error);
    return std::filesystem::is_directory(path, error);
}

// Copies the sprite to "texture.png" and checks that the copy holds the same bytes.
bool copySprite(const std::string& spritePngPath, const std::string& folder) {
    if (!fileExists(spritePngPath)) return false;
    const std::string target = texturePngPath(folder);
    if (!fileCopy(spritePngPath, target)) return false;
    return readFileBytes(spritePngPath) == readFileBytes(target);
}

}  // namespace

bool nmapManager::loadSpecularData(const std::string& folder) {
    try {
        if (fileExists(specularDataPath(folder)))
            return readSpecularDocument(folder, textureMap, specularMap);
        cv::Mat mask;
        if (!specularFromAlpha(texturePngPath(folder), mask) || !sameSize(mask, textureMap))
            return false;
        specularMap = mask;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool nmapManager::loadProjectFiles(const std::string& folder) {
    // Stamped before the read, so that a sprite replaced during it is decoded again.
    const fileStamp sprite = readFileStamp(texturePngPath(folder));
    nmapManager staged(*this);
    staged.resetForProjectSwitch();
    try {
        if (!loadInto(staged, folder)) return false;
    } catch (const std::exception&) {
        return false;
    }
    *this = staged;
    // Nothing kept for the project before is handed on; the maps below are written again.
    kept_ = keptImages();
    // The sprite as decoded, when it came from the folder's file.
    if (sprite.exists && !textureMap.empty())
        kept_.keep(keptSprite, textureMap, sprite, true);
    else
        kept_.drop(keptSprite);
    // A folder that cannot be written still opens; its images stay as they were.
    saveNormalPng(folder);
    saveSpecularPng(folder);
    return true;
}

bool nmapManager::createProject(const std::string& folder, const std::string& spritePngPath) {
    // A sprite too large to edit is refused from its header, before the folder is touched.
    if (checkSpriteSize(spritePngPath) == SpriteSizeCheck::tooLarge) return false;
    if (!makeFolder(folder) || !copySprite(spritePngPath, folder)) return false;
    nmapManager staged(*this);
    staged.resetForProjectSwitch();
    try {
        if (!staged.saveNormalPng(folder)) return false;
        // A mask document that does not fit the sprite gives way to the sprite's alpha.
        if (!staged.loadSpecularData(folder))
            specularFromAlpha(texturePngPath(folder), staged.specularMap);
        if (!staged.saveSpecularPng(folder)) return false;
    } catch (const std::exception&) {
        return false;
    }
    *this = staged;
    // The new project's textures are made from its files, once it is loaded.
    kept_ = keptImages();
    return true;
}

}  // namespace NMapTools
