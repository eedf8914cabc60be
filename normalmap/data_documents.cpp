/*
 * Saves the manager's height field, paint layers, reference normal map and specular map as data
 * documents in a project folder, and loads the first three back. A failed or throwing load leaves
 * the height or reference map released, with reference use off, and leaves the layers as one zero
 * layer of the height's size.
 */
#include <exception>
#include <opencv2/core.hpp>
#include <vector>

#include "normalmap/document_nodes.h"
#include "normalmap/file_utils.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"

namespace NMapTools {

bool nmapManager::saveDepthData(const std::string& folder) const {
    return writeDataDocument(depthDataPath(folder), {{"depth", &depthMap}});
}

bool nmapManager::saveLayersData(const std::string& folder) const {
    std::vector<documentValue> values;
    for (size_t i = 0; i < depthLayers.size(); ++i)
        values.push_back({layerNodeName(static_cast<int>(i)), &depthLayers[i]});
    // The count follows the layers; readLayerDocument reads num_layers to know how many Layer_i
    // nodes to look for.
    values.push_back({"num_layers", nullptr, static_cast<int>(depthLayers.size())});
    return writeDataDocument(layersDataPath(folder), values);
}

bool nmapManager::saveRefNormalData(const std::string& folder) const {
    // Without a reference map of the height's size an existing document stays as it is.
    if (refNormalMap.rows != depthMap.rows || refNormalMap.cols != depthMap.cols) return true;
    return writeDataDocument(
        refNormalDataPath(folder),
        {{"ref_normal", &refNormalMap}, {"use_ref_normal", nullptr, useRefNormal ? 1 : 0}});
}

bool nmapManager::saveSpecularData(const std::string& folder) const {
    return writeDataDocument(specularDataPath(folder), {{"specular", &specularMap}});
}

namespace {

bool loadDepthDataUnguarded(nmapManager& engine, const std::string& folder) {
    engine.depthMap.release();
    dataDocument document;
    // A document without a depth node fails and leaves depthMap released.
    if (!document.open(depthDataPath(folder)) || !document.has("depth")) return false;
    cv::Mat depth;
    if (!document.readMatrix("depth", CV_32FC1, depth)) return false;
    engine.depthMap = depth;
    return true;
}

bool loadRefNormalDataUnguarded(nmapManager& engine, const std::string& folder) {
    // Another project's reference map never carries over into this one.
    engine.refNormalMap.release();
    engine.useRefNormal = false;
    const std::string path = refNormalDataPath(folder);
    // No document means no reference map, and that counts as a successful load.
    if (!fileExists(path)) return true;

    dataDocument document;
    if (!document.open(path)) return false;
    cv::Mat reference;
    if (!document.readMatrix("ref_normal", CV_32FC3, reference)) return false;
    int use = 0;
    // use_ref_normal is optional and defaults to off, but a present value that is not an integer
    // fails the load.
    if (document.has("use_ref_normal") && !document.readInteger("use_ref_normal", use))
        return false;
    // Both members are set only after every read has succeeded.
    engine.refNormalMap = reference;
    engine.useRefNormal = use != 0;
    return true;
}

}  // namespace

bool nmapManager::loadDepthData(const std::string& folder) {
    try {
        return loadDepthDataUnguarded(*this, folder);
    } catch (const std::exception&) {
        depthMap.release();
        return false;
    }
}

// The project loader's rule, for the height field already loaded; a damaged document leaves
// one zero layer.
bool nmapManager::loadLayersData(const std::string& folder) {
    bool read = false;
    try {
        // The height's size decides which layers are accepted and the size of any zero layer.
        read = readLayerDocument(layersDataPath(folder), depthMap.rows, depthMap.cols, depthLayers);
    } catch (const std::exception&) {
        read = false;
    }
    if (!read) depthLayers.assign(1, cv::Mat::zeros(depthMap.rows, depthMap.cols, CV_32FC1));
    return read;
}

bool nmapManager::loadRefNormalData(const std::string& folder) {
    try {
        return loadRefNormalDataUnguarded(*this, folder);
    } catch (const std::exception&) {
        refNormalMap.release();
        useRefNormal = false;
        return false;
    }
}

}  // namespace NMapTools
