/*
 * Forwards a viewport rectangle directly to OpenGL's glViewport.
 */
#include <GL/gl.h>

#include "toolkit/screen.h"

namespace panelkit {

void glViewportHook(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
}

}  // namespace panelkit
