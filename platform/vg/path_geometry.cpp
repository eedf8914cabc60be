/*
 * Turns the flat command list into Cairo geometry: subPaths splits it into sub-paths of line and
 * cubic segments, each with a start, a closed flag and a winding. appendPath emits each non-empty
 * one. Without forceWindings each goes out as drawn. With it, the sign of the sub-path's area is
 * checked against its winding, solids wanting a non-negative area and holes a negative one, and a
 * mismatched sub-path is emitted backwards.
 */
#include "platform/vg/path_geometry.h"

#include <vector>

namespace vg {
namespace {

struct Segment {
    bool curve;
    // Holds two control points, (c[0], c[1]) and (c[2], c[3]).
    float c[4];  // control points of a curve
    float x, y;  // end point
};

struct SubPath {
    float startX, startY;
    std::vector<Segment> segments;
    bool closed = false;
    int winding = NVG_SOLID;
};

std::vector<SubPath> subPaths(const Path& path) {
    std::vector<SubPath> result;
    bool open = false;
    for (const PathCommand& c : path.commands) {
        switch (c.op) {
            case PathOp::MoveTo:
                result.push_back(SubPath{c.p[0], c.p[1], {}, false, NVG_SOLID});
                open = true;
                break;
            case PathOp::LineTo:
            case PathOp::BezierTo: {
                // Segments before any MoveTo start a sub-path at the command's first point, which
                // for a line is its own end, so the first segment has zero length.
                if (result.empty()) {
                    result.push_back(SubPath{c.p[0], c.p[1], {}, false, NVG_SOLID});
                } else if (!open) {
                    // Drawing on after a close starts again from the closed sub-path's start.
                    const SubPath& closed = result.back();
                    result.push_back(SubPath{closed.startX, closed.startY, {}, false, NVG_SOLID});
                }
                open = true;
                Segment s = {};
                if (c.op == PathOp::LineTo) {
                    s.curve = false;
                    s.x = c.p[0];
                    s.y = c.p[1];
                } else {
                    s.curve = true;
                    for (int i = 0; i < 4; ++i) s.c[i] = c.p[i];
                    s.x = c.p[4];
                    s.y = c.p[5];
                }
                result.back().segments.push_back(s);
                break;
            }
            case PathOp::Close:
                // Only an open sub-path is marked closed, so a second close in a row does nothing.
                if (!result.empty() && open) result.back().closed = true;
                open = false;
                break;
            case PathOp::Winding:
                // A winding before any sub-path is dropped; later ones overwrite earlier ones on
                // the same sub-path.
                if (!result.empty()) result.back().winding = c.winding;
                break;
        }
    }
    return result;
}

float cubic(float a, float b, float c, float d, float t) {
    const float u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

// Twice the signed area, with curves sampled.
float signedArea(const SubPath& s) {
    float area = 0;
    float px = s.startX, py = s.startY;
    auto edge = [&](float x, float y) {
        // Shoelace term: the unit square traced (0,0), (0,1), (1,1), (1,0) sums to −2.
        area += px * y - x * py;
        px = x;
        py = y;
    };
    for (const Segment& seg : s.segments) {
        if (seg.curve) {
            const float x0 = px, y0 = py;
            // Each curve adds eight chords, at t = 1/8 up to 1.
            for (int i = 1; i <= 8; ++i) {
                const float t = i / 8.0f;
                edge(cubic(x0, seg.c[0], seg.c[2], seg.x, t),
                     cubic(y0, seg.c[1], seg.c[3], seg.y, t));
            }
        } else {
            edge(seg.x, seg.y);
        }
    }
    edge(s.startX, s.startY);
    return area;
}

void emitForward(cairo_t* cr, const SubPath& s) {
    cairo_move_to(cr, s.startX, s.startY);
    for (const Segment& seg : s.segments) {
        if (seg.curve) {
            cairo_curve_to(cr, seg.c[0], seg.c[1], seg.c[2], seg.c[3], seg.x, seg.y);
        } else {
            cairo_line_to(cr, seg.x, seg.y);
        }
    }
    if (s.closed) cairo_close_path(cr);
}

void emitReversed(cairo_t* cr, const SubPath& s) {
    const std::size_t n = s.segments.size();
    // Starts at the last end point and walks each segment back to the previous end or the start,
    // swapping the two control points of curves; it needs at least one segment, which appendPath
    // ensures.
    cairo_move_to(cr, s.segments[n - 1].x, s.segments[n - 1].y);
    for (std::size_t i = n; i-- > 0;) {
        const Segment& seg = s.segments[i];
        const float sx = i > 0 ? s.segments[i - 1].x : s.startX;
        const float sy = i > 0 ? s.segments[i - 1].y : s.startY;
        if (seg.curve) {
            cairo_curve_to(cr, seg.c[2], seg.c[3], seg.c[0], seg.c[1], sx, sy);
        } else {
            cairo_line_to(cr, sx, sy);
        }
    }
    // Always closed, since this output is used only when windings are forced.
    cairo_close_path(cr);
}

}  // namespace

void appendPath(cairo_t* cr, const Path& path, bool forceWindings) {
    for (const SubPath& s : subPaths(path)) {
        // A lone MoveTo leaves an empty sub-path, which emits nothing.
        if (s.segments.empty()) continue;
        if (!forceWindings) {
            emitForward(cr, s);
            continue;
        }
        const bool wantPositive = s.winding != NVG_HOLE;
        const bool positive = signedArea(s) >= 0;
        if (positive == wantPositive) {
            emitForward(cr, s);
        } else {
            emitReversed(cr, s);
        }
    }
}

}  // namespace vg
