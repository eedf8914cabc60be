#include "normalmap/document_nodes.h"

#include <exception>
#include <vector>

#include "normalmap/atomic_write.h"
#include "normalmap/file_utils.h"
#include "normalmap/string_utils.h"

namespace NMapTools {

bool isMissingNode(const cv::FileNode& node) {
    return node.empty() || node.isNone();
}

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

// The bytes are read here so that the library never reports a missing file itself.
bool openDocument(const std::string& path, cv::FileStorage& storage) {
    if (!fileExists(path)) return false;
    const std::vector<char> bytes = readFileBytes(path);
    if (bytes.empty()) return false;
    try {
        return storage.open(std::string(bytes.begin(), bytes.end()),
                            cv::FileStorage::READ | cv::FileStorage::MEMORY);
    } catch (const std::exception&) {
        return false;
    }
}

bool readMatrix(const cv::FileNode& node, int type, cv::Mat& out) {
    out.release();
    if (isMissingNode(node)) return true;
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

bool readInteger(const cv::FileNode& node, int& value) {
    if (node.isInt()) {
        value = static_cast<int>(node);
        return true;
    }
    if (node.isReal()) {
        const double real = static_cast<double>(node);
        if (!(real > -2147483648.5 && real < 2147483647.5)) return false;
        value = cvRound(real);
        return true;
    }
    return false;
}

std::string layerNodeName(int index) {
    return "Layer_" + intToString(index);
}

}  // namespace NMapTools
