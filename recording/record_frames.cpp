#include "recording/record_frames.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <filesystem>

#include "normalmap/atomic_write.h"
#include "normalmap/debug_print.h"
#include "normalmap/file_utils.h"
#include "normalmap/png_writer.h"
#include "platform/paths.h"
#include "platform/private_folder.h"

std::string tempRecordFolder;
std::vector<std::string> recordFrameFiles;
std::vector<UnkeptRecordFrame> unkeptRecordFrames;
int recordFrameWidth = 0;
int recordFrameHeight = 0;

namespace {

// Writes the frame under path; 0, or the errno of the step that failed.
int writeFrame(const std::string& path, const unsigned char* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return EINVAL;
    // The rows arrive bottom first: start at the last one and walk up.
    const ptrdiff_t stride = static_cast<ptrdiff_t>(width) * 4;
    const std::string png =
        NMapTools::encodeRgbaPng(width, height, pixels + stride * (height - 1), -stride);
    if (png.empty()) return ENOMEM;
    int error = 0;
    if (NMapTools::writeBytesReplacing(path, png, &error)) return 0;
    return error != 0 ? error : EIO;
}

// The capture folder without the separator it is stored with.
std::filesystem::path captureFolder() {
    return std::filesystem::u8path(tempRecordFolder).parent_path();
}

// The system's temporary folder the frames are kept in: the capture folder's parent, or where a
// new capture folder would be made.
std::string keepingFolder() {
    if (tempRecordFolder.empty()) return platform::temporaryFolder();
    return captureFolder().parent_path().u8string();
}

}  // namespace

int makeTempRecordFolder() {
    int error = 0;
    const std::string folder =
        platform::makePrivateFolder(platform::temporaryFolder(), "tarvique_anim_imgs", &error);
    tempRecordFolder = folder.empty() ? std::string() : platform::joinPath(folder, "");
    return error;
}

void saveRecordBitmap(const unsigned char* pixels, int width, int height) {
    int error = 0;
    if (tempRecordFolder.empty()) error = makeTempRecordFolder();
    const int index = static_cast<int>(recordFrameFiles.size());
    const std::string path =
        platform::joinPath(tempRecordFolder, "raw_img_" + std::to_string(index) + ".png");
    recordFrameWidth = width;
    recordFrameHeight = height;
    if (!tempRecordFolder.empty()) error = writeFrame(path, pixels, width, height);
    if (error != 0) {
        std::printf("saveRecordBitmap() - ERROR! Could not write: %s\n", path.c_str());
        // Without a folder the name alone would be a file of the working folder: the frame's
        // place stays empty.
        recordFrameFiles.emplace_back();
        unkeptRecordFrames.push_back({index, keepingFolder(), NMapTools::errorText(error)});
        return;
    }
    debugPrint("Recording Bitmap", path);
    recordFrameFiles.push_back(path);
}

void removeTempRecordBitmaps() {
    for (const std::string& path : recordFrameFiles) {
        if (path.empty()) continue;
        debugPrint("Remove Temp Record Bitmaps", path);
        if (fileExists(path)) platform::removeFile(path);
    }
    recordFrameFiles.clear();
    unkeptRecordFrames.clear();
}

void removeTempRecordFolder() {
    removeTempRecordBitmaps();
    if (tempRecordFolder.empty()) return;
    platform::removeEmptyFolder(captureFolder().u8string());
    tempRecordFolder.clear();
}
