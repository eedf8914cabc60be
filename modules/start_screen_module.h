#pragma once

#include <functional>

#include "modules/base_process_module.h"

namespace panelkit {
class Window;
}

// The start view's screen: the logo over "Create Project", "Open Project", "Documentation" and
// "Exit".
class SXStartScreenModule : public SXBaseProcessModule {
public:
    SXStartScreenModule();
    ~SXStartScreenModule() override;

    void initUI() override;
    virtual void update(int width, int height);

    void buildStartPanel();
    // The largest button font size up to 40 at which the caption fits its 350-pixel button.
    int fittingFontSize(const char* caption, bool withIcon) const;

    panelkit::Window* startWindow = nullptr;
    int logoImage = 0;
    int logoWidth = 0;
    int logoHeight = 0;
    // Ends the process; replaced by tests.
    std::function<void(int)> exitProcess;
};
