#pragma once

#include <string>
#include <vector>

#include "recording/record_callback.h"

// Writes the width x height frames as an endless animated GIF89a at path (replacing a file
// there); always true. Frames that do not load or have another size are skipped; a frame
// size above 65,535 writes nothing.
bool exportGif(const std::vector<std::string>& frames, int width, int height,
               const std::string& path, winVideoExport::recordCallback* callback);
