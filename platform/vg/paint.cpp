/*
 * Builds colours from bytes, floats or HSL, and builds the four paint kinds. Each paint starts
 * from basePaint (zeroed, identity transform) and gets its origin, extent, radius and feather set.
 * It is then passed with the call name and its numeric arguments to vg::recordPaint before being
 * returned.
 */
#include <cmath>

#include "platform/vg/vg_context.h"

NVGcolor nvgRGB(unsigned char r, unsigned char g, unsigned char b) {
    return nvgRGBA(r, g, b, 255);
}

NVGcolor nvgRGBf(float r, float g, float b) {
    return nvgRGBAf(r, g, b, 1.0f);
}

NVGcolor nvgRGBA(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    // Bytes map to 0–1 by dividing by 255, so 128 becomes about 0.502.
    return nvgRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

NVGcolor nvgRGBAf(float r, float g, float b, float a) {
    NVGcolor color;
    color.r = r;
    color.g = g;
    color.b = b;
    color.a = a;
    return color;
}

NVGcolor nvgLerpRGBA(NVGcolor c0, NVGcolor c1, float u) {
    // u is clamped to 0–1 first, so u = 1.5 yields exactly c1 rather than extrapolating past it.
    u = std::fmin(std::fmax(u, 0.0f), 1.0f);
    NVGcolor c;
    for (int i = 0; i < 4; ++i) c.rgba[i] = c0.rgba[i] * (1.0f - u) + c1.rgba[i] * u;
    return c;
}

NVGcolor nvgTransRGBA(NVGcolor c, unsigned char a) {
    c.a = a / 255.0f;
    return c;
}

NVGcolor nvgTransRGBAf(NVGcolor c, float a) {
    c.a = a;
    return c;
}

namespace {

// One RGB channel of the HSL conversion: h is wrapped once into 0–1, which is enough for the ±1/3
// offsets nvgHSLA adds, and then the piecewise ramp between m1 and m2 is read off.
float hueComponent(float h, float m1, float m2) {
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    if (h < 1.0f / 6.0f) return m1 + (m2 - m1) * h * 6.0f;
    if (h < 3.0f / 6.0f) return m2;
    if (h < 4.0f / 6.0f) return m1 + (m2 - m1) * (2.0f / 3.0f - h) * 6.0f;
    return m1;
}

float clamp01(float v) {
    return std::fmin(std::fmax(v, 0.0f), 1.0f);
}

NVGpaint basePaint(int kind, NVGcolor inner, NVGcolor outer) {
    NVGpaint p = {};
    nvgTransformIdentity(p.xform);
    p.innerColor = inner;
    p.outerColor = outer;
    p.kind = kind;
    return p;
}

}  // namespace

NVGcolor nvgHSL(float h, float s, float l) {
    return nvgHSLA(h, s, l, 255);
}

NVGcolor nvgHSLA(float h, float s, float l, unsigned char a) {
    // fmod keeps the sign, so a negative hue needs the extra +1: −0.25 becomes 0.75.
    h = std::fmod(h, 1.0f);
    if (h < 0.0f) h += 1.0f;
    s = clamp01(s);
    l = clamp01(l);
    // For pure red (h 0, s 1, l 0.5), m2 = 1 and m1 = 0, so red reads hueComponent(1/3) = m2 = 1,
    // green reads hueComponent(0) = 0 and blue comes out about 0.
    const float m2 = l <= 0.5f ? l * (1 + s) : l + s - l * s;
    const float m1 = 2 * l - m2;
    return nvgRGBAf(clamp01(hueComponent(h + 1.0f / 3.0f, m1, m2)),
                    clamp01(hueComponent(h, m1, m2)),
                    clamp01(hueComponent(h - 1.0f / 3.0f, m1, m2)), a / 255.0f);
}

NVGpaint nvgLinearGradient(NVGcontext* ctx, float sx, float sy, float ex, float ey, NVGcolor icol,
                           NVGcolor ocol) {
    NVGpaint p = basePaint(NVG_PAINT_LINEAR, icol, ocol);
    float dx = ex - sx, dy = ey - sy;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > 1e-4f) {
        dx /= d;
        dy /= d;
    } else {
        // A zero-length gradient falls back to a downward direction so the transform below does
        // not collapse to all zeros.
        dx = 0;
        dy = 1;
    }
    // Paint space runs along +y from the start point to the end point.
    p.xform[0] = dy;
    p.xform[1] = -dx;
    p.xform[2] = dx;
    p.xform[3] = dy;
    p.xform[4] = sx;
    p.xform[5] = sy;
    p.extent[0] = 0;
    p.extent[1] = std::fmax(d, 1e-4f);
    vg::recordPaint(
        ctx, "nvgLinearGradient",
        {sx, sy, ex, ey, icol.r, icol.g, icol.b, icol.a, ocol.r, ocol.g, ocol.b, ocol.a}, p);
    return p;
}

NVGpaint nvgBoxGradient(NVGcontext* ctx, float x, float y, float w, float h, float r, float f,
                        NVGcolor icol, NVGcolor ocol) {
    NVGpaint p = basePaint(NVG_PAINT_BOX, icol, ocol);
    // The origin is the box centre and the extent its half size: x 10 and w 20 give centre 20 and
    // half-width 10.
    p.xform[4] = x + w * 0.5f;
    p.xform[5] = y + h * 0.5f;
    p.extent[0] = w * 0.5f;
    p.extent[1] = h * 0.5f;
    p.radius = r;
    p.feather = f;
    vg::recordPaint(
        ctx, "nvgBoxGradient",
        {x, y, w, h, r, f, icol.r, icol.g, icol.b, icol.a, ocol.r, ocol.g, ocol.b, ocol.a}, p);
    return p;
}

NVGpaint nvgRadialGradient(NVGcontext* ctx, float cx, float cy, float inr, float outr,
                           NVGcolor icol, NVGcolor ocol) {
    NVGpaint p = basePaint(NVG_PAINT_RADIAL, icol, ocol);
    p.xform[4] = cx;
    p.xform[5] = cy;
    p.radius = inr;
    p.feather = outr;
    p.extent[0] = outr;
    p.extent[1] = outr;
    vg::recordPaint(
        ctx, "nvgRadialGradient",
        {cx, cy, inr, outr, icol.r, icol.g, icol.b, icol.a, ocol.r, ocol.g, ocol.b, ocol.a}, p);
    return p;
}

NVGpaint nvgImagePattern(NVGcontext* ctx, float ox, float oy, float ex, float ey, float angle,
                         int image, float alpha) {
    NVGpaint p = basePaint(NVG_PAINT_IMAGE, nvgRGBAf(1, 1, 1, alpha), nvgRGBAf(1, 1, 1, alpha));
    // Rotating the identity leaves its translation zero, so setting the origin afterwards places
    // the rotated pattern at (ox, oy).
    nvgTransformRotate(p.xform, angle);
    p.xform[4] = ox;
    p.xform[5] = oy;
    p.extent[0] = ex;
    p.extent[1] = ey;
    p.image = image;
    vg::recordPaint(ctx, "nvgImagePattern",
                    {ox, oy, ex, ey, angle, static_cast<float>(image), alpha}, p);
    return p;
}
