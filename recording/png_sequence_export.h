#pragma once

#include <string>
#include <vector>

#include "recording/record_callback.h"

// The name of image index in the sequence: folder / base + index (at least five digits) +
// ".png", the base being the trimmed prefix + "_", or "Image_" when that is empty.
std::string pngSequenceFileName(const std::string& folder, const std::string& prefix, int index);

// Copies the frames into the existing folder as a numbered PNG sequence. False when an image
// could not be written or none was; a cancel is not a failure.
bool exportPngSequence(const std::vector<std::string>& frames, const std::string& folder,
                       winVideoExport::recordCallback* callback, const std::string& prefix);
