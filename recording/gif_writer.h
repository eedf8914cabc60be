#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "recording/color_quant.h"

// The palette of one frame; index 0 is the transparent colour.
struct gifPalette {
    int bitDepth = 8;
    unsigned char red[256] = {};
    unsigned char green[256] = {};
    unsigned char blue[256] = {};
};

// The byte being filled, its bit count and the data sub-block of finished bytes.
struct gifBitState {
    unsigned char byte = 0;
    int bitCount = 0;
    unsigned char chunk[255] = {};
    int chunkSize = 0;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// One GIF file being written.
struct gifWriter {
    std::unique_ptr<std::FILE, FileCloser> file;
    // The last frame as palette colours: red, green, blue and the palette index.
    std::vector<unsigned char> frame;
    // Reused for every frame; quantising clears its tables.
    std::unique_ptr<ColorQuant::WuColorQuant> quantiser;
};

// Writes the file header: screen descriptor, two-entry global table, endless loop block.
void gifWriteHeader(std::FILE* file, int width, int height);

// Quantises and writes one frame of width x height RGBA pixels, rows top first; false when
// the writer has no file.
bool gifWriteFrame(gifWriter& writer, const unsigned char* pixels, int width, int height);

// Writes the graphic control extension and one LZW-compressed image of width x height
// four-byte pixels whose fourth byte is the palette index.
void gifWriteLzwImage(std::FILE* file, const unsigned char* frame, int width, int height,
                      const gifPalette& palette);

// Appends the low bitCount bits of code, least significant first, to the current sub-block.
void gifWriteBits(std::FILE* file, gifBitState& state, std::uint32_t code, int bitCount);
