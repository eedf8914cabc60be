#pragma once

#include <wx/gdicmn.h>

// The main window's size for a screen width: p = width × 0.8 in single precision, the width is p
// truncated and the height p × 0.75 truncated.
wxSize mainWindowSize(int screenWidth);
// The size made to fit inside a display's client area.
wxSize clampToClientArea(const wxSize& size, const wxRect& clientArea);
// mainWindowSize of the screen's width, clamped to the primary display's client area.
wxSize fittedMainWindowSize();
