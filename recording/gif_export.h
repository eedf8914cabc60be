#pragma once

#include <string>
#include <vector>

#include "recording/export_result.h"
#include "recording/record_callback.h"

// Writes the width x height frames as an endless animated GIF89a at path (replacing a file
// there). A frame that does not load or has another size is lost and the others are still
// written; a frame size above 65,535 writes nothing. The output counts as written when the
// file was opened and written and held a frame (or the export was cancelled).
ExportResult exportGif(const std::vector<std::string>& frames, int width, int height,
                       const std::string& path, winVideoExport::recordCallback* callback);
