#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

// The application's icon "aaa_app_icon" from the program's resources; invalid when it is missing.
wxBitmap appIconBitmap();
wxIcon appIcon();
// The icon scaled to size × size pixels (as the About box shows it); invalid when missing.
wxIcon appIcon(int size);
