#include <opencv2/core.hpp>

#include <exception>
#include <functional>

#include "normalmap/atomic_write.h"
#include "normalmap/file_utils.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"
#include "normalmap/string_utils.h"

namespace NMapTools {

namespace {

// Builds the YAML document in memory and writes it over the path in one step.
bool writeDocument(const std::string& path, const std::function<void(cv::FileStorage&)>& fill) {
    std::string text;
    try {
        cv::FileStorage storage(".yml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY |
                                            cv::FileStorage::FORMAT_YAML);
        if (!storage.isOpened()) return false;
        fill(storage);
        text = storage.releaseAndGetString();
    } catch (const std::exception&) {
        return false;
    }
    return writeBytesReplacing(path, text);
}

// Opens a document for reading; false when it does not exist or does not parse.
bool openDocument(const std::string& path, cv::FileStorage& storage) {
    try {
        return storage.open(path, cv::FileStorage::READ);
    } catch (const std::exception&) {
        return false;
    }
}

// Reads a matrix node of the given type; a missing node gives an empty matrix.
bool readMatrix(const cv::FileNode& node, int type, cv::Mat& out) {
    out.release();
    if (node.empty() || node.isNone()) return true;
    if (!node.isMap()) return false;
    try {
        node >> out;
    } catch (const std::exception&) {
        out.release();
        return false;
    }
    if (!out.empty() && out.type() != type) {
        out.release();
        return false;
    }
    return true;
}

// An integer node, a real node rounded to the nearest integer; false for any other node.
bool readInteger(const cv::FileNode& node, int& value) {
    if (node.isInt()) {
        value = static_cast<int>(node);
        return true;
    }
    if (node.isReal()) {
        const double real = static_cast<double>(node);
        if (!(real > -2147483648.0 && real < 2147483648.0)) return false;
        value = cvRound(real);
        return true;
    }
    return false;
}

std::string layerNodeName(int index) { return "Layer_" + intToString(index); }

}  // namespace

bool nmapManager::saveDepthData(const std::string& folder) const {
    return writeDocument(depthDataPath(folder),
                         [this](cv::FileStorage& storage) { storage << "depth" << depthMap; });
}

bool nmapManager::saveLayersData(const std::string& folder) const {
    return writeDocument(layersDataPath(folder), [this](cv::FileStorage& storage) {
        for (size_t i = 0; i < depthLayers.size(); ++i)
            storage << layerNodeName(static_cast<int>(i)) << depthLayers[i];
        storage << "num_layers" << static_cast<int>(depthLayers.size());
    });
}

bool nmapManager::saveRefNormalData(const std::string& folder) const {
    // Without a reference map of the height's size an existing document stays as it is.
    if (refNormalMap.rows != depthMap.rows || refNormalMap.cols != depthMap.cols) return true;
    return writeDocument(refNormalDataPath(folder), [this](cv::FileStorage& storage) {
        storage << "ref_normal" << refNormalMap;
        storage << "use_ref_normal" << (useRefNormal ? 1 : 0);
    });
}

bool nmapManager::saveSpecularData(const std::string& folder) const {
    return writeDocument(specularDataPath(folder),
                         [this](cv::FileStorage& storage) { storage << "specular" << specularMap; });
}

namespace {

bool loadDepthDataUnguarded(nmapManager& engine, const std::string& folder) {
    engine.depthMap.release();
    cv::FileStorage storage;
    if (!openDocument(depthDataPath(folder), storage)) return false;
    const cv::FileNode node = storage["depth"];
    if (node.empty() || node.isNone()) return false;
    return readMatrix(node, CV_32FC1, engine.depthMap);
}

bool loadLayersDataUnguarded(nmapManager& engine, const std::string& folder) {
    engine.depthLayers.clear();
    const auto useDefault = [&engine](bool result) {
        engine.depthLayers.assign(1, cv::Mat::zeros(engine.depthMap.rows, engine.depthMap.cols, CV_32FC1));
        return result;
    };
    const std::string path = layersDataPath(folder);
    if (!fileExists(path)) return useDefault(true);

    cv::FileStorage storage;
    if (!openDocument(path, storage)) return useDefault(false);
    const cv::FileNode countNode = storage["num_layers"];
    if (countNode.empty() || countNode.isNone()) return useDefault(true);
    int count = 0;
    if (!readInteger(countNode, count) || count < 0) return useDefault(false);
    if (count == 0) return useDefault(true);
    // A count beyond the document's own nodes can only come from a damaged file.
    if (static_cast<size_t>(count) > storage.root().size()) return useDefault(false);

    for (int i = 0; i < count; ++i) {
        cv::Mat layer;
        if (!readMatrix(storage[layerNodeName(i)], CV_32FC1, layer)) {
            engine.depthLayers.clear();
            return useDefault(false);
        }
        engine.depthLayers.push_back(layer);
    }
    return true;
}

bool loadRefNormalDataUnguarded(nmapManager& engine, const std::string& folder) {
    // Another project's reference map never carries over into this one.
    engine.refNormalMap.release();
    engine.useRefNormal = false;
    const std::string path = refNormalDataPath(folder);
    if (!fileExists(path)) return true;

    cv::FileStorage storage;
    if (!openDocument(path, storage)) return false;
    cv::Mat reference;
    if (!readMatrix(storage["ref_normal"], CV_32FC3, reference)) return false;
    int use = 0;
    const cv::FileNode useNode = storage["use_ref_normal"];
    if (!useNode.empty() && !useNode.isNone() && !readInteger(useNode, use)) return false;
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

bool nmapManager::loadLayersData(const std::string& folder) {
    try {
        return loadLayersDataUnguarded(*this, folder);
    } catch (const std::exception&) {
        depthLayers.assign(1, cv::Mat::zeros(depthMap.rows, depthMap.cols, CV_32FC1));
        return false;
    }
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
