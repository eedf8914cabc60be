/*
 * Derives the main window's first size from the screen width and caps it to the primary display's
 * client area. For a width of 1920, p = 1536, giving 1536 × 1152; clamped to a 1920 × 1040 area,
 * that becomes 1536 × 1040.
 */
#include "shell/window_size.h"

#include <wx/display.h>
#include <wx/settings.h>

#include <algorithm>

wxSize mainWindowSize(int screenWidth) {
    float p = static_cast<float>(screenWidth) * 0.8f;
    return wxSize(static_cast<int>(p), static_cast<int>(p * 0.75f));
}

wxSize clampToClientArea(const wxSize& size, const wxRect& clientArea) {
    // An empty or degenerate area leaves the size unchanged.
    if (clientArea.width <= 0 || clientArea.height <= 0) return size;
    return wxSize(std::min(size.x, clientArea.width), std::min(size.y, clientArea.height));
}

wxSize fittedMainWindowSize() {
    wxSize size = mainWindowSize(wxSystemSettings::GetMetric(wxSYS_SCREEN_X));
    if (wxDisplay::GetCount() == 0) return size;
    return clampToClientArea(size, wxDisplay(0u).GetClientArea());
}
