#pragma once

#include <wx/image.h>

#include <string>

class wxRect;
class wxWindow;
struct _XImage;

// The pixels of an image read from the X server, as RGB.
wxImage imageFromXImage(const _XImage* pixels);
// What the X server shows of a screen rectangle; an invalid image when it cannot be read.
wxImage captureScreenRect(const wxRect& rect);

// What the X server shows of the window's screen rectangle once it has painted (two captures in
// a row alike, or the last after ten seconds); an invalid image when the display cannot be read.
wxImage captureWindow(wxWindow* window);
// Saves a capture as artefacts/<name>.png under the working folder; returns the path (empty on
// failure).
std::string saveWindowCapture(wxWindow* window, const std::string& name);
