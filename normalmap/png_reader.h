#pragma once

#include <cstddef>
#include <string>

// Fast decoders for the PNG files every map the program writes and most sprites are:
// non-interlaced, 8 bits a channel, RGB or RGBA. Each returns a new RGBA buffer for std::free, rows
// top first, holding the pixels the toolkit's PNG reader gives. Any other file, or anything
// irregular in one (a bad checksum, a missing end, an unknown chunk), gives null with a 0 x 0 size:
// the caller then hands the file to the toolkit, so that every refusal stays the toolkit's.

// Colour multiplied by alpha as products[alpha * 256 + colour], alpha kept; an image without
// alpha comes out opaque.
unsigned char* readPngPremultiplied(const std::string& path, int& width, int& height,
                                    const unsigned char* products);

// Straight colour; an image without alpha comes out opaque.
unsigned char* readPngStraight(const std::string& path, int& width, int& height);

// The longest image-data chunk the reader takes for filtered rows of the given size, and so the
// longest zlib stream the writer may produce: deflate adds a little to rows that barely
// compress.
size_t longestImageDataChunk(size_t filteredSize);
