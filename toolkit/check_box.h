/*
 * Declares a check box that keeps a caption, a pushed flag, a checked flag and two callbacks. The
 * pushed flag lasts from a left press to the next left release. Both callbacks receive the new
 * checked state after a toggle.
 */
#pragma once

#include <functional>
#include <string>

#include "toolkit/widget.h"

namespace panelkit {

// A caption beside a square box; a left release on the box toggles the checked state.
class CheckBox : public Widget {
public:
    CheckBox(Widget* parent, const std::string& caption = "Untitled",
             const std::function<void(bool)>& callback = std::function<void(bool)>());
    ~CheckBox() override;

    Vector2i preferredSize(NVGcontext* ctx) const override;
    bool mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) override;
    void draw(NVGcontext* ctx) override;

    const std::string& caption() const { return mCaption; }
    void setCaption(const std::string& caption) { mCaption = caption; }
    bool pushed() const { return mPushed; }
    void setPushed(bool pushed) { mPushed = pushed; }
    bool checked() const { return mChecked; }
    // Sets the state without running either callback; only a release over the square does that.
    void setChecked(bool checked) { mChecked = checked; }
    const std::function<void(bool)>& callback() const { return mCallback; }
    void setCallback(std::function<void(bool)> callback) { mCallback = std::move(callback); }
    const std::function<void(CheckBox*, bool)>& senderCallback() const { return mSenderCallback; }
    void setSenderCallback(std::function<void(CheckBox*, bool)> callback) {
        mSenderCallback = std::move(callback);
    }

private:
    std::string mCaption;
    // Set by a left press and cleared by the next left release; draw brightens the square while it
    // is set.
    bool mPushed = false;
    bool mChecked = false;
    std::function<void(bool)> mCallback;
    // Receives the box itself as well as the new state, so one handler can serve several boxes.
    std::function<void(CheckBox*, bool)> mSenderCallback;
};

}  // namespace panelkit
