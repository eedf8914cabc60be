/*
 * Implements the 2×3 affine matrix helpers and the context calls that change the current transform
 * and scissor. A matrix [a b c d e f] maps (x, y) to (a x + c y + e, b x + d y + f). Context calls
 * record themselves and then premultiply the new matrix into the current state's xform, so later
 * calls act in the local space set by earlier ones. A scissor is kept as a matrix from its centred
 * local space plus half extents, and negative extents mean there is no scissor.
 */
#include <algorithm>
#include <cmath>

#include "platform/vg/vg_context.h"

using vg::currentState;
using vg::record;

void nvgTransformIdentity(float* t) {
    t[0] = 1.0f;
    t[1] = 0.0f;
    t[2] = 0.0f;
    t[3] = 1.0f;
    t[4] = 0.0f;
    t[5] = 0.0f;
}

void nvgTransformTranslate(float* t, float tx, float ty) {
    nvgTransformIdentity(t);
    t[4] = tx;
    t[5] = ty;
}

void nvgTransformScale(float* t, float sx, float sy) {
    nvgTransformIdentity(t);
    t[0] = sx;
    t[3] = sy;
}

// The angle is in radians; with a = π/2, (1, 0) maps to (0, 1).
void nvgTransformRotate(float* t, float a) {
    const float c = std::cos(a), s = std::sin(a);
    t[0] = c;
    t[1] = s;
    t[2] = -s;
    t[3] = c;
    t[4] = 0.0f;
    t[5] = 0.0f;
}

// x becomes x + tan(a) y, and y is unchanged.
void nvgTransformSkewX(float* t, float a) {
    nvgTransformIdentity(t);
    t[2] = std::tan(a);
}

void nvgTransformSkewY(float* t, float a) {
    nvgTransformIdentity(t);
    t[1] = std::tan(a);
}

// Sets t to t followed by s. The new a, c and e are held in temporaries because b, d and f are
// computed from the old values.
void nvgTransformMultiply(float* t, const float* s) {
    const float t0 = t[0] * s[0] + t[1] * s[2];
    const float t2 = t[2] * s[0] + t[3] * s[2];
    const float t4 = t[4] * s[0] + t[5] * s[2] + s[4];
    t[1] = t[0] * s[1] + t[1] * s[3];
    t[3] = t[2] * s[1] + t[3] * s[3];
    t[5] = t[4] * s[1] + t[5] * s[3] + s[5];
    t[0] = t0;
    t[2] = t2;
    t[4] = t4;
}

// Sets t to s followed by t. Working on a copy of s leaves s unchanged and gives the right result
// even when s and t are the same array.
void nvgTransformPremultiply(float* t, const float* s) {
    float copy[6];
    for (int i = 0; i < 6; ++i) copy[i] = s[i];
    nvgTransformMultiply(copy, t);
    for (int i = 0; i < 6; ++i) t[i] = copy[i];
}

int nvgTransformInverse(float* inv, const float* t) {
    // The determinant is computed in double to limit cancellation; below 1e-12 the matrix counts
    // as singular, inv becomes the identity and 0 is returned.
    const double det = static_cast<double>(t[0]) * t[3] - static_cast<double>(t[2]) * t[1];
    if (std::fabs(det) < 1e-12) {
        nvgTransformIdentity(inv);
        return 0;
    }
    const double invdet = 1.0 / det;
    const float r0 = static_cast<float>(t[3] * invdet);
    const float r2 = static_cast<float>(-t[2] * invdet);
    const float r4 = static_cast<float>(
        (static_cast<double>(t[2]) * t[5] - static_cast<double>(t[3]) * t[4]) * invdet);
    const float r1 = static_cast<float>(-t[1] * invdet);
    const float r3 = static_cast<float>(t[0] * invdet);
    const float r5 = static_cast<float>(
        (static_cast<double>(t[1]) * t[4] - static_cast<double>(t[0]) * t[5]) * invdet);
    inv[0] = r0;
    inv[1] = r1;
    inv[2] = r2;
    inv[3] = r3;
    inv[4] = r4;
    inv[5] = r5;
    return 1;
}

void nvgTransformPoint(float* dx, float* dy, const float* t, float sx, float sy) {
    const float x = sx * t[0] + sy * t[2] + t[4];
    const float y = sx * t[1] + sy * t[3] + t[5];
    *dx = x;
    *dy = y;
}

float nvgDegToRad(float deg) {
    return deg / 180.0f * static_cast<float>(M_PI);
}
float nvgRadToDeg(float rad) {
    return rad / static_cast<float>(M_PI) * 180.0f;
}

namespace {

// The new transform applies before the current one (local coordinates).
void premultiplyState(NVGcontext* ctx, const float* t) {
    nvgTransformPremultiply(currentState(ctx).xform, t);
}

}  // namespace

void nvgResetTransform(NVGcontext* ctx) {
    if (!ctx) return;
    record(ctx, "nvgResetTransform", {});
    nvgTransformIdentity(currentState(ctx).xform);
}

void nvgTransform(NVGcontext* ctx, float a, float b, float c, float d, float e, float f) {
    if (!ctx) return;
    record(ctx, "nvgTransform", {a, b, c, d, e, f});
    const float t[6] = {a, b, c, d, e, f};
    premultiplyState(ctx, t);
}

void nvgTranslate(NVGcontext* ctx, float x, float y) {
    if (!ctx) return;
    record(ctx, "nvgTranslate", {x, y});
    float t[6];
    nvgTransformTranslate(t, x, y);
    premultiplyState(ctx, t);
}

void nvgRotate(NVGcontext* ctx, float angle) {
    if (!ctx) return;
    record(ctx, "nvgRotate", {angle});
    float t[6];
    nvgTransformRotate(t, angle);
    premultiplyState(ctx, t);
}

void nvgSkewX(NVGcontext* ctx, float angle) {
    if (!ctx) return;
    record(ctx, "nvgSkewX", {angle});
    float t[6];
    nvgTransformSkewX(t, angle);
    premultiplyState(ctx, t);
}

void nvgSkewY(NVGcontext* ctx, float angle) {
    if (!ctx) return;
    record(ctx, "nvgSkewY", {angle});
    float t[6];
    nvgTransformSkewY(t, angle);
    premultiplyState(ctx, t);
}

void nvgScale(NVGcontext* ctx, float x, float y) {
    if (!ctx) return;
    record(ctx, "nvgScale", {x, y});
    float t[6];
    nvgTransformScale(t, x, y);
    // Example: after nvgTranslate(100, 0), nvgScale(2, 2) maps (1, 0) to (2, 0) and then to (102,
    // 0).
    premultiplyState(ctx, t);
}

void nvgCurrentTransform(NVGcontext* ctx, float* xform) {
    if (!xform) return;
    if (!ctx) {
        nvgTransformIdentity(xform);
        return;
    }
    // Without a context, the identity is returned.
    for (int i = 0; i < 6; ++i) xform[i] = currentState(ctx).xform[i];
}

float vg::averageScale(const float* t) {
    // Averages the lengths of (a, c) and (b, d): scale(2, 3) gives 2.5, and a rotation combined
    // with a uniform scale k gives k.
    const float sx = std::sqrt(t[0] * t[0] + t[2] * t[2]);
    const float sy = std::sqrt(t[1] * t[1] + t[3] * t[3]);
    return (sx + sy) * 0.5f;
}

namespace {

void setScissor(vg::State& s, float x, float y, float w, float h) {
    // Negative sizes become an empty scissor. The matrix maps the scissor's local origin to the
    // rectangle's centre and then through the current transform; for example, (10, 20, 100, 50)
    // gives centre (60, 45) and half extents (50, 25).
    w = std::max(0.0f, w);
    h = std::max(0.0f, h);
    nvgTransformIdentity(s.scissor.xform);
    s.scissor.xform[4] = x + w * 0.5f;
    s.scissor.xform[5] = y + h * 0.5f;
    nvgTransformMultiply(s.scissor.xform, s.xform);
    s.scissor.extent[0] = w * 0.5f;
    s.scissor.extent[1] = h * 0.5f;
}

}  // namespace

void nvgScissor(NVGcontext* ctx, float x, float y, float w, float h) {
    if (!ctx) return;
    record(ctx, "nvgScissor", {x, y, w, h});
    setScissor(currentState(ctx), x, y, w, h);
}

void nvgIntersectScissor(NVGcontext* ctx, float x, float y, float w, float h) {
    if (!ctx) return;
    record(ctx, "nvgIntersectScissor", {x, y, w, h});
    vg::State& s = currentState(ctx);
    // With no scissor yet, the rectangle is set as it is.
    if (s.scissor.extent[0] < 0) {
        setScissor(s, x, y, w, h);
        return;
    }
    // The previous scissor in the current transform's space, as its bounding rectangle.
    float toLocal[6], inverse[6];
    for (int i = 0; i < 6; ++i) toLocal[i] = s.scissor.xform[i];
    nvgTransformInverse(inverse, s.xform);
    // The stored matrix includes the transform that was current when it was set, so undoing the
    // present transform expresses the old scissor in the present local coordinates.
    nvgTransformMultiply(toLocal, inverse);
    const float ex = s.scissor.extent[0], ey = s.scissor.extent[1];
    // Half extents of the axis-aligned box around the possibly rotated old rectangle.
    const float tex = ex * std::fabs(toLocal[0]) + ey * std::fabs(toLocal[2]);
    const float tey = ex * std::fabs(toLocal[1]) + ey * std::fabs(toLocal[3]);
    const float ax = toLocal[4] - tex, ay = toLocal[5] - tey;
    const float minx = std::max(ax, x), miny = std::max(ay, y);
    // Example: old (0, 0, 100, 100) and new (50, 50, 100, 100) under the identity give (50, 50,
    // 50, 50). Disjoint rectangles give negative sizes, which setScissor turns into an empty
    // scissor.
    const float maxx = std::min(ax + tex * 2, x + w), maxy = std::min(ay + tey * 2, y + h);
    setScissor(s, minx, miny, maxx - minx, maxy - miny);
}

void nvgResetScissor(NVGcontext* ctx) {
    if (!ctx) return;
    record(ctx, "nvgResetScissor", {});
    vg::State& s = currentState(ctx);
    nvgTransformIdentity(s.scissor.xform);
    // Negative extents mark no scissor, as in the default state.
    s.scissor.extent[0] = -1.0f;
    s.scissor.extent[1] = -1.0f;
}
