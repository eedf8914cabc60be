#pragma once

#include <string>
#include <vector>

// Loads a recorded frame PNG as RGBA bytes, rows top first, not premultiplied (alpha 255 when
// the image has none). Empty, with a 0 x 0 size, when the file does not load.
std::vector<unsigned char> loadRecordFrame(const std::string& path, int& width, int& height);

// Loads a frame and checks it measures width x height; otherwise prints
// exporter + "() - WARNING! Skipping frame: " + path and returns an empty buffer.
std::vector<unsigned char> loadRecordFrameOfSize(const std::string& exporter,
                                                 const std::string& path, int width, int height);

// Prints the exporter's line for a frame it skips.
void printSkippedFrame(const std::string& exporter, const std::string& path);
