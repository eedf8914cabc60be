#pragma once

#include <functional>
#include <vector>

namespace panelkit {

class Widget;

// The widgets that Tab cycles through, in order (not owned), shared by its members.
struct TabGroup {
    std::vector<Widget*> widgets;
    int delayFrames = 0;
    std::function<void()> callback;
};

}  // namespace panelkit
