#pragma once

#include <cairo.h>

#include "platform/vg/vg_context.h"

namespace vg {

// Adds the path to Cairo in device units. For fills each sub-path is turned to the direction its
// winding asks for (holes against solids), to be filled with the non-zero rule.
void appendPath(cairo_t* cr, const Path& path, bool forceWindings);

}  // namespace vg
