#pragma once

#include <string>

class wxImage;

// Reads a PNG file into a new calloc'd RGBA buffer, rows top first, colour premultiplied by
// alpha (truncating). Null with a 0 x 0 size on failure; the caller frees the buffer.
unsigned char* loadWinImage(const std::string& path, int& width, int& height);

// The same for a PNG embedded as an RCDATA resource, premultiplied with rounding; a PNG
// without an alpha channel fails.
unsigned char* loadWinImageFromResource(int id, int& width, int& height);

// RGBA rows stored bottom row first become an upright image with a separate alpha plane.
// The caller owns the image; the input is not released.
wxImage* rgbaToWxImage(int width, int height, const unsigned char* rgba);
