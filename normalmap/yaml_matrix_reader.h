#pragma once

#include <opencv2/core/mat.hpp>
#include <string>
#include <vector>

namespace NMapTools {

// Matrices of a data document are at most this many rows and columns.
const int kMaxMatrixSide = 8192;
// The project's documents nest three levels; anything deeper than this is damaged.
const int kMaxDocumentNesting = 64;

// One top-level node read by the fast reader. A refused matrix (a side above kMaxMatrixSide)
// fails whoever reads it.
struct parsedValue {
    enum kind { integer, matrix, refusedMatrix };
    std::string name;
    kind type = integer;
    int number = 0;
    cv::Mat data;
};

enum class fastReadResult {
    read,      // values hold every node of the document
    otherForm  // not the text the fast writer makes: another reader must decide
};

// Reads a document in exactly the YAML form formatYamlDocument writes, with the values
// cv::FileStorage would read from it. Rows and columns are checked against the element count
// before anything is allocated; elements are parsed in parallel.
fastReadResult readYamlDocument(const char* text, size_t size, std::vector<parsedValue>& values);

// The deepest nesting of the text, flow brackets and block indentation levels counted together
// in one pass without recursion; counting stops above limit.
int documentNesting(const char* text, size_t size, int limit);

}  // namespace NMapTools
