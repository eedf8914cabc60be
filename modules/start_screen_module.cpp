/*
 * Builds and draws the start view: a fixed window with a blank panel above four stacked buttons,
 * and the logo painted over that panel each frame. initUI creates the screen, lays out the widgets
 * from buildStartPanel and runs the layout. buildStartPanel loads three icons and the logo from
 * embedded resources into the drawing layer and makes the buttons. update centres the window,
 * draws the widgets and then paints the logo in a second drawing pass. Each caption's font shrinks
 * until it fits its button, and Exit goes through the replaceable exitProcess.
 */
#include "modules/start_screen_module.h"

#include <cstdlib>

#include "modules/file_request.h"
#include "normalmap/image_io.h"
#include "platform/vg/nanovg_layer.h"
#include "toolkit/button.h"
#include "toolkit/image_panel.h"
#include "toolkit/layout.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"

namespace {

// Resource identifiers passed to loadWinImageFromResource.
constexpr int kCreateProjectIcon = 796;
constexpr int kOpenProjectIcon = 783;
constexpr int kDocumentationIcon = 778;
constexpr int kLogoImage = 1798;

// A drawing-layer image of an embedded PNG at its decoded size; 0 when it does not decode.
int createResourceImage(NVGcontext* ctx, int resourceId, int* width = nullptr,
                        int* height = nullptr) {
    // Start at 0 so a failed load reports a 0 by 0 size.
    int w = 0;
    int h = 0;
    unsigned char* pixels = loadWinImageFromResource(resourceId, w, h);
    int image = 0;
    // The loader delivers premultiplied colour.
    if (pixels && w > 0 && h > 0)
        image = nvgCreateImageRGBA(ctx, w, h, NVG_IMAGE_PREMULTIPLIED, pixels);
    // The pixels are freed whether or not an image was made; freeing a null pointer does nothing.
    std::free(pixels);
    // A failed image reports no size, so callers never get a size without an image.
    if (image == 0) w = h = 0;
    if (width) *width = w;
    if (height) *height = h;
    return image;
}

}  // namespace

// By default exitProcess ends the process with the status it is given.
SXStartScreenModule::SXStartScreenModule() : exitProcess([](int status) { std::exit(status); }) {}

SXStartScreenModule::~SXStartScreenModule() = default;

void SXStartScreenModule::initUI() {
    if (!createScreen()) return;
    buildStartPanel();
    // Runs after buildStartPanel so the layout covers every button.
    screen->performLayout(nvgContext);
}

void SXStartScreenModule::buildStartPanel() {
    using namespace panelkit;
    if (!screen) return;
    const int createIcon = createResourceImage(nvgContext, kCreateProjectIcon);
    const int openIcon = createResourceImage(nvgContext, kOpenProjectIcon);
    const int documentationIcon = createResourceImage(nvgContext, kDocumentationIcon);
    // The logo keeps its size in members because update scales it each frame.
    logoImage = createResourceImage(nvgContext, kLogoImage, &logoWidth, &logoHeight);

    startWindow = new Window(screen, "");
    startWindow->setPosition(0, 0);
    startWindow->setLayout(new GroupLayout(15, 6, 14, 20));

    auto* column = new Widget(startWindow);
    column->setLayout(new BoxLayout(Orientation::Vertical, Alignment::Middle, 30, 16));

    // Keeps room for the logo, which is drawn over the window after the widgets.
    auto* logoSpace = new ImagePanel(column);
    // Reserves 800 by 80; update draws the logo from the window's top-left corner, not inside this
    // panel.
    logoSpace->setFixedSize(800, 80);

    const auto addButton = [this, column](const char* caption, int icon,
                                          std::function<void()> action) {
        auto* button = new Button(column, caption, icon);
        button->setFixedSize(350, 70);
        // Measured with nvgContext while building, so the font size is fixed once per button.
        button->setButtonFontSize(fittingFontSize(caption, icon != 0));
        if (icon != 0) {
            button->setIconWidth(80);
            button->setIconHeight(80);
        }
        button->setCallback(std::move(action));
    };
    addButton("       Create Project", createIcon, [this] { sendRequest(RequestCreateProject); });
    addButton("     Open Project", openIcon, [this] { sendRequest(RequestOpenProject); });
    addButton("         Documentation", documentationIcon,
              [this] { sendRequest(RequestDocumentation); });
    // Exit passes icon 0, so no icon size is set and the width estimate leaves out the icon
    // allowance. If exitProcess has been emptied, std::exit is called directly.
    addButton("Exit", 0, [this] {
        if (exitProcess)
            exitProcess(0);
        else
            std::exit(0);
    });

    // update recentres the window each frame, so dragging it would have no lasting effect anyway.
    startWindow->setMovable(false);
}

int SXStartScreenModule::fittingFontSize(const char* caption, bool withIcon) const {
    // The button would cut a caption wider than its face down to its leading blanks, so a
    // caption that does not fit at the full size is drawn a little smaller instead.
    constexpr int kFullSize = 40;
    constexpr int kSmallestSize = 24;
    constexpr float kWidth = 350.0f;
    constexpr float kHeight = 70.0f;
    constexpr float kMargin = 12.0f;
    // Without a context no text can be measured, so the full size is assumed.
    if (nvgContext == nullptr) return kFullSize;
    nvgFontFace(nvgContext, "sans");
    // Tries 40 down to 25 and returns 24 unmeasured if none fits. E.g. with an icon and text 300
    // wide at size 40, the estimate is 300 + 36 + 10.5 = 346.5, over the 338 limit, so size 39 is
    // tried next.
    for (int size = kFullSize; size > kSmallestSize; --size) {
        nvgFontSize(nvgContext, static_cast<float>(size));
        float width = nvgTextBounds(nvgContext, 0, 0, caption, nullptr, nullptr);
        if (withIcon) width += size * 0.9f + kHeight * 0.15f;
        if (width <= kWidth - kMargin) return size;
    }
    return kSmallestSize;
}

void SXStartScreenModule::update(int width, int height) {
    // A zero or negative size draws nothing.
    if (!usable() || width <= 0 || height <= 0) return;
    render(width, height, false);
    if (!screen || !startWindow) return;
    // Centred every frame so a resize keeps the panel in the middle.
    startWindow->center();
    screen->drawWidgets(width, height);

    // A second frame after drawWidgets puts the logo on top of the widgets, with a pixel ratio of
    // 1.
    nvgBeginFrame(nvgContext, static_cast<float>(width), static_cast<float>(height), 1.0f);
    if (logoImage != 0) {
        const float x = static_cast<float>(startWindow->position().x());
        const float y = static_cast<float>(startWindow->position().y());
        // The logo is drawn at 0.8 of its decoded size: a 1000 by 100 logo would draw at 800 by
        // 80, the size of the reserved panel.
        const float w = logoWidth * 0.8f;
        const float h = logoHeight * 0.8f;
        nvgBeginPath(nvgContext);
        nvgRect(nvgContext, x, y, w, h);
        // The pattern has the rectangle's origin and size, so the whole image maps once onto it.
        nvgFillPaint(nvgContext, nvgImagePattern(nvgContext, x, y, w, h, 0.0f, logoImage, 1.0f));
        nvgFill(nvgContext);
    }
    nvgEndFrame(nvgContext);
}
