/*
 * Implements the colour wheel picker, which holds the colour as a hue in turns plus white and
 * black weights. color() mixes the pure hue with those weights, and setColor solves for them from
 * red, green and blue. A left press calls pickAt with both regions allowed and stores the region
 * it hits in mDragRegion, so later drags edit only that region; a release clears it. draw builds
 * the ring, marker and triangle from the same WheelGeometry that pickAt uses, so the drawn shapes
 * and the hit tests stay aligned.
 */
#include "toolkit/color_wheel.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace panelkit {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Ring radii and the corners' distance from the centre for a widget size.
struct WheelGeometry {
    float outer, inner, corner;
    explicit WheelGeometry(const Vector2i& size) {
        // The ring keeps a 5 pixel margin; a 100 by 100 widget gives radii 45 and 33.75, and
        // triangle corners at 27.75.
        outer = std::min(size.x(), size.y()) * 0.5f - 5.0f;
        inner = outer * 0.75f;
        corner = inner - 6.0f;
    }
};

// A point at the given radius and angle in degrees from the +x axis, relative to the wheel centre.
Eigen::Vector2f corner(float radius, float degrees) {
    const float a = degrees * kPi / 180.0f;
    return Eigen::Vector2f(std::cos(a) * radius, std::sin(a) * radius);
}

}  // namespace

ColorWheel::ColorWheel(Widget* parent, const Color& color) : Widget(parent) {
    setColor(color);
}

ColorWheel::~ColorWheel() = default;

Vector2i ColorWheel::preferredSize(NVGcontext*) const {
    return Vector2i(100, 100);
}

Eigen::Vector3f ColorWheel::hueToRgb(float hue) {
    if (!std::isfinite(hue)) hue = 0.0f;
    // Brings the angles pickAt produces, which can reach -0.25, into range; -0.25 becomes 0.75.
    if (hue < 0.0f) hue += 1.0f;
    const float x = hue * 6.0f;
    const int i = static_cast<int>(x);
    const float f = x - i;
    // The double modulo keeps the sector in 0 to 5 for any integer part; hue 0.25 gives x 1.5,
    // sector 1, f 0.5, so the result is (0.5, 1, 0).
    switch (((i % 6) + 6) % 6) {
        case 0:
            return Eigen::Vector3f(1, f, 0);
        case 1:
            return Eigen::Vector3f(1 - f, 1, 0);
        case 2:
            return Eigen::Vector3f(0, 1, f);
        case 3:
            return Eigen::Vector3f(0, 1 - f, 1);
        case 4:
            return Eigen::Vector3f(f, 0, 1);
        default:
            return Eigen::Vector3f(1, 0, 1 - f);
    }
}

Color ColorWheel::color() const {
    const Eigen::Vector3f c = hueToRgb(mHue);
    // k is the weight of the pure hue; white adds equally to every channel. Hue 0 with white 0.2
    // and black 0.3 gives (0.7, 0.2, 0.2).
    const float k = 1.0f - mWhite - mBlack;
    return Color(c * k + Eigen::Vector3f::Constant(mWhite), 1.0f);
}

void ColorWheel::setColor(const Color& color) {
    const float r = color.r, g = color.g, b = color.b;
    const float M = std::max({r, g, b});
    const float m = std::min({r, g, b});
    // A grey has no hue, so hue resets to 0 and the grey level becomes the white weight; grey 0.4
    // gives white 0.4 and black 0.6.
    if (M == m) {
        mHue = 0.0f;
        const double white = (static_cast<double>(M) + m) * 0.5;
        mWhite = static_cast<float>(white);
        mBlack = static_cast<float>(1.0 - white);
        return;
    }
    const float d = M - m;
    float sector;
    // The channel that is largest picks the sector; adding 6 when red leads and green < blue keeps
    // the sector in 0 to 6.
    if (M == r)
        sector = (g - b) / d + (g < b ? 6.0f : 0.0f);
    else if (M == g)
        sector = (b - r) / d + 2.0f;
    else
        sector = (r - g) / d + 4.0f;
    mHue = sector / 6.0f;

    const Eigen::Vector3f pure = hueToRgb(mHue);
    // The columns are the pure hue, black and white. The first three rows say pure times a plus
    // white equals each channel, and the last row says the three weights sum to 1.
    Eigen::Matrix<float, 4, 3> system;
    system << pure.x(), 0, 1,  //
        pure.y(), 0, 1,        //
        pure.z(), 0, 1,        //
        1, 1, 1;
    const Eigen::Vector4f target(r, g, b, 1.0f);
    // Least squares over four equations with three unknowns; the weight of the pure hue is solved
    // for but not stored.
    const Eigen::Vector3f weights = system.colPivHouseholderQr().solve(target);
    mBlack = weights.y();
    mWhite = weights.z();
}

ColorWheel::Region ColorWheel::pickAt(const Vector2i& p, Region allowed) {
    const WheelGeometry g(mSize);
    // The point relative to the wheel centre.
    const float x = (p.x() - mPosition.x()) - mSize.x() * 0.5f;
    const float y = (p.y() - mPosition.y()) - mSize.y() * 0.5f;
    const float rho = std::sqrt(x * x + y * y);

    // During a ring drag any radius counts, so the hue keeps following the pointer off the ring.
    if ((g.inner <= rho && rho <= g.outer) || allowed == RingRegion) {
        // A press in the ring during a triangle drag is refused and changes nothing.
        if (!(allowed & RingRegion)) return NoRegion;
        // At the exact centre the angle is undefined: the hue stays.
        if (x != 0.0f || y != 0.0f) {
            // atan plus pi on the left half gives -pi/2 to 3pi/2, so the hue spans -0.25 to 0.75;
            // at x 0 the quotient is infinite and atan gives plus or minus pi/2.
            float angle = std::atan(y / x);
            if (x < 0.0f) angle += kPi;
            mHue = angle / (2.0f * kPi);
        }
        // The callback runs even when the hue stayed the same.
        if (mCallback) mCallback(color());
        return RingRegion;
    }

    // The triangle turns with the hue, as draw rotates it.
    const float turn = mHue * 2.0f * kPi;
    const Eigen::Rotation2Df rotation(turn);
    const Eigen::Vector2f hueCorner = rotation * corner(g.corner, 0.0f);
    const Eigen::Vector2f whiteCorner = rotation * corner(g.corner, 120.0f);
    const Eigen::Vector2f blackCorner = rotation * corner(g.corner, -120.0f);
    Eigen::Matrix2f system;
    system.col(0) = whiteCorner - hueCorner;
    system.col(1) = blackCorner - hueCorner;
    // Solves point minus hue corner as l.x times the white edge plus l.y times the black edge, so
    // l.x and l.y are the white and black weights.
    const Eigen::Vector2f l = system.colPivHouseholderQr().solve(Eigen::Vector2f(x, y) - hueCorner);
    const float l2 = 1.0f - l.x() - l.y();
    auto unit = [](float v) { return v >= 0.0f && v <= 1.0f; };
    // The point is inside only when all three weights lie in 0 to 1; outside, the weights keep
    // their old values.
    if (unit(l.x()) && unit(l.y()) && unit(l2) && (allowed & TriangleRegion)) {
        mWhite = l.x();
        mBlack = l.y();
        if (mCallback) mCallback(color());
        return TriangleRegion;
    }
    return NoRegion;
}

bool ColorWheel::mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) {
    Widget::mouseButtonEvent(p, button, down, modifiers);
    if (!mEnabled || button != 0) return false;
    if (down) {
        mDragRegion = pickAt(p, BothRegions);
        // Reports the press as handled only when it hit the ring or the triangle.
        return mDragRegion != NoRegion;
    }
    mDragRegion = NoRegion;
    return true;
}

bool ColorWheel::mouseDragEvent(const Vector2i& p, const Vector2i&, int, int) {
    // With mDragRegion at NoRegion, pickAt can match nothing, so a drag that began elsewhere
    // changes nothing.
    return pickAt(p, mDragRegion) != NoRegion;
}

void ColorWheel::draw(NVGcontext* ctx) {
    if (!mVisible) return;
    const WheelGeometry g(mSize);
    const float r0 = g.inner, r1 = g.outer, r = g.corner;
    const float cx = mPosition.x() + mSize.x() * 0.5f;
    const float cy = mPosition.y() + mSize.y() * 0.5f;
    // Each segment is widened by half a pixel of angle at both ends so adjacent segments overlap
    // and leave no seam.
    const float halfPixel = 0.5f / r1;

    nvgSave(ctx);
    // Six arc segments, each with a linear gradient between the HSL colours at its ends,
    // approximate a continuous hue ring.
    for (int i = 0; i < 6; ++i) {
        const float a0 = i / 6.0f * 2.0f * kPi - halfPixel;
        const float a1 = (i + 1) / 6.0f * 2.0f * kPi + halfPixel;
        nvgBeginPath(ctx);
        nvgArc(ctx, cx, cy, r0, a0, a1, NVG_CW);
        nvgArc(ctx, cx, cy, r1, a1, a0, NVG_CCW);
        nvgClosePath(ctx);
        const float mid = (r0 + r1) * 0.5f;
        const NVGpaint paint = nvgLinearGradient(
            ctx, cx + std::cos(a0) * mid, cy + std::sin(a0) * mid, cx + std::cos(a1) * mid,
            cy + std::sin(a1) * mid, nvgHSLA(a0 / (2.0f * kPi), 1.0f, 0.55f, 255),
            nvgHSLA(a1 / (2.0f * kPi), 1.0f, 0.55f, 255));
        nvgFillPaint(ctx, paint);
        nvgFill(ctx);
    }

    nvgBeginPath(ctx);
    nvgCircle(ctx, cx, cy, r0 - 0.5f);
    nvgCircle(ctx, cx, cy, r1 + 0.5f);
    nvgStrokeColor(ctx, nvgRGBA(0, 0, 0, 64));
    nvgStrokeWidth(ctx, 1.0f);
    nvgStroke(ctx);

    nvgSave(ctx);
    nvgTranslate(ctx, cx, cy);
    nvgRotate(ctx, mHue * 2.0f * kPi);

    // Marker line width follows the ring size within 1.5 to 4; an outer radius of 45 gives 0.9,
    // which is raised to 1.5.
    const float u = std::clamp(r1 / 50.0f, 1.5f, 4.0f);
    nvgStrokeWidth(ctx, u);
    nvgBeginPath(ctx);
    nvgRect(ctx, r0 - 1, -2 * u, r1 - r0 + 2, 4 * u);
    nvgStrokeColor(ctx, nvgRGBA(255, 255, 255, 192));
    nvgStroke(ctx);

    const NVGpaint markerShadow = nvgBoxGradient(ctx, r0 - 3, -5, r1 - r0 + 6, 10, 2, 4,
                                                 nvgRGBA(0, 0, 0, 128), nvgRGBA(0, 0, 0, 0));
    nvgBeginPath(ctx);
    // The outer rectangle minus the inner one, with the inner marked as a hole, confines the
    // shadow to a frame around the marker.
    nvgRect(ctx, r0 - 12, -14, r1 - r0 + 24, 28);
    nvgRect(ctx, r0 - 2, -4, r1 - r0 + 4, 8);
    nvgPathWinding(ctx, NVG_HOLE);
    nvgFillPaint(ctx, markerShadow);
    nvgFill(ctx);

    const Eigen::Vector2f hueCorner = corner(r, 0.0f);
    const Eigen::Vector2f whiteCorner = corner(r, 120.0f);
    const Eigen::Vector2f blackCorner = corner(r, -120.0f);
    nvgBeginPath(ctx);
    nvgMoveTo(ctx, hueCorner.x(), hueCorner.y());
    nvgLineTo(ctx, whiteCorner.x(), whiteCorner.y());
    nvgLineTo(ctx, blackCorner.x(), blackCorner.y());
    nvgClosePath(ctx);
    // Two fills of the same path: a hue to white gradient, then transparent to black from the
    // midpoint of that edge toward the black corner.
    NVGpaint paint =
        nvgLinearGradient(ctx, hueCorner.x(), hueCorner.y(), whiteCorner.x(), whiteCorner.y(),
                          nvgHSLA(mHue, 1.0f, 0.5f, 255), nvgRGBA(255, 255, 255, 255));
    nvgFillPaint(ctx, paint);
    nvgFill(ctx);
    const Eigen::Vector2f middle = (hueCorner + whiteCorner) * 0.5f;
    paint = nvgLinearGradient(ctx, middle.x(), middle.y(), blackCorner.x(), blackCorner.y(),
                              nvgRGBA(0, 0, 0, 0), nvgRGBA(0, 0, 0, 255));
    nvgFillPaint(ctx, paint);
    nvgFill(ctx);
    nvgStrokeColor(ctx, nvgRGBA(0, 0, 0, 64));
    nvgStroke(ctx);

    // The barycentric mix of the corners; the hue corner is (r, 0), so it adds nothing to y.
    const float sx =
        r * (1 - mWhite - mBlack) + whiteCorner.x() * mWhite + blackCorner.x() * mBlack;
    const float sy = whiteCorner.y() * mWhite + blackCorner.y() * mBlack;
    nvgStrokeWidth(ctx, u);
    nvgBeginPath(ctx);
    nvgCircle(ctx, sx, sy, 2 * u);
    nvgStrokeColor(ctx, nvgRGBA(255, 255, 255, 192));
    nvgStroke(ctx);

    // The two restores match the two saves, undoing the rotation and the outer state.
    nvgRestore(ctx);
    nvgRestore(ctx);
}

}  // namespace panelkit
