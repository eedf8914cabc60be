#pragma once

#include <string>
#include <vector>

#include "recording/export_result.h"
#include "recording/record_callback.h"

// The name of image index in the sequence: folder / base + index (at least five digits) +
// ".png", the base being the trimmed prefix + "_", or "Image_" when that is empty.
std::string pngSequenceFileName(const std::string& folder, const std::string& prefix, int index);

// Copies the frames into the existing folder as a numbered PNG sequence. A frame that cannot be
// read or written is lost and the others are still copied; the output counts as written when
// an image was (or the export was cancelled).
ExportResult exportPngSequence(const std::vector<std::string>& frames, const std::string& folder,
                               winVideoExport::recordCallback* callback, const std::string& prefix);
