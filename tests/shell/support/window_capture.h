#pragma once

#include <wx/image.h>

#include <string>

class wxWindow;

// What the X server shows of the window's screen rectangle, after letting it paint; an invalid
// image when the display cannot be read.
wxImage captureWindow(wxWindow* window);
// Saves a capture as artefacts/<name>.png under the working folder; returns the path (empty on
// failure).
std::string saveWindowCapture(wxWindow* window, const std::string& name);
