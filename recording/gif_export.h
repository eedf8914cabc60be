#pragma once

#include <string>
#include <vector>

#include "recording/export_result.h"
#include "recording/record_callback.h"

// Writes the width x height frames as an endless animated GIF89a at path. A frame that does not
// load or has another size is lost and the others are still written; a frame size of 0 or above
// 65,535 writes nothing. Only a complete animation, every frame written (or those up to a
// cancel), replaces the file at path; an empty list is complete as the header rows and the
// trailer. Otherwise the earlier file stays as it was and the output counts as not written.
ExportResult exportGif(const std::vector<std::string>& frames, int width, int height,
                       const std::string& path, winVideoExport::recordCallback* callback);
