#pragma once

#include <opencv2/core/mat.hpp>
#include <string>
#include <vector>

#include "normalmap/text_buffer.h"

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

// The same text in a buffer that is written once.
bool formatYamlDocument(const std::vector<documentValue>& values, textBuffer& text);

}  // namespace NMapTools
