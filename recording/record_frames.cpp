#include "recording/record_frames.h"

#include <wx/image.h>
#include <wx/log.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "normalmap/debug_print.h"
#include "normalmap/file_utils.h"
#include "normalmap/image_io.h"
#include "platform/paths.h"
#include "platform/private_folder.h"

namespace {

// libpng's PNG_FILTER_SUB: one cheap row filter instead of trying all five.
constexpr int kPngFilterSub = 0x10;

}  // namespace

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
        wxLogNull noLog;
        std::unique_ptr<wxImage> image(rgbaToWxImage(width, height, pixels));
        // Temporary frames favour speed over size: the recording waits for every write.
        image->SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, 1);
        image->SetOption(wxIMAGE_OPTION_PNG_FILTER, kPngFilterSub);
        saved = image->SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG);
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
