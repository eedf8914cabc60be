#include "recording/frame_loader.h"

#include <wx/image.h>
#include <wx/log.h>

#include <cstdio>

#include "normalmap/file_utils.h"

std::vector<unsigned char> loadRecordFrame(const std::string& path, int& width, int& height) {
    width = 0;
    height = 0;
    std::vector<unsigned char> rgba;
    if (!fileExists(path)) return rgba;
    wxImage image;
    {
        wxLogNull noLog;
        if (!image.LoadFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG) || !image.IsOk())
            return rgba;
    }
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const size_t count = static_cast<size_t>(w) * h;
    rgba.resize(count * 4);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (size_t i = 0; i < count; ++i) {
        rgba[i * 4 + 0] = rgb[i * 3 + 0];
        rgba[i * 4 + 1] = rgb[i * 3 + 1];
        rgba[i * 4 + 2] = rgb[i * 3 + 2];
        rgba[i * 4 + 3] = alpha ? alpha[i] : 255;
    }
    width = w;
    height = h;
    return rgba;
}

void printSkippedFrame(const std::string& exporter, const std::string& path) {
    std::printf("%s() - WARNING! Skipping frame: %s\n", exporter.c_str(), path.c_str());
}

std::vector<unsigned char> loadRecordFrameOfSize(const std::string& exporter,
                                                 const std::string& path, int width, int height) {
    int loadedWidth = 0;
    int loadedHeight = 0;
    std::vector<unsigned char> rgba = loadRecordFrame(path, loadedWidth, loadedHeight);
    if (rgba.empty() || loadedWidth != width || loadedHeight != height) {
        printSkippedFrame(exporter, path);
        rgba.clear();
    }
    return rgba;
}
