/*
 * Reads back what the X server shows on screen and turns it into toolkit images. captureScreenRect
 * opens a connection of its own on each call, grabs the root window's pixels for a rectangle and
 * converts them with imageFromXImage. captureWindow repeats the grab between event pumps until two
 * grabs match or ten seconds pass. saveWindowCapture writes the result as a PNG.
 */
#include "support/window_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>

#include "support/event_pump.h"

namespace {

// Counts the zero bits below the mask's lowest set bit, so 0xff0000 gives 16; a zero mask gives 0.
int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

wxImage imageFromXImage(const _XImage* pixels) {
    // Xlib's pixel macro takes a non-const image but only reads it.
    XImage* source = const_cast<XImage*>(pixels);
    const int rs = shiftOf(pixels->red_mask), gs = shiftOf(pixels->green_mask),
              bs = shiftOf(pixels->blue_mask);
    wxImage image(pixels->width, pixels->height);
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < pixels->height; ++y)
        for (int x = 0; x < pixels->width; ++x, rgb += 3) {
            const unsigned long p = XGetPixel(source, x, y);
            // Each channel is masked and shifted down to the low byte; with red mask 0xff0000,
            // pixel 0x3c8cdc gives red 0x3c.
            rgb[0] = static_cast<unsigned char>((p & pixels->red_mask) >> rs);
            rgb[1] = static_cast<unsigned char>((p & pixels->green_mask) >> gs);
            rgb[2] = static_cast<unsigned char>((p & pixels->blue_mask) >> bs);
        }
    return image;
}

wxImage captureScreenRect(const wxRect& rect) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return wxImage();
    // Reading the root window gives whatever is on screen at that place, including anything that
    // covers the window.
    XImage* pixels = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width,
                               rect.height, AllPlanes, ZPixmap);
    wxImage image;
    if (pixels) {
        image = imageFromXImage(pixels);
        XDestroyImage(pixels);
    }
    XCloseDisplay(display);
    return image;
}

wxImage captureWindow(wxWindow* window) {
    // A repaint is requested before the wait, so the grabs show the window's current state.
    window->Refresh();
    window->Update();
    // Painted once two captures in a row are the same (a capture only records what was shown,
    // so the last one is taken when the window never settles).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    wxImage last, now;
    do {
        pumpEvents();
        // last takes the previous grab before the new one is made, so consecutive grabs are
        // compared; the first pass always repeats because last is still invalid.
        last = now;
        now = captureScreenRect(window->GetScreenRect());
    } while (!(now.IsOk() && last.IsOk() && now.GetSize() == last.GetSize() &&
               std::equal(now.GetData(), now.GetData() + 3L * now.GetWidth() * now.GetHeight(),
                          last.GetData())) &&
             std::chrono::steady_clock::now() < deadline);
    return now;
}

std::string saveWindowCapture(wxWindow* window, const std::string& name) {
    wxImage image = captureWindow(window);
    if (!image.IsOk()) return std::string();
    // Creates the folder, with any parents, under the working folder when it is missing.
    wxFileName::Mkdir("artefacts", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::string path = "artefacts/" + name + ".png";
    // Image handlers are added only when the PNG handler is missing.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    return image.SaveFile(path, wxBITMAP_TYPE_PNG) ? path : std::string();
}
