/*
 * Reads PNG sprites into RGBA buffers that the caller frees, and turns RGBA rows back into toolkit
 * images. loadWinImage and loadStraightRgba go through readPngFile, which tries the fast decoder
 * first and falls back to the toolkit's PNG reader; rgbaBuffer then maps colour the same way the
 * fast decoder does. loadWinImageFromResource uses the toolkit alone. readPngSize and
 * checkSpriteSize read only the header, so a size can be refused before any decoding.
 */
#include "normalmap/image_io.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "normalmap/file_utils.h"
#include "normalmap/png_reader.h"
#include "platform/resources.h"

namespace {

// Copies a decoded image with an alpha plane into a new calloc'd RGBA buffer, each colour
// channel mapped by colourOf(colour, alpha).
template <typename ColourOf>
unsigned char* rgbaBuffer(const wxImage& image, int& width, int& height, ColourOf colourOf) {
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const size_t count = static_cast<size_t>(w) * h;
    auto* buffer = static_cast<unsigned char*>(std::calloc(count, 4));
    if (!buffer) return nullptr;
    const unsigned char* rgb = image.GetData();
    // Needs an alpha plane: readPngFile adds one with InitAlpha, and loadWinImageFromResource
    // refuses images without one.
    const unsigned char* alpha = image.GetAlpha();
    for (size_t i = 0; i < count; ++i) {
        const unsigned a = alpha[i];
        for (int c = 0; c < 3; ++c) buffer[i * 4 + c] = colourOf(rgb[i * 3 + c], a);
        buffer[i * 4 + 3] = static_cast<unsigned char>(a);
    }
    width = w;
    height = h;
    return buffer;
}

// A PNG file as RGBA rows from the fast decoder, or from the toolkit's reader when the decoder
// leaves the file to it (so that every refusal stays the toolkit's), colour mapped by colourOf.
template <typename FastDecode, typename ColourOf>
unsigned char* readPngFile(const std::string& path, int& width, int& height, FastDecode fastDecode,
                           ColourOf colourOf) {
    width = 0;
    height = 0;
    if (!fileExists(path)) return nullptr;
    // The shown fast decoders zero the size and return null when they decline, and the toolkit
    // then judges the file by its own rules.
    if (unsigned char* decoded = fastDecode(path, width, height)) return decoded;
    wxImage image;
    bool loaded;
    {
        wxLogNull noLog;
        loaded = image.LoadFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG);
        // wxLogNull mutes the toolkit's load errors only inside this block; the added alpha plane
        // lets rgbaBuffer handle opaque PNGs too.
        if (loaded && !image.HasAlpha()) image.InitAlpha();
    }
    if (!loaded || !image.IsOk()) return nullptr;
    return rgbaBuffer(image, width, height, colourOf);
}

}  // namespace

bool readPngSize(const std::string& path, int& width, int& height) {
    width = 0;
    height = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // Signature, then the IHDR chunk's length, type, width and height.
    unsigned char head[24];
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // The signature, the IHDR length field (which must be 13) and the type fill 16 bytes; width
    // and height follow big-endian at offsets 16 and 20.
    static const unsigned char kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                             0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (got != sizeof head || std::memcmp(head, kStart, sizeof kStart) != 0) return false;
    const auto bigEndian = [](const unsigned char* p) {
        return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
               (static_cast<uint32_t>(p[2]) << 8) | p[3];
    };
    const uint32_t w = bigEndian(head + 16);
    const uint32_t h = bigEndian(head + 20);
    // Zero sides are invalid, and anything above 2^31 - 1 would not fit the int outputs.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

SpriteSizeCheck checkSpriteSize(const std::string& path) {
    int width = 0, height = 0;
    if (!readPngSize(path, width, height)) return SpriteSizeCheck::notPng;
    if (width > kMaxSpriteSide || height > kMaxSpriteSide) return SpriteSizeCheck::tooLarge;
    return SpriteSizeCheck::fits;
}

const unsigned char* loadWinImageProducts() {
    // Built on the first call only. Row a holds c x (a / 255) in float, truncated: a = 128, c =
    // 200 gives 100.39, stored as 100; a = 255 keeps c, and a = 0 gives 0.
    static const std::vector<unsigned char> products = [] {
        std::vector<unsigned char> table(256 * 256);
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c)
                table[a * 256 + c] =
                    static_cast<unsigned char>(static_cast<float>(c) * (a / 255.0f));
        return table;
    }();
    return products.data();
}

unsigned char* loadWinImage(const std::string& path, int& width, int& height) {
    const unsigned char* product = loadWinImageProducts();
    unsigned char* rgba = readPngFile(
        path, width, height,
        [product](const std::string& file, int& w, int& h) {
            return readPngPremultiplied(file, w, h, product);
        },
        [product](unsigned c, unsigned a) { return product[a * 256 + c]; });
    // A missing file fails silently; only a file that exists but would not decode is reported.
    if (!rgba && fileExists(path))
        std::printf("loadWinImage() - Could not load: %s!\n", path.c_str());
    return rgba;
}

unsigned char* loadStraightRgba(const std::string& path, int& width, int& height) {
    return readPngFile(path, width, height, readPngStraight,
                       [](unsigned c, unsigned) { return static_cast<unsigned char>(c); });
}

unsigned char* loadWinImageFromResource(int id, int& width, int& height) {
    width = 0;
    height = 0;
    // Only the low 16 bits of id select the resource.
    const platform::ResourceBytes bytes =
        platform::findResource(platform::kResourceTypeRcData, id & 0xFFFF);

    wxImage image;
    bool loaded = false;
    if (!bytes.empty()) {
        wxLogNull noLog;
        wxMemoryInputStream stream(bytes.data, bytes.size);
        loaded = image.LoadFile(stream, wxBITMAP_TYPE_PNG);
    }
    if (!loaded || !image.IsOk() || !image.HasAlpha()) {
        std::printf("loadWinImageFromResource() - No Alpha !Could not load: %d!\n", id);
        return nullptr;
    }

    // Rounds instead of truncating: c = 1, a = 128 gives (128 + 127) / 255 = 1, where the table
    // gives 0.
    return rgbaBuffer(image, width, height, [](unsigned c, unsigned a) {
        return static_cast<unsigned char>((c * a + 127) / 255);
    });
}

wxImage* rgbaToWxImage(int width, int height, const unsigned char* rgba) {
    const size_t count = static_cast<size_t>(width) * height;
    // The extra byte keeps each allocation non-empty for a 0-pixel image; with static_data false
    // the wxImage takes both buffers and frees them itself.
    auto* rgb = static_cast<unsigned char*>(std::malloc(count * 3 + 1));
    auto* alpha = static_cast<unsigned char*>(std::malloc(count + 1));
    size_t out = 0;
    // Reading source rows from last to first flips bottom-first storage upright: for height 3,
    // source row 2 becomes output row 0.
    for (int row = height - 1; row >= 0; --row) {
        const unsigned char* src = rgba + static_cast<size_t>(row) * width * 4;
        for (int x = 0; x < width; ++x, ++out) {
            rgb[out * 3 + 0] = src[x * 4 + 0];
            rgb[out * 3 + 1] = src[x * 4 + 1];
            rgb[out * 3 + 2] = src[x * 4 + 2];
            alpha[out] = src[x * 4 + 3];
        }
    }
    return new wxImage(width, height, rgb, alpha, false);
}
