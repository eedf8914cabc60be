#pragma once

#include <memory>
#include <opencv2/core/mat.hpp>
#include <string>
#include <vector>

namespace NMapTools {

// One top-level node of a data document: a matrix when matrix is set, else an integer.
struct documentValue {
    std::string name;
    const cv::Mat* matrix = nullptr;
    int integer = 0;
};

// True for the matrices the fast writer covers: two-dimensional, 8-bit unsigned or 32-bit float,
// one to four channels.
bool fastWritableMatrix(const cv::Mat& matrix);

// The text cv::FileStorage writes for these nodes in its YAML form, byte for byte; rows are
// formatted in parallel. False (text untouched) when a matrix is not fast-writable.
bool formatYamlDocument(const std::vector<documentValue>& values, std::string& text);

// The same text in a buffer that is never filled twice.
struct documentText {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
};
bool formatYamlDocument(const std::vector<documentValue>& values, documentText& text);

}  // namespace NMapTools
