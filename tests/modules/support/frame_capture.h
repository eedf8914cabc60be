#pragma once

#include <array>
#include <string>
#include <vector>

// RGBA rows of the current framebuffer, top row first.
std::vector<unsigned char> readFramePixels(int width, int height);

// One pixel of a frame read by readFramePixels, (x, y) from the top-left corner.
std::array<int, 4> framePixel(const std::vector<unsigned char>& rgba, int width, int x, int y);

// Writes the colour of RGBA rows (top row first) as an opaque PNG named `name` in an
// "artefacts" folder under the working directory; returns the path, or an empty string when
// the file could not be written.
std::string saveArtefactPng(const std::string& name, const std::vector<unsigned char>& rgba,
                            int width, int height);
