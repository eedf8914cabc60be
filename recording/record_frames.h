#pragma once

#include <string>
#include <vector>

// A frame the recording could not keep: its place in recordFrameFiles (from 0), the system's
// temporary folder it was to be kept in (as it was then) and the system's reason.
struct UnkeptRecordFrame {
    int index = 0;
    std::string temporaryFolder;
    std::string reason;
};

// The current recording's temporary frame images, in recording order, and their size. A frame
// that could not be kept holds its place with an empty entry and is listed in
// unkeptRecordFrames; nothing is ever read for it.
extern std::string tempRecordFolder;
extern std::vector<std::string> recordFrameFiles;
extern std::vector<UnkeptRecordFrame> unkeptRecordFrames;
extern int recordFrameWidth;
extern int recordFrameHeight;

// Writes width x height RGBA pixels, rows bottom first, as the next temporary frame
// "raw_img_<n>.png" (upright) and lists it. A frame that cannot be written (or whose folder
// cannot be made) keeps its place with the reason, and the recording goes on; a missing folder
// is tried again for the next frame.
void saveRecordBitmap(const unsigned char* pixels, int width, int height);

// Deletes the listed temporary frames and empties the lists; the folder stays.
void removeTempRecordBitmaps();

// Makes a new private temporary folder for this user's frames; the listed frames keep their
// places. Returns 0, or the errno when the folder could not be made.
int makeTempRecordFolder();

// Deletes the frames and the temporary folder itself (the close path); a later frame makes
// a new folder.
void removeTempRecordFolder();
