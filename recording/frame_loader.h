#pragma once

#include <string>
#include <vector>

#include "recording/export_result.h"

// Loads a recorded frame PNG as RGBA bytes, rows top first, not premultiplied (alpha 255 when
// the image has none). Empty, with a 0 x 0 size, when the file does not load; an empty path
// (a frame the recording could not keep) is never read.
std::vector<unsigned char> loadRecordFrame(const std::string& path, int& width, int& height);

// Loads entry index of the frame list, which must measure width x height. A frame it does not
// give is counted in result: as unkept when its entry is empty, as unread otherwise, after
// exporter + "() - WARNING! Skipping frame: " + path is printed.
std::vector<unsigned char> loadListedFrame(const std::string& exporter,
                                           const std::vector<std::string>& frames, int index,
                                           int width, int height, ExportResult& result);

// Prints the exporter's line for a frame it skips.
void printSkippedFrame(const std::string& exporter, const std::string& path);
