#pragma once

#include <string>
#include <vector>

// The current recording's temporary frame images, in recording order, and their size.
extern std::string tempRecordFolder;
extern std::vector<std::string> recordFrameFiles;
extern int recordFrameWidth;
extern int recordFrameHeight;

// Writes width x height RGBA pixels, rows bottom first, as the next temporary frame
// "raw_img_<n>.png" (upright) and lists it; a frame that cannot be written is not listed.
void saveRecordBitmap(const unsigned char* pixels, int width, int height);

// Deletes the listed temporary frames and empties the list; the folder stays.
void removeTempRecordBitmaps();

// Removes the listed frames, then makes a new private temporary folder for this user.
void makeTempRecordFolder();

// Deletes the frames and the temporary folder itself (the close path); a later frame makes
// a new folder.
void removeTempRecordFolder();
