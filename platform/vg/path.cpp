/*
 * Builds the current path: each public call is recorded with its arguments, then turned into
 * PathCommands whose points are mapped to device space by the transform in effect at that moment,
 * so later transform changes leave them as they are. ctx->path also keeps lastX/lastY, the
 * device-space end of the last point or curve, which currentPoint maps back for quads and arcTo.
 * Arcs, circles, ellipses and rounded corners become cubic Béziers, and nvgFill and nvgStroke hand
 * the path with the current state to the back end.
 */
#include <algorithm>
#include <cmath>

#include "platform/vg/vg_context.h"

using vg::currentState;
using vg::PathOp;
using vg::record;

namespace {

constexpr float kPi = 3.14159265358979f;
// Control distance of a quarter circle drawn with one cubic.
constexpr float kKappa = 0.5522847493f;

void transformed(NVGcontext* ctx, float x, float y, float* dx, float* dy) {
    nvgTransformPoint(dx, dy, currentState(ctx).xform, x, y);
}

// Each point or curve helper updates lastX/lastY; addClose leaves them unchanged.
void addPoint(NVGcontext* ctx, PathOp op, float x, float y) {
    vg::PathCommand c = {};
    c.op = op;
    transformed(ctx, x, y, &c.p[0], &c.p[1]);
    ctx->path.commands.push_back(c);
    ctx->path.lastX = c.p[0];
    ctx->path.lastY = c.p[1];
}

void addBezier(NVGcontext* ctx, float c1x, float c1y, float c2x, float c2y, float x, float y) {
    vg::PathCommand c = {};
    c.op = PathOp::BezierTo;
    transformed(ctx, c1x, c1y, &c.p[0], &c.p[1]);
    transformed(ctx, c2x, c2y, &c.p[2], &c.p[3]);
    transformed(ctx, x, y, &c.p[4], &c.p[5]);
    ctx->path.commands.push_back(c);
    ctx->path.lastX = c.p[4];
    ctx->path.lastY = c.p[5];
}

void addClose(NVGcontext* ctx) {
    vg::PathCommand c = {};
    c.op = PathOp::Close;
    ctx->path.commands.push_back(c);
}

// The current point in user space.
void currentPoint(NVGcontext* ctx, float* x, float* y) {
    float inverse[6];
    // The stored device point goes back through the inverse of the current transform, giving user
    // space of the transform in effect now.
    nvgTransformInverse(inverse, currentState(ctx).xform);
    nvgTransformPoint(x, y, inverse, ctx->path.lastX, ctx->path.lastY);
}

void addArc(NVGcontext* ctx, float cx, float cy, float r, float a0, float a1, int dir) {
    float da = a1 - a0;
    // The sweep is made to match the direction: NVG_CW makes it non-negative, NVG_CCW
    // non-positive, and a full turn or more becomes exactly one turn. For example, a0 0 and a1
    // −π/2 with NVG_CW give da = 3π/2.
    if (dir == NVG_CW) {
        if (std::fabs(da) >= kPi * 2) {
            da = kPi * 2;
        } else {
            while (da < 0) da += kPi * 2;
        }
    } else {
        if (std::fabs(da) >= kPi * 2) {
            da = -kPi * 2;
        } else {
            while (da > 0) da -= kPi * 2;
        }
    }
    // At most a quarter turn per cubic, so 3π/2 gives three segments of π/2; a zero sweep still
    // yields one degenerate segment.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(da) / (kPi * 0.5f))));
    const float step = da / segments;
    // Handle length is 4/3·tan(step/4)·r; for a quarter turn tan(π/8) ≈ 0.414 gives ≈ 0.552·r, the
    // kKappa value. A negative step makes k negative, flipping the handles for counter-clockwise
    // arcs.
    const float k = 4.0f / 3.0f * std::tan(step / 4.0f) * r;
    float x0 = cx + std::cos(a0) * r, y0 = cy + std::sin(a0) * r;
    // On a non-empty path the arc is joined to the current point by a line instead of starting a
    // new sub-path.
    addPoint(ctx, ctx->path.commands.empty() ? PathOp::MoveTo : PathOp::LineTo, x0, y0);
    float a = a0;
    for (int i = 0; i < segments; ++i) {
        const float b = a0 + step * (i + 1);
        const float x1 = cx + std::cos(b) * r, y1 = cy + std::sin(b) * r;
        addBezier(ctx, x0 - std::sin(a) * k, y0 + std::cos(a) * k, x1 + std::sin(b) * k,
                  y1 - std::cos(b) * k, x1, y1);
        x0 = x1;
        y0 = y1;
        a = b;
    }
}

void addRoundedRect(NVGcontext* ctx, float x, float y, float w, float h, float tl, float tr,
                    float br, float bl) {
    // Radii are capped at half of each side separately, so w 100, h 40 and r 30 give corners 30
    // wide and 20 tall; the signs of w and h mirror the offsets for negative sizes.
    const float halfw = std::fabs(w) * 0.5f, halfh = std::fabs(h) * 0.5f;
    const float sx = w < 0 ? -1.0f : 1.0f, sy = h < 0 ? -1.0f : 1.0f;
    const float rxBL = std::min(bl, halfw) * sx, ryBL = std::min(bl, halfh) * sy;
    const float rxBR = std::min(br, halfw) * sx, ryBR = std::min(br, halfh) * sy;
    const float rxTR = std::min(tr, halfw) * sx, ryTR = std::min(tr, halfh) * sy;
    const float rxTL = std::min(tl, halfw) * sx, ryTL = std::min(tl, halfh) * sy;
    // Each handle lies kKappa·radius from its tangent point toward the corner, which is (1 −
    // kKappa)·radius short of the corner.
    const float c = 1 - kKappa;
    // The outline starts below the top-left corner and runs down the left side, along the bottom,
    // up the right side and back along the top, the same order addRect uses.
    addPoint(ctx, PathOp::MoveTo, x, y + ryTL);
    addPoint(ctx, PathOp::LineTo, x, y + h - ryBL);
    addBezier(ctx, x, y + h - ryBL * c, x + rxBL * c, y + h, x + rxBL, y + h);
    addPoint(ctx, PathOp::LineTo, x + w - rxBR, y + h);
    addBezier(ctx, x + w - rxBR * c, y + h, x + w, y + h - ryBR * c, x + w, y + h - ryBR);
    addPoint(ctx, PathOp::LineTo, x + w, y + ryTR);
    addBezier(ctx, x + w, y + ryTR * c, x + w - rxTR * c, y, x + w - rxTR, y);
    addPoint(ctx, PathOp::LineTo, x + rxTL, y);
    addBezier(ctx, x + rxTL * c, y, x, y + ryTL * c, x, y + ryTL);
    addClose(ctx);
}

void addRect(NVGcontext* ctx, float x, float y, float w, float h) {
    addPoint(ctx, PathOp::MoveTo, x, y);
    addPoint(ctx, PathOp::LineTo, x, y + h);
    addPoint(ctx, PathOp::LineTo, x + w, y + h);
    addPoint(ctx, PathOp::LineTo, x + w, y);
    addClose(ctx);
}

void addEllipse(NVGcontext* ctx, float cx, float cy, float rx, float ry) {
    // Starts at the left extreme and passes cy + ry, the right extreme and cy − ry, one kKappa
    // quarter each.
    addPoint(ctx, PathOp::MoveTo, cx - rx, cy);
    addBezier(ctx, cx - rx, cy + ry * kKappa, cx - rx * kKappa, cy + ry, cx, cy + ry);
    addBezier(ctx, cx + rx * kKappa, cy + ry, cx + rx, cy + ry * kKappa, cx + rx, cy);
    addBezier(ctx, cx + rx, cy - ry * kKappa, cx + rx * kKappa, cy - ry, cx, cy - ry);
    addBezier(ctx, cx - rx * kKappa, cy - ry, cx - rx, cy - ry * kKappa, cx - rx, cy);
    addClose(ctx);
}

}  // namespace

void nvgBeginPath(NVGcontext* ctx) {
    if (!ctx) return;
    record(ctx, "nvgBeginPath", {});
    ctx->path = vg::Path();
}

void nvgMoveTo(NVGcontext* ctx, float x, float y) {
    if (!ctx) return;
    record(ctx, "nvgMoveTo", {x, y});
    addPoint(ctx, PathOp::MoveTo, x, y);
}

void nvgLineTo(NVGcontext* ctx, float x, float y) {
    if (!ctx) return;
    record(ctx, "nvgLineTo", {x, y});
    // A line with no current point becomes a MoveTo to its end.
    addPoint(ctx, ctx->path.commands.empty() ? PathOp::MoveTo : PathOp::LineTo, x, y);
}

void nvgBezierTo(NVGcontext* ctx, float c1x, float c1y, float c2x, float c2y, float x, float y) {
    if (!ctx) return;
    record(ctx, "nvgBezierTo", {c1x, c1y, c2x, c2y, x, y});
    if (ctx->path.commands.empty()) addPoint(ctx, PathOp::MoveTo, c1x, c1y);
    addBezier(ctx, c1x, c1y, c2x, c2y, x, y);
}

void nvgQuadTo(NVGcontext* ctx, float cx, float cy, float x, float y) {
    if (!ctx) return;
    record(ctx, "nvgQuadTo", {cx, cy, x, y});
    if (ctx->path.commands.empty()) addPoint(ctx, PathOp::MoveTo, cx, cy);
    float x0, y0;
    currentPoint(ctx, &x0, &y0);
    // Each cubic control lies 2/3 of the way from an end toward the quad control: from (0,0) via
    // (3,3) to (6,0) this gives (2,2) and (4,2). User-space points are needed because addBezier
    // transforms again.
    addBezier(ctx, x0 + 2.0f / 3.0f * (cx - x0), y0 + 2.0f / 3.0f * (cy - y0),
              x + 2.0f / 3.0f * (cx - x), y + 2.0f / 3.0f * (cy - y), x, y);
}

void nvgArcTo(NVGcontext* ctx, float x1, float y1, float x2, float y2, float radius) {
    if (!ctx) return;
    record(ctx, "nvgArcTo", {x1, y1, x2, y2, radius});
    // Without a current point the call is recorded but adds nothing.
    if (ctx->path.commands.empty()) return;
    float x0, y0;
    currentPoint(ctx, &x0, &y0);
    float d0x = x0 - x1, d0y = y0 - y1, d1x = x2 - x1, d1y = y2 - y1;
    const float l0 = std::sqrt(d0x * d0x + d0y * d0y), l1 = std::sqrt(d1x * d1x + d1y * d1y);
    const float cross = d0x * d1y - d0y * d1x;
    // Zero-length legs, a tiny radius or collinear legs leave no corner to round, so the path just
    // runs to the corner (x1, y1).
    if (l0 < 1e-4f || l1 < 1e-4f || radius < 1e-4f || std::fabs(cross) < 1e-6f * l0 * l1) {
        addPoint(ctx, PathOp::LineTo, x1, y1);
        return;
    }
    d0x /= l0;
    d0y /= l0;
    d1x /= l1;
    d1y /= l1;
    const float angle = std::acos(std::clamp(d0x * d1x + d0y * d1y, -1.0f, 1.0f));
    // Distance from the corner to each tangent point: a right angle with radius 10 gives 10 / tan
    // 45° = 10, and the centre then lies 10 / sin 45° ≈ 14.14 along the bisector.
    const float tangent = radius / std::tan(angle * 0.5f);
    // Nearly straight legs would put the tangent points very far away, so a line to the corner is
    // used instead.
    if (tangent > 10000.0f) {
        addPoint(ctx, PathOp::LineTo, x1, y1);
        return;
    }
    // The centre lies on the bisector; the arc runs between the two tangent points.
    float bx = d0x + d1x, by = d0y + d1y;
    const float bl = std::sqrt(bx * bx + by * by);
    bx /= bl;
    by /= bl;
    const float centreDistance = radius / std::sin(angle * 0.5f);
    const float cx = x1 + bx * centreDistance, cy = y1 + by * centreDistance;
    const float a0 = std::atan2(y1 + d0y * tangent - cy, x1 + d0x * tangent - cx);
    const float a1 = std::atan2(y1 + d1y * tangent - cy, x1 + d1x * tangent - cx);
    // Wrapped into (−π, π] so its sign picks the direction of the short arc; addArc derives the
    // same short arc from a1 − a0 and draws a line from the current point to the first tangent
    // point.
    float sweep = a1 - a0;
    while (sweep > kPi) sweep -= kPi * 2;
    while (sweep <= -kPi) sweep += kPi * 2;
    addArc(ctx, cx, cy, radius, a0, a1, sweep > 0 ? NVG_CW : NVG_CCW);
}

void nvgClosePath(NVGcontext* ctx) {
    if (!ctx) return;
    record(ctx, "nvgClosePath", {});
    addClose(ctx);
}

void nvgPathWinding(NVGcontext* ctx, int dir) {
    if (!ctx) return;
    record(ctx, "nvgPathWinding", {static_cast<float>(dir)});
    vg::PathCommand c = {};
    c.op = PathOp::Winding;
    c.winding = dir;
    ctx->path.commands.push_back(c);
}

void nvgArc(NVGcontext* ctx, float cx, float cy, float r, float a0, float a1, int dir) {
    if (!ctx) return;
    record(ctx, "nvgArc", {cx, cy, r, a0, a1, static_cast<float>(dir)});
    addArc(ctx, cx, cy, r, a0, a1, dir);
}

void nvgRect(NVGcontext* ctx, float x, float y, float w, float h) {
    if (!ctx) return;
    record(ctx, "nvgRect", {x, y, w, h});
    addRect(ctx, x, y, w, h);
}

void nvgRoundedRect(NVGcontext* ctx, float x, float y, float w, float h, float r) {
    if (!ctx) return;
    record(ctx, "nvgRoundedRect", {x, y, w, h, r});
    // Radii under 0.1, negatives included, give a plain rectangle.
    if (r < 0.1f) {
        addRect(ctx, x, y, w, h);
    } else {
        addRoundedRect(ctx, x, y, w, h, r, r, r, r);
    }
}

void nvgRoundedRectVarying(NVGcontext* ctx, float x, float y, float w, float h, float radTopLeft,
                           float radTopRight, float radBottomRight, float radBottomLeft) {
    if (!ctx) return;
    record(ctx, "nvgRoundedRectVarying",
           {x, y, w, h, radTopLeft, radTopRight, radBottomRight, radBottomLeft});
    // A plain rectangle is used only when all four radii are under 0.1; otherwise negative radii
    // are raised to 0, which gives square corners.
    if (radTopLeft < 0.1f && radTopRight < 0.1f && radBottomRight < 0.1f && radBottomLeft < 0.1f) {
        addRect(ctx, x, y, w, h);
    } else {
        addRoundedRect(ctx, x, y, w, h, std::max(0.0f, radTopLeft), std::max(0.0f, radTopRight),
                       std::max(0.0f, radBottomRight), std::max(0.0f, radBottomLeft));
    }
}

void nvgEllipse(NVGcontext* ctx, float cx, float cy, float rx, float ry) {
    if (!ctx) return;
    record(ctx, "nvgEllipse", {cx, cy, rx, ry});
    addEllipse(ctx, cx, cy, rx, ry);
}

void nvgCircle(NVGcontext* ctx, float cx, float cy, float r) {
    if (!ctx) return;
    record(ctx, "nvgCircle", {cx, cy, r});
    addEllipse(ctx, cx, cy, r, r);
}

void nvgFill(NVGcontext* ctx) {
    if (!ctx) return;
    record(ctx, "nvgFill", {});
    // The call is recorded even outside a frame or with an empty path, but only reaches the back
    // end inside a frame. The path is not cleared, so a fill can be followed by a stroke of the
    // same path.
    if (ctx->inFrame && !ctx->path.commands.empty()) ctx->backend->fill(*ctx, currentState(ctx));
}

void nvgStroke(NVGcontext* ctx) {
    if (!ctx) return;
    record(ctx, "nvgStroke", {});
    if (ctx->inFrame && !ctx->path.commands.empty()) ctx->backend->stroke(*ctx, currentState(ctx));
}
