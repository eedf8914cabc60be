#include "recording/record_frames.h"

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
int recordFrameWidth = 0;
int recordFrameHeight = 0;

void makeTempRecordFolder() {
    removeTempRecordBitmaps();
    const std::string folder =
        platform::makePrivateFolder(platform::temporaryFolder(), "tarvique_anim_imgs");
    tempRecordFolder = folder.empty() ? std::string() : platform::joinPath(folder, "");
}

void saveRecordBitmap(const unsigned char* pixels, int width, int height) {
    if (tempRecordFolder.empty()) makeTempRecordFolder();
    const std::string name = "raw_img_" + std::to_string(recordFrameFiles.size()) + ".png";
    const std::string path = platform::joinPath(tempRecordFolder, name);

    bool saved = false;
    if (!tempRecordFolder.empty() && pixels && width > 0 && height > 0) {
        // The rows arrive bottom first: start at the last one and walk up.
        const ptrdiff_t stride = static_cast<ptrdiff_t>(width) * 4;
        const std::string png =
            NMapTools::encodeRgbaPng(width, height, pixels + stride * (height - 1), -stride);
        saved = !png.empty() && NMapTools::writeBytesReplacing(path, png);
    }
    if (!saved) {
        std::printf("saveRecordBitmap() - ERROR! Could not write: %s\n", path.c_str());
        return;
    }
    debugPrint("Recording Bitmap", path);
    recordFrameFiles.push_back(path);
    recordFrameWidth = width;
    recordFrameHeight = height;
}

void removeTempRecordBitmaps() {
    for (const std::string& path : recordFrameFiles) {
        debugPrint("Remove Temp Record Bitmaps", path);
        if (fileExists(path)) platform::removeFile(path);
    }
    recordFrameFiles.clear();
}

void removeTempRecordFolder() {
    removeTempRecordBitmaps();
    if (tempRecordFolder.empty()) return;
    // The stored folder ends with a separator; its parent path is the folder itself.
    platform::removeEmptyFolder(std::filesystem::u8path(tempRecordFolder).parent_path().u8string());
    tempRecordFolder.clear();
}
