/*
 * Builds the shared look of one screen from a scale factor and font sources. Every integer metric
 * is its base value times the factor, truncated, and the three fonts are registered in the NanoVG
 * context. The constructor throws when any font handle is -1, so a finished theme holds three
 * usable handles.
 */
#include "toolkit/theme.h"

#include <stdexcept>

#include "platform/resources.h"

namespace panelkit {
namespace {

// The embedded font files end in one zero byte, which belongs to the length handed on.
int createBuiltInFont(NVGcontext* ctx, const char* name) {
    // An empty lookup result means no resource has this name, and becomes the -1 handle the
    // constructor checks.
    platform::ResourceBytes bytes = platform::findNamedResource(platform::kResourceTypeFont, name);
    if (bytes.empty()) return -1;
    // The final 0 tells NanoVG not to free the data, so the resource bytes keep their own owner.
    return nvgCreateFontMem(ctx, name, const_cast<unsigned char*>(bytes.data),
                            static_cast<int>(bytes.size + 1), 0);
}

}  // namespace

Theme::Theme(NVGcontext* ctx, float s, const std::string& fontPath, FontBuffer regular,
             FontBuffer bold)
    : standardFontSize(static_cast<int>(25 * s)),
      buttonFontSize(static_cast<int>(26 * s)),
      windowCornerRadius(static_cast<int>(2 * s)),
      windowHeaderHeight(static_cast<int>(38 * s)),
      windowDropShadowSize(static_cast<int>(10 * s)),
      buttonCornerRadius(static_cast<int>(2 * s)),
      tabBorderWidth(0.75f * s),
      tabInnerMargin(static_cast<int>(5 * s)),
      tabMinButtonWidth(static_cast<int>(20 * s)),
      tabMaxButtonWidth(static_cast<int>(160 * s)),
      tabControlWidth(static_cast<int>(20 * s)),
      tabButtonHorizontalPadding(static_cast<int>(10 * s)),
      tabButtonVerticalPadding(static_cast<int>(2 * s)),
      scaleFactor(s),
      dropShadow(0, 128),
      transparent(0, 0),
      borderDark(29 / 255.0f, 29 / 255.0f, 29 / 255.0f, 1.0f),
      borderLight(92, 255),
      borderMedium(35, 255),
      textColor(255, 220),
      disabledTextColor(255, 80),
      textColorShadow(0, 160),
      iconColor(textColor),
      buttonGradientTopFocused(64, 255),
      buttonGradientBottomFocused(48, 255),
      buttonGradientTopUnfocused(74, 255),
      buttonGradientBottomUnfocused(58, 255),
      buttonGradientTopPushed(41, 255),
      buttonGradientBottomPushed(29, 255),
      windowFillUnfocused(43, 230),
      windowFillFocused(45, 230),
      windowTitleUnfocused(220, 160),
      windowTitleFocused(255, 190),
      windowHeaderGradientTop(buttonGradientTopUnfocused),
      windowHeaderGradientBottom(buttonGradientBottomUnfocused),
      windowHeaderSeparatorTop(borderLight),
      windowHeaderSeparatorBottom(borderDark),
      windowPopup(50, 255),
      windowPopupTransparent(50, 0) {
    // Members are initialised in declaration order, so the copies of textColor and the earlier
    // button and border colours read values already set. Built-in text fonts are used only when
    // neither a path nor a buffer is given.
    if (fontPath.empty() && regular.size == 0 && bold.size == 0) {
        regularFont = createBuiltInFont(ctx, "sans");
        boldFont = createBuiltInFont(ctx, "sans-bold");
    } else if (regular.size != 0 && bold.size > 0) {
        regularFont =
            nvgCreateFontMem(ctx, "sans", regular.data, static_cast<int>(regular.size), 0);
        boldFont = nvgCreateFontMem(ctx, "sans-bold", bold.data, static_cast<int>(bold.size), 0);
    } else {
        regularFont = nvgCreateFont(ctx, "sans", fontPath.c_str());
        boldFont = nvgCreateFont(ctx, "sans-bold", fontPath.c_str());
    }
    // The icon font always comes from the embedded resources.
    iconFont = createBuiltInFont(ctx, "icons");
    if (regularFont == -1 || boldFont == -1 || iconFont == -1)
        throw std::runtime_error("Could not load fonts!");
}

}  // namespace panelkit
