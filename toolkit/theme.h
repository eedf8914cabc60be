#pragma once

#include <cstddef>
#include <string>

#include "toolkit/color.h"

namespace panelkit {

// A font file in memory handed in by a caller; size 0 means none. Not copied: it must outlive
// the drawing context.
struct FontBuffer {
    unsigned char* data = nullptr;
    std::size_t size = 0;
};

// Metrics, colours and fonts shared by one screen's widgets, scaled by one factor.
class Theme {
public:
    // Creates "sans", "sans-bold" and "icons" in the context; throws std::runtime_error
    // "Could not load fonts!" when one of them cannot be created.
    Theme(NVGcontext* ctx, float scaleFactor = 1.0f, const std::string& fontPath = std::string(),
          FontBuffer regular = FontBuffer(), FontBuffer bold = FontBuffer());

    int regularFont = -1;
    int boldFont = -1;
    int iconFont = -1;

    int standardFontSize;
    int buttonFontSize;
    int windowCornerRadius;
    int windowHeaderHeight;
    int windowDropShadowSize;
    int buttonCornerRadius;
    float tabBorderWidth;
    int tabInnerMargin;
    int tabMinButtonWidth;
    int tabMaxButtonWidth;
    int tabControlWidth;
    int tabButtonHorizontalPadding;
    int tabButtonVerticalPadding;
    float scaleFactor;

    Color dropShadow;
    Color transparent;
    Color borderDark;
    Color borderLight;
    Color borderMedium;
    Color textColor;
    Color disabledTextColor;
    Color textColorShadow;
    Color iconColor;

    Color buttonGradientTopFocused;
    Color buttonGradientBottomFocused;
    Color buttonGradientTopUnfocused;
    Color buttonGradientBottomUnfocused;
    Color buttonGradientTopPushed;
    Color buttonGradientBottomPushed;

    Color windowFillUnfocused;
    Color windowFillFocused;
    Color windowTitleUnfocused;
    Color windowTitleFocused;
    Color windowHeaderGradientTop;
    Color windowHeaderGradientBottom;
    Color windowHeaderSeparatorTop;
    Color windowHeaderSeparatorBottom;
    Color windowPopup;
    Color windowPopupTransparent;
};

}  // namespace panelkit
