#pragma once

#include <string>
#include <utility>
#include <vector>

#include "recording/record_callback.h"

// Writes RGBA rows top first as an 8-bit RGBA PNG, as the recording writes its frames.
bool writeTestPng(const std::string& path, int width, int height,
                  const std::vector<unsigned char>& rgba);

// Reads a PNG back as RGBA rows top first; empty when it does not load.
std::vector<unsigned char> readTestPng(const std::string& path, int& width, int& height);

// Width x height RGBA, the upper half (rows < height / 2) red, the rest blue, opaque.
std::vector<unsigned char> redOverBlueRgba(int width, int height);

// Records every report; cancels once cancelAfter reports were made (never when negative).
class RecordingCallback : public winVideoExport::recordCallback {
public:
    explicit RecordingCallback(int cancelAfter = -1) : cancelAfter(cancelAfter) {}
    void setProgress(int percent, bool done) override { reports.emplace_back(percent, done); }
    bool isCancelled() override {
        return cancelAfter >= 0 && static_cast<int>(reports.size()) >= cancelAfter;
    }

    int cancelAfter;
    std::vector<std::pair<int, bool>> reports;
};
