#pragma once

#include <functional>
#include <opencv2/core.hpp>
#include <string>

namespace NMapTools {

// Builds a YAML document in memory and writes it over the path in one step.
bool writeDocument(const std::string& path, const std::function<void(cv::FileStorage&)>& fill);
// Opens a document for reading; false when it does not exist or does not parse.
bool openDocument(const std::string& path, cv::FileStorage& storage);
// True for a node the document does not hold.
bool isMissingNode(const cv::FileNode& node);
// Reads a matrix node of the given type; a missing node gives an empty matrix, any other
// kind of node or another type fails.
bool readMatrix(const cv::FileNode& node, int type, cv::Mat& out);
// An integer node, a real node rounded to the nearest integer; false for any other node.
bool readInteger(const cv::FileNode& node, int& value);
// "Layer_" and the index.
std::string layerNodeName(int index);

}  // namespace NMapTools
