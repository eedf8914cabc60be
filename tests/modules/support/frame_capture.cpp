/*
 * Reads the current OpenGL framebuffer back into RGBA rows with the top row first, picks single
 * pixels out of such a buffer, and saves a buffer's colour channels as a PNG in an "artefacts"
 * folder, so a test can inspect or keep a rendered frame.
 */
#include "modules/support/frame_capture.h"

#include <GL/glew.h>
#include <wx/image.h>

#include <filesystem>

std::vector<unsigned char> readFramePixels(int width, int height) {
    std::vector<unsigned char> bottomFirst(static_cast<size_t>(width) * height * 4, 0);
    // Pack alignment 1 keeps each returned row exactly width × 4 bytes, which the row flip below
    // relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    std::vector<unsigned char> topFirst(bottomFirst.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // glReadPixels returns the bottom row first, so row y of the result is copied from row height
    // − 1 − y.
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomFirst.begin() + (height - 1 - y) * row, row, topFirst.begin() + y * row);
    return topFirst;
}

std::array<int, 4> framePixel(const std::vector<unsigned char>& rgba, int width, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

std::string saveArtefactPng(const std::string& name, const std::vector<unsigned char>& rgba,
                            int width, int height) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error) / "artefacts";
    std::filesystem::create_directories(folder, error);
    wxImage image(width, height, false);
    unsigned char* rgb = image.GetData();
    // The wxImage is created without alpha, so only the three colour bytes of each pixel are
    // copied and alpha is dropped.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = rgba[i * 4 + c];
    const std::filesystem::path path = folder / name;
    if (!image.SaveFile(path.string(), wxBITMAP_TYPE_PNG)) return std::string();
    return path.string();
}
