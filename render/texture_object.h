#pragma once

#include <cstdint>
#include <string>

// A GL texture made from an RGBA buffer (top row first) with the texture coordinates a quad
// drawn with it uses.
class textureObject {
public:
    // Without pixels no GL texture is made and the object owns nothing.
    textureObject(const unsigned char* pixels, int width, int height, float uLeft, float uRight,
                  float vBottom, float vTop);
    virtual ~textureObject();
    textureObject(const textureObject&) = delete;
    textureObject& operator=(const textureObject&) = delete;
    // Replaces every pixel of the GL texture with an RGBA buffer (top row first) of its size.
    void replacePixels(const unsigned char* pixels);

    float uLeft = 0.0f;
    float uRight = 0.0f;
    float vBottom = 0.0f;
    float vTop = 0.0f;
    int width = 0;
    int height = 0;
    std::uint32_t textureId = 0;
    bool ownsTexture = false;
};

// Makes the texture and frees the calloc'd buffer, which may be null.
textureObject* createTextureFromRgba(unsigned char* buffer, int width, int height, float uLeft,
                                     float uRight, float vBottom, float vTop);
// Null when the path names no existing file.
textureObject* createTextureFromFile(const std::string& path, float uLeft, float uRight,
                                     float vBottom, float vTop);
textureObject* createTextureFromResource(int resourceId, float uLeft, float uRight, float vBottom,
                                         float vTop);
