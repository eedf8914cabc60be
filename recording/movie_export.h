#pragma once

#include <string>
#include <vector>

#include "recording/record_callback.h"

// Encodes the width x height frames into an H.264 movie at path (replacing a file there).
// Frames that do not load or have another size are skipped. False when the movie could not be
// opened, a frame could not be written or none was; a cancel is not a failure.
bool exportMp4(const std::vector<std::string>& frames, int width, int height,
               const std::string& path, winVideoExport::recordCallback* callback);

// One movie frame from RGBA rows top first: blue, green, red premultiplied by alpha
// (truncated), alpha, rows bottom first.
void rgbaToMovieFrame(const unsigned char* rgba, int width, int height, unsigned char* frame);
