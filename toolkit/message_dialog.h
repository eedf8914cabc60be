#pragma once

#include <functional>
#include <string>

#include "toolkit/window.h"

namespace panelkit {

// A modal window with a warning icon, a message and one button that reports 0 to the callback
// and disposes the dialog.
class MessageDialog : public Window {
public:
    // Kept for callers; every type shows the warning triangle.
    enum class Type { Information, Question, Warning };

    // Opens centred on the screen at its preferred size and takes the focus.
    MessageDialog(Widget* parent, Type type, const std::string& title = "Untitled",
                  const std::string& message = "Message", const std::string& buttonText = "OK");
    ~MessageDialog() override;

    const std::function<void(int)>& callback() const { return mCallback; }
    void setCallback(std::function<void(int)> callback) { mCallback = std::move(callback); }

private:
    std::function<void(int)> mCallback;
};

}  // namespace panelkit
