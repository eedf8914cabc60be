#pragma once

#include <string>

#include "toolkit/widget.h"

namespace panelkit {

// A movable, titled panel with a drop shadow, a direct child of the screen.
class Window : public Widget {
public:
    Window(Widget* parent, const std::string& title = std::string());
    ~Window() override;

    bool mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) override;
    bool scrollEvent(const Vector2i& p, const Vector2f& amount) override;
    bool mouseDragEvent(const Vector2i& p, const Vector2i& rel, int buttons,
                        int modifiers) override;
    void draw(NVGcontext* ctx) override;
    virtual void refreshRelativePlacement();

    // Marks the window for removal and deletion by its parent's next draw.
    void dispose() { mDisposeRequested = true; }
    // Centres the window on the screen, laying it out first when its size is still (0, 0).
    void center();

    const std::string& title() const { return mTitle; }
    void setTitle(const std::string& title) { mTitle = title; }
    bool modal() const { return mModal; }
    void setModal(bool modal) { mModal = modal; }
    bool disposeRequested() const { return mDisposeRequested; }
    void setDisposeRequested(bool requested) { mDisposeRequested = requested; }
    bool movable() const { return mMovable; }
    void setMovable(bool movable) { mMovable = movable; }

protected:
    // The drop shadow around the window's rectangle, shared with popups.
    void drawDropShadow(NVGcontext* ctx);

    std::string mTitle;
    bool mModal = false;
    bool mDisposeRequested = false;
    bool mMovable = true;
};

}  // namespace panelkit
