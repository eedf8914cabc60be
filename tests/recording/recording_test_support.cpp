/*
 * Image helpers for the recording tests. Writing uses the same NMapTools PNG encoder and replacing
 * file write as the recording. Reading goes through wxImage and returns RGBA. redOverBlueRgba
 * builds the two-colour frame that shows row order.
 */
#include "recording_test_support.h"

#include <wx/image.h>
#include <wx/log.h>

#include <cstdlib>
#include <cstring>

#include "normalmap/atomic_write.h"
#include "normalmap/png_writer.h"

bool writeTestPng(const std::string& path, int width, int height,
                  const std::vector<unsigned char>& rgba) {
    // Encoded as the recording encodes its frames.
    const std::string png =
        NMapTools::encodeRgbaPng(width, height, rgba.data(), static_cast<ptrdiff_t>(width) * 4);
    // False when encoding yields no bytes or the file cannot be written.
    return !png.empty() && NMapTools::writeBytesReplacing(path, png);
}

std::vector<unsigned char> readTestPng(const std::string& path, int& width, int& height) {
    std::vector<unsigned char> rgba;
    wxImage image;
    // wxLogNull silences wx logging while it lives, so a failed load only returns empty.
    wxLogNull noLog;
    // Zeroed first so a failed load leaves both sizes at 0.
    width = height = 0;
    if (!image.LoadFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG)) return rgba;
    width = image.GetWidth();
    height = image.GetHeight();
    const size_t count = static_cast<size_t>(width) * height;
    rgba.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        // wxImage keeps RGB and alpha in separate arrays. They are interleaved here, with 255 for
        // every pixel when there is no alpha.
        std::memcpy(&rgba[i * 4], image.GetData() + i * 3, 3);
        rgba[i * 4 + 3] = image.HasAlpha() ? image.GetAlpha()[i] : 255;
    }
    return rgba;
}

std::vector<unsigned char> redOverBlueRgba(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            // Integer halving: for height 19, rows 0 to 8 are red and rows 9 to 18 blue.
            const bool red = y < height / 2;
            p[0] = red ? 255 : 0;
            p[1] = 0;
            p[2] = red ? 0 : 255;
            p[3] = 255;
        }
    return rgba;
}
