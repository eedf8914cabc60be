/*
 * Sets up an OpenGL context on the X display for tests: a display connection with retries, a
 * double-buffered RGBA frame-buffer configuration, an unmapped window of the given size, and a
 * context made current with GLEW loaded. A failing step records error_ and returns with ok_ still
 * false. The destructor releases whatever was created, so a half-built object is still torn down.
 */
#include "support/gl_test_context.h"

#include <GL/glew.h>
#include <GL/glx.h>

#include <chrono>
#include <thread>

namespace {

using CreateContextAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

// Swallows X errors while the versioned context is tried, so a refused request is not handled by
// Xlib's default handler, which would end the process.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

GlTestContext::GlTestContext(int width, int height) {
    // Xvfb refuses a connection now and then while many test processes start at once.
    for (int attempt = 0; attempt < 50 && !display_; ++attempt) {
        display_ = XOpenDisplay(nullptr);
        if (!display_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!display_) {
        error_ = "no X display (run under xvfb-run)";
        return;
    }
    const int configAttribs[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_DOUBLEBUFFER, True, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                                 GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                                 GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 16, GLX_STENCIL_SIZE, 8,
                                 None};
    int count = 0;
    GLXFBConfig* configs =
        glXChooseFBConfig(display_, DefaultScreen(display_), configAttribs, &count);
    if (!configs || count == 0) {
        error_ = "no pbuffer frame-buffer configuration";
        return;
    }
    // The first matching configuration is used, and the list is freed at once.
    GLXFBConfig config = configs[0];
    XFree(configs);

    // A window that is never mapped: tests draw into its back buffer or into their own targets.
    XVisualInfo* visual = glXGetVisualFromFBConfig(display_, config);
    if (!visual) {
        error_ = "no visual for the frame-buffer configuration";
        return;
    }
    XSetWindowAttributes windowAttribs = {};
    windowAttribs.colormap = XCreateColormap(display_, RootWindow(display_, visual->screen),
                                             visual->visual, AllocNone);
    window_ = XCreateWindow(display_, RootWindow(display_, visual->screen), 0, 0, width, height,
                            0, visual->depth, InputOutput, visual->visual, CWColormap,
                            &windowAttribs);
    // The colormap is kept so the destructor can free it.
    colormap_ = windowAttribs.colormap;
    XFree(visual);

    // A 3.3 compatibility-profile context is tried through the extension entry point when that
    // entry point exists.
    auto createContext = reinterpret_cast<CreateContextAttribs>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (createContext) {
        const int contextAttribs[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3,
                                      GLX_CONTEXT_MINOR_VERSION_ARB, 3,
                                      GLX_CONTEXT_PROFILE_MASK_ARB,
                                      GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB, None};
        auto previous = XSetErrorHandler(ignoreXErrors);
        context_ = createContext(display_, config, nullptr, True, contextAttribs);
        // XSync flushes the request, so any error for it arrives while errors are still ignored.
        XSync(display_, False);
        XSetErrorHandler(previous);
    }
    // Falls back to a context without a version request when the versioned one was unavailable or
    // refused.
    if (!context_) context_ = glXCreateNewContext(display_, config, GLX_RGBA_TYPE, nullptr, True);
    if (!context_ || !window_) {
        error_ = "could not create the context";
        return;
    }
    makeCurrent();
    // Lets GLEW load entry points that the extension string does not list.
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    // A GLEW error is tolerated when glCreateProgram was loaded anyway.
    if (status != GLEW_OK && !glCreateProgram) {
        error_ = reinterpret_cast<const char*>(glewGetErrorString(status));
        return;
    }
    // Clears an error that initialisation may leave set, so tests start with none pending.
    glGetError();
    glViewport(0, 0, width, height);
    ok_ = true;
}

GlTestContext::~GlTestContext() {
    if (!display_) return;
    // Releases the context from this thread before it is destroyed.
    glXMakeCurrent(display_, None, nullptr);
    if (context_) glXDestroyContext(display_, context_);
    if (window_) XDestroyWindow(display_, window_);
    if (colormap_) XFreeColormap(display_, colormap_);
    XCloseDisplay(display_);
}

void GlTestContext::makeCurrent() {
    if (display_ && context_) glXMakeCurrent(display_, window_, context_);
}
