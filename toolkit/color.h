#pragma once

#include <Eigen/Core>

#include "platform/vg/nanovg_layer.h"

namespace panelkit {

// Red, green, blue and alpha, each 0 to 1, handed to the drawing layer as they are.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    Color() = default;
    Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    // Grey of intensity i with alpha a, both 0 to 255.
    Color(int intensity, int alpha)
        : r(intensity / 255.0f), g(intensity / 255.0f), b(intensity / 255.0f), a(alpha / 255.0f) {}
    Color(const Eigen::Vector3f& rgb, float alpha) : r(rgb.x()), g(rgb.y()), b(rgb.z()), a(alpha) {}

    NVGcolor toNvg() const { return nvgRGBAf(r, g, b, a); }
    operator NVGcolor() const { return toNvg(); }

    bool operator==(const Color& other) const {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    bool operator!=(const Color& other) const { return !(*this == other); }
};

}  // namespace panelkit
