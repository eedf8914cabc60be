#pragma once

#include <GL/glew.h>
#include <wx/glcanvas.h>
#include <wx/timer.h>

#include <array>
#include <memory>
#include <mutex>

#include "shell/frame_pacer.h"
#include "shell/input_mapping.h"

namespace panelkit {
class ScreenX;
}

// The pixel format with the most samples the display offers (16, 8, 4, then none): RGBA,
// double-buffered, 16-bit depth.
wxGLAttributes chooseGLCanvasAttributes();
// An OpenGL 3.3 compatibility context with the platform's defaults.
wxGLContextAttrs glContextAttributes();

// An OpenGL canvas with its own context, lock and repaint timer; a page of the main window.
class WinBaseGLPanel : public wxGLCanvas {
public:
    WinBaseGLPanel(wxWindow* parent, const wxGLAttributes& canvasAttributes,
                   const wxGLContextAttrs& contextAttributes);
    ~WinBaseGLPanel() override;

    virtual void renderFrame() {}
    virtual void onMouseMove(wxMouseEvent&) {}
    virtual void onMouseLeftDown(wxMouseEvent&) {}
    virtual void onMouseWheel(wxMouseEvent&) {}
    virtual void onMouseLeftUp(wxMouseEvent&) {}
    virtual void onMouseRightDown(wxMouseEvent&) {}
    virtual void onMouseMiddleDown(wxMouseEvent&) {}
    virtual void onMouseMiddleUp(wxMouseEvent&) {}
    virtual void onMouseEnter(wxMouseEvent& event);
    virtual void onMouseLeave(wxMouseEvent&) {}
    virtual void onKeyDown(wxKeyEvent&) {}
    virtual void onKeyUp(wxKeyEvent&) {}

    // Hands a key-down to the toolkit screen (none yet: null). A Ctrl or Alt combination that it
    // does not take is skipped: the frame tries its menu shortcuts only on unprocessed keys.
    static void forwardKeyDown(wxKeyEvent& event, KeyView view, panelkit::ScreenX* screen);

    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    // Starts the paced frame timer and asks for a frame.
    void startRefreshTimer();

    // Asks for a frame at the next tick of the frame timer.
    void requestFrame() { frameRequested = true; }
    // Whether the next tick draws a frame: one was asked for, or the module needs one.
    bool frameWanted() const { return frameRequested || moduleNeedsFrame(); }
    // What the view's module says it needs.
    virtual bool moduleNeedsFrame() const { return false; }
    // While true, frames follow each other without waiting for the timer.
    virtual bool framesUnpaced() const { return false; }

    // The view's size in physical pixels.
    wxSize pixelSize() const;
    // A pointer position of an event in physical pixels.
    std::array<double, 2> pixelPosition(const wxMouseEvent& event) const;

    std::unique_ptr<wxGLContext> glContext;
    std::mutex panelMutex;
    std::array<float, 4> clearColour = {0.0f, 0.0f, 0.0f, 0.0f};
    std::unique_ptr<wxTimer> refreshTimer;
    // Frames drawn so far (paints that reached renderFrame).
    long framesDrawn = 0;
    // Repaints the frame timer asked for; the windowing system's exposes come on top.
    long framesAsked = 0;
    bool frameRequested = true;

private:
    void onFrameTick();
    // Arms the one-shot frame timer for the next deadline.
    void scheduleFrameTick();

    // At most one frame per refresh of a 60 Hz display, in the preview's own steps.
    FramePacer framePacer{1.0 / 60.0};

    wxDECLARE_EVENT_TABLE();
};
