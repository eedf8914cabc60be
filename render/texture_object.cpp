/*
 * Uploads RGBA pixel buffers to GL textures and keeps the quad texture coordinates alongside. The
 * loaders decode a file or an embedded resource into a malloc'd buffer, and createTextureFromRgba
 * uploads and frees it. ownsTexture is set only after a successful upload, and replacePixels and
 * the destructor act only when it is set.
 */
#include "render/texture_object.h"

#include <GL/glew.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

#include "normalmap/file_utils.h"
#include "normalmap/image_io.h"
#include "platform/debug_output.h"

textureObject::textureObject(const unsigned char* pixels, int width, int height, float uLeft,
                             float uRight, float vBottom, float vTop) {
    // With a null buffer the object keeps zero sizes and coordinates, and owns no texture.
    if (!pixels) return;
    this->uLeft = uLeft;
    this->uRight = uRight;
    this->vBottom = vBottom;
    this->vTop = vTop;
    this->width = width;
    this->height = height;
    GLuint id = 0;
    glGenTextures(1, &id);
    textureId = id;
    std::printf("Generating texture index:%u\n", textureId);
    glBindTexture(GL_TEXTURE_2D, textureId);
    // The row length and byte alignment tell GL the rows are packed width pixels apart with no
    // padding.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Width and height must match the buffer, which must hold width * height * 4 bytes.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Later uploads in this context (drawing-layer images, glyphs) use their own strides.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    ownsTexture = true;
}

void textureObject::replacePixels(const unsigned char* pixels) {
    // The replacement must have the same width and height as the first upload, because
    // glTexSubImage2D rewrites the whole level.
    if (!ownsTexture || !pixels) return;
    glBindTexture(GL_TEXTURE_2D, textureId);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

textureObject::~textureObject() {
    if (!ownsTexture) return;
    std::printf("Deleting texture object with index: %d\n", static_cast<int>(textureId));
    GLuint id = textureId;
    glDeleteTextures(1, &id);
}

textureObject* createTextureFromRgba(unsigned char* buffer, int width, int height, float uLeft,
                                     float uRight, float vBottom, float vTop) {
    auto* texture = new textureObject(buffer, width, height, uLeft, uRight, vBottom, vTop);
    // The buffer is freed right after the upload; std::free does nothing with null.
    std::free(buffer);
    return texture;
}

textureObject* createTextureFromFile(const std::string& path, float uLeft, float uRight,
                                     float vBottom, float vTop) {
    platform::debugOutput("Loading texture: " + path + "\n");
    // A missing file returns null without trying to decode it.
    if (!fileExists(path)) return nullptr;
    int width = 0;
    int height = 0;
    unsigned char* pixels = loadWinImage(path, width, height);
    return createTextureFromRgba(pixels, width, height, uLeft, uRight, vBottom, vTop);
}

textureObject* createTextureFromResource(int resourceId, float uLeft, float uRight, float vBottom,
                                         float vTop) {
    platform::debugOutput("Loading texture: " + std::to_string(resourceId) + "\n");
    int width = 0;
    int height = 0;
    unsigned char* pixels = nullptr;
    {
        // wxLogNull silences wxWidgets log messages only within this block, while the resource is
        // decoded.
        wxLogNull noLog;
        pixels = loadWinImageFromResource(resourceId, width, height);
    }
    return createTextureFromRgba(pixels, width, height, uLeft, uRight, vBottom, vTop);
}
