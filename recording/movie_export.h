#pragma once

#include <string>
#include <vector>

#include "recording/export_result.h"
#include "recording/record_callback.h"

// Encodes the width x height frames into an H.264 movie at path. A frame that does not load, has
// another size or cannot be written is lost and the others are still encoded. Only a complete
// movie, every frame written (or those up to a cancel), replaces the file at path; otherwise
// the earlier file stays as it was and the output counts as not written.
ExportResult exportMp4(const std::vector<std::string>& frames, int width, int height,
                       const std::string& path, winVideoExport::recordCallback* callback);

// One movie frame from RGBA rows top first: blue, green, red premultiplied by alpha
// (truncated), alpha, rows bottom first.
void rgbaToMovieFrame(const unsigned char* rgba, int width, int height, unsigned char* frame);
