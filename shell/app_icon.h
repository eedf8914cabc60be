#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

// The application's icon "aaa_app_icon" from the program's resources; invalid when it is missing.
wxBitmap appIconBitmap();
wxIcon appIcon();
