#pragma once

#include <string>
#include <vector>

#include "recording/export_result.h"
#include "recording/record_callback.h"

// Encodes the width x height frames into an H.264 movie at path (replacing a file there). A
// frame that does not load, has another size or cannot be written is lost and the others are
// still encoded; the output counts as written when the movie opened and a frame was written
// (or the export was cancelled).
ExportResult exportMp4(const std::vector<std::string>& frames, int width, int height,
                       const std::string& path, winVideoExport::recordCallback* callback);

// One movie frame from RGBA rows top first: blue, green, red premultiplied by alpha
// (truncated), alpha, rows bottom first.
void rgbaToMovieFrame(const unsigned char* rgba, int width, int height, unsigned char* frame);
