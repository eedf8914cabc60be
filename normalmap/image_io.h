#pragma once

#include <string>

class wxImage;

// Reads only the width and height from a PNG file's header; false when the file is not a PNG.
bool readPngSize(const std::string& path, int& width, int& height);

// Largest sprite side: the editor keeps several full copies of every map.
constexpr int kMaxSpriteSide = 8192;
// What the shell shows for a sprite above that size.
constexpr const char* kSpriteTooLargeTitle = "Image Too Large";
constexpr const char* kSpriteTooLargeMessage = "Sprites may be at most 8192 pixels on a side.";

enum class SpriteSizeCheck { fits, tooLarge, notPng };
// Judges a sprite file from its header alone, before anything is decoded.
SpriteSizeCheck checkSpriteSize(const std::string& path);

// The single-precision product of colour c and alpha a / 255 at [a * 256 + c], truncated: the
// premultiplication loadWinImage looks up instead of computing.
const unsigned char* loadWinImageProducts();

// Reads a PNG file into a new RGBA buffer, rows top first, colour premultiplied by
// alpha (truncating). Null with a 0 x 0 size on failure; the caller frees the buffer.
unsigned char* loadWinImage(const std::string& path, int& width, int& height);
// The same with straight colour, for images whose colour is not a shade, such as a normal map's
// vectors; prints nothing on failure.
unsigned char* loadStraightRgba(const std::string& path, int& width, int& height);

// The same for a PNG embedded as an RCDATA resource, premultiplied with rounding; a PNG
// without an alpha channel fails.
unsigned char* loadWinImageFromResource(int id, int& width, int& height);

// RGBA rows stored bottom row first become an upright image with a separate alpha plane.
// The caller owns the image; the input is not released.
wxImage* rgbaToWxImage(int width, int height, const unsigned char* rgba);
