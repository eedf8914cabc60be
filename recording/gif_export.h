#pragma once

#include <string>
#include <vector>

#include "recording/record_callback.h"

// Writes the width x height frames as an endless animated GIF89a at path (replacing a file
// there). Frames that do not load or have another size are skipped; a frame size above 65,535
// writes nothing. False when the file could not be opened or written or no frame was; a
// cancel is not a failure.
bool exportGif(const std::vector<std::string>& frames, int width, int height,
               const std::string& path, winVideoExport::recordCallback* callback);
