#pragma once

#include <string>

struct _XDisplay;
struct __GLXcontextRec;
struct __GLXFBConfigRec;

// A hidden OpenGL 3.3 compatibility context on the X display (Xvfb in the tests), made current
// on construction with GLEW initialised; its default framebuffer is a hidden window of the given size.
class GlTestContext {
public:
    explicit GlTestContext(int width = 256, int height = 256);
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    void makeCurrent();

private:
    _XDisplay* display_ = nullptr;
    __GLXcontextRec* context_ = nullptr;
    unsigned long window_ = 0;
    unsigned long colormap_ = 0;
    bool ok_ = false;
    std::string error_;
};
