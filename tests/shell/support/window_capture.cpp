#include "support/window_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/window.h>

#include <chrono>
#include <thread>

#include "support/event_pump.h"

namespace {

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
            rgb[0] = static_cast<unsigned char>((p & pixels->red_mask) >> rs);
            rgb[1] = static_cast<unsigned char>((p & pixels->green_mask) >> gs);
            rgb[2] = static_cast<unsigned char>((p & pixels->blue_mask) >> bs);
        }
    return image;
}

wxImage captureScreenRect(const wxRect& rect) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return wxImage();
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
    window->Refresh();
    window->Update();
    for (int i = 0; i < 30; ++i) {
        pumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return captureScreenRect(window->GetScreenRect());
}

std::string saveWindowCapture(wxWindow* window, const std::string& name) {
    wxImage image = captureWindow(window);
    if (!image.IsOk()) return std::string();
    wxFileName::Mkdir("artefacts", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::string path = "artefacts/" + name + ".png";
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    return image.SaveFile(path, wxBITMAP_TYPE_PNG) ? path : std::string();
}
