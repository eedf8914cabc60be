#pragma once

#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "normalmap/yaml_matrix_reader.h"
#include "normalmap/yaml_matrix_writer.h"

namespace NMapTools {

// Builds a YAML document with cv::FileStorage in memory and writes it over the path in one step.
bool writeDocument(const std::string& path, const std::function<void(cv::FileStorage&)>& fill);
// Writes the nodes over the path in one step, in the text cv::FileStorage would write.
bool writeDataDocument(const std::string& path, const std::vector<documentValue>& values);

// A data document opened for reading: the writer's own text through the fast reader, any other
// text through cv::FileStorage once its nesting is known to be shallow.
class dataDocument {
public:
    dataDocument();
    ~dataDocument();
    dataDocument(const dataDocument&) = delete;
    dataDocument& operator=(const dataDocument&) = delete;

    // False when the file is missing or empty, nests too deep, or does not parse.
    bool open(const std::string& path);
    bool openText(const std::string& text);
    bool openBytes(const char* text, size_t size);
    // True when the document holds a node of that name.
    bool has(const std::string& name) const;
    // Reads a matrix node of the given type; a missing node gives an empty matrix, any other
    // kind of node, another type or a side above kMaxMatrixSide fails.
    bool readMatrix(const std::string& name, int type, cv::Mat& out) const;
    // An integer node, a real node rounded to the nearest integer; false for any other node.
    bool readInteger(const std::string& name, int& value) const;
    // Whether the fast reader read the document.
    bool readFast() const { return fast_; }

private:
    const parsedValue* find(const std::string& name) const;

    bool fast_ = false;
    std::vector<parsedValue> values_;
    std::unique_ptr<cv::FileStorage> storage_;
};

// "Layer_" and the index.
std::string layerNodeName(int index);

// Reads the layers of "layers.data" at path for a height field of rows x cols: a count that is
// not a positive number, or no file, gives one zero layer; an empty first layer or one of
// another size becomes a zero layer; any other non-empty layer of another size, a layer that
// does not read or a document that does not parse fails, leaving layers untouched.
bool readLayerDocument(const std::string& path, int rows, int cols, std::vector<cv::Mat>& layers);

}  // namespace NMapTools
