// Draws the program's images (brush circle, start-screen icons, logo, light bulb, view icons and
// the application icon) with Cairo and the fonts the program embeds.
//
// Usage: velluma_draw_artwork <source dir> [bold.ttf]
// Writes <source dir>/resources/images/<id>.png and <source
// dir>/resources/app_icon/aaa_app_icon.png.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Straight, not premultiplied, components in 0..1, as cairo_set_source_rgba takes them;
// paintSphere premultiplies by itself.
struct Rgba {
    double r, g, b, a;
};

const Rgba kWhite = {0.96, 0.96, 0.96, 1.0};
const Rgba kPanel = {0.20, 0.21, 0.23, 0.92};
const Rgba kEdge = {0.75, 0.77, 0.80, 0.85};
const Rgba kAccent = {0.98, 0.78, 0.25, 1.0};

void setColor(cairo_t* cr, const Rgba& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Owns the FreeType library, every face it opened, and the cairo face made for the bold font. The
// FT_Face objects are kept in ftFaces until destruction because the cairo face wraps them.
struct Fonts {
    FT_Library library = nullptr;
    std::vector<FT_Face> ftFaces;
    cairo_font_face_t* bold = nullptr;

    // Prints and returns null when the file cannot be opened as a font; on success the FT face is
    // kept for release by the destructor.
    cairo_font_face_t* load(const std::string& path) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            std::fprintf(stderr, "cannot load font %s\n", path.c_str());
            return nullptr;
        }
        ftFaces.push_back(face);
        return cairo_ft_font_face_create_for_ft_face(face, 0);
    }
    // False when FreeType cannot start or the bold font fails to load; the caller exits in either
    // case.
    bool open(const std::string& boldPath) {
        if (FT_Init_FreeType(&library) != 0) return false;
        bold = load(boldPath);
        return bold != nullptr;
    }
    // The cairo face is released before the FT faces it wraps, and the faces before the library
    // that made them.
    ~Fonts() {
        if (bold) cairo_font_face_destroy(bold);
        for (FT_Face f : ftFaces) FT_Done_Face(f);
        if (library) FT_Done_FreeType(library);
    }
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The new sub-path keeps the first arc from joining the current point. The arcs then run
    // through the four corners, starting at the top-right.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// A sphere shaded per pixel: shade maps the unit normal (x right, y up, z out) to a colour.
void paintSphere(cairo_t* cr, double cx, double cy, double radius,
                 const std::function<Rgba(double, double, double)>& shade) {
    // One spare pixel on each side leaves room for the antialiased rim. Example: radius 10.5 gives
    // ceil(21)+2 = 23 pixels square.
    int size = static_cast<int>(std::ceil(radius * 2)) + 2;
    SurfacePtr sphere(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size),
                      cairo_surface_destroy);
    // Cairo requires a flush before its pixels are touched directly, and the mark_dirty call below
    // after they are written.
    cairo_surface_flush(sphere.get());
    unsigned char* data = cairo_image_surface_get_data(sphere.get());
    int stride = cairo_image_surface_get_stride(sphere.get());
    double centre = size / 2.0;
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < size; ++x) {
            // Pixel centres are normalised by the radius, and y is flipped so the normal's y
            // points up as shade expects.
            double dx = (x + 0.5 - centre) / radius;
            double dy = (centre - (y + 0.5)) / radius;
            double d = std::sqrt(dx * dx + dy * dy);
            // (1-d)*radius is the pixel's distance inside the rim; adding 0.5 gives a one-pixel
            // ramp. Example: radius 10 and d=1 give coverage 0.5; d=1.05 gives 0, so the pixel is
            // left clear.
            double coverage = std::clamp((1.0 - d) * radius + 0.5, 0.0, 1.0);
            if (coverage <= 0.0) {
                row[x] = 0;
                continue;
            }
            // Rim pixels just outside the unit circle get their normal clamped onto it, so nz is 0
            // instead of a root of a negative. The centre pixel, d=0, gets (0, 0, 1).
            double nd = std::min(d, 1.0);
            double nx = d > 0 ? dx / d * nd : 0.0;
            double ny = d > 0 ? dy / d * nd : 0.0;
            double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
            Rgba c = shade(nx, ny, nz);
            // ARGB32 is premultiplied: each colour channel is scaled by the final alpha and packed
            // as A<<24 | R<<16 | G<<8 | B in one native word.
            double a = c.a * coverage;
            auto channel = [a](double v) {
                return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * a * 255.0));
            };
            row[x] = (static_cast<uint32_t>(std::lround(a * 255.0)) << 24) | (channel(c.r) << 16) |
                     (channel(c.g) << 8) | channel(c.b);
        }
    }
    cairo_surface_mark_dirty(sphere.get());
    // Offsetting by centre puts the sphere's middle on (cx, cy); the sphere surface stays as the
    // source, so callers set a new one before drawing more.
    cairo_set_source_surface(cr, sphere.get(), cx - centre, cy - centre);
    cairo_paint(cr);
}

Rgba normalColour(double nx, double ny, double nz) {
    // Maps each axis from -1..1 to 0..1; the front-facing centre (0, 0, 1) becomes (0.5, 0.5,
    // 1.0).
    return {nx * 0.5 + 0.5, ny * 0.5 + 0.5, nz * 0.5 + 0.5, 1.0};
}

Rgba ambientColour(double, double, double nz) {
    // Grey from 0.18 at the rim, where nz=0, up to 1.0 at the centre, where nz=1.
    double v = 0.18 + 0.82 * std::pow(nz, 0.8);
    return {v, v, v, 1.0};
}

// The badge every view icon sits on.
void drawBadge(cairo_t* cr, double size) {
    // The 3% inset keeps the outer half of the 2.5%-wide stroke inside the image. At 512 px the
    // inset is 15.36 and half the stroke is 6.4.
    double inset = size * 0.03;
    roundedRect(cr, inset, inset, size - 2 * inset, size - 2 * inset, size * 0.16);
    setColor(cr, kPanel);
    cairo_fill_preserve(cr);
    setColor(cr, kEdge);
    cairo_set_line_width(cr, size * 0.025);
    cairo_stroke(cr);
}

void drawBrushCircle(cairo_t* cr, double size) {
    double c = size / 2;
    double r = size / 2 - 10;
    // A wide dark ring under a narrow white one on the same circle. The 10-pixel margin holds half
    // of the 14-pixel stroke; at 384 px the circle has centre 192 and radius 182.
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.55);
    cairo_set_line_width(cr, 14.0);
    cairo_arc(cr, c, c, r, 0, 2 * kPi);
    cairo_stroke(cr);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 7.0);
    cairo_arc(cr, c, c, r, 0, 2 * kPi);
    cairo_stroke(cr);
}

// A page with a folded corner.
void pagePath(cairo_t* cr, double x, double y, double w, double h, double fold) {
    // The top-right corner is cut back by fold along both edges.
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w - fold, y);
    cairo_line_to(cr, x + w, y + fold);
    cairo_line_to(cr, x + w, y + h);
    cairo_line_to(cr, x, y + h);
    cairo_close_path(cr);
}

void drawCreateProject(cairo_t* cr, double s) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    pagePath(cr, s * 0.18, s * 0.08, s * 0.58, s * 0.78, s * 0.18);
    setColor(cr, kWhite);
    cairo_fill(cr);
    // The crease meets pagePath's cut. With x=0.18s, w=0.58s and fold=0.18s, the corner runs from
    // (0.58s, 0.08s) down to 0.26s, then right to the page edge at 0.76s.
    cairo_move_to(cr, s * 0.76 - s * 0.18, s * 0.08);
    cairo_line_to(cr, s * 0.76 - s * 0.18, s * 0.26);
    cairo_line_to(cr, s * 0.76, s * 0.26);
    cairo_set_source_rgba(cr, 0.55, 0.57, 0.60, 1.0);
    cairo_set_line_width(cr, s * 0.03);
    cairo_stroke(cr);
    // A plus badge on the page's lower right.
    double cx = s * 0.72, cy = s * 0.74, r = s * 0.22;
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    setColor(cr, kAccent);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.12, 0.12, 0.12, 1.0);
    cairo_set_line_width(cr, s * 0.06);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The arms reach 55% of the badge radius from its centre.
    cairo_move_to(cr, cx - r * 0.55, cy);
    cairo_line_to(cr, cx + r * 0.55, cy);
    cairo_move_to(cr, cx, cy - r * 0.55);
    cairo_line_to(cr, cx, cy + r * 0.55);
    cairo_stroke(cr);
}

void drawOpenProject(cairo_t* cr, double s) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Back of the folder with its tab.
    cairo_move_to(cr, s * 0.08, s * 0.22);
    cairo_line_to(cr, s * 0.36, s * 0.22);
    cairo_line_to(cr, s * 0.44, s * 0.30);
    cairo_line_to(cr, s * 0.86, s * 0.30);
    cairo_line_to(cr, s * 0.86, s * 0.80);
    cairo_line_to(cr, s * 0.08, s * 0.80);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.78, 0.58, 0.18, 1.0);
    cairo_fill(cr);
    // Front flap, tilted open.
    cairo_move_to(cr, s * 0.20, s * 0.42);
    cairo_line_to(cr, s * 0.96, s * 0.42);
    cairo_line_to(cr, s * 0.84, s * 0.80);
    cairo_line_to(cr, s * 0.08, s * 0.80);
    cairo_close_path(cr);
    setColor(cr, kAccent);
    cairo_fill(cr);
}

void drawDocumentation(cairo_t* cr, double s) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    double cx = s * 0.5, top = s * 0.22, bottom = s * 0.80;
    // Two pages of an open book.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx, top + s * 0.04);
        cairo_curve_to(cr, cx + side * s * 0.12, top - s * 0.04, cx + side * s * 0.28,
                       top - s * 0.04, cx + side * s * 0.42, top);
        cairo_line_to(cr, cx + side * s * 0.42, bottom);
        cairo_curve_to(cr, cx + side * s * 0.28, bottom - s * 0.04, cx + side * s * 0.12,
                       bottom - s * 0.04, cx, bottom + s * 0.04);
        cairo_close_path(cr);
        setColor(cr, kWhite);
        cairo_fill(cr);
        // Text lines.
        cairo_set_source_rgba(cr, 0.45, 0.47, 0.50, 1.0);
        cairo_set_line_width(cr, s * 0.03);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Four lines start 0.12s below the top and are 0.11s apart, all stroked at once after the
        // loop.
        for (int i = 0; i < 4; ++i) {
            double y = top + s * 0.12 + i * s * 0.11;
            cairo_move_to(cr, cx + side * s * 0.09, y);
            cairo_line_to(cr, cx + side * s * 0.33, y);
        }
        cairo_stroke(cr);
    }
    // The spine.
    cairo_set_source_rgba(cr, 0.30, 0.55, 0.90, 1.0);
    cairo_set_line_width(cr, s * 0.04);
    cairo_move_to(cr, cx, top + s * 0.04);
    cairo_line_to(cr, cx, bottom + s * 0.04);
    cairo_stroke(cr);
}

void drawNormalMark(cairo_t* cr, double cx, double cy, double r) {
    paintSphere(cr, cx, cy, r, normalColour);
}

void drawLogo(cairo_t* cr, const Fonts& fonts, double w, double h) {
    cairo_set_font_face(cr, fonts.bold);
    cairo_set_font_size(cr, h * 0.78);
    cairo_text_extents_t ext;
    // The text is measured before anything is drawn, so the mark and the name can be centred
    // together.
    cairo_text_extents(cr, "Velluma", &ext);
    // The mark and the name, centred as one group.
    double markR = h * 0.36;
    double gap = h * 0.22;
    // Example: h=179 gives markR=64.44 and gap=39.38, and left takes half of whatever width
    // remains after the mark, gap and text.
    double left = (w - (2 * markR + gap + ext.width)) / 2;
    double cy = h * 0.46;
    double markX = left + markR;
    drawNormalMark(cr, markX, cy, markR);
    cairo_arc(cr, markX, cy, markR, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);

    // y_bearing is the offset from the baseline to the ink's top. This baseline puts the ink's top
    // at cy - height/2, so the text is vertically centred on the mark.
    double baseline = cy - ext.y_bearing - ext.height / 2;
    setColor(cr, kWhite);
    // Subtracting x_bearing makes the ink itself, not the glyph origin, start exactly gap after
    // the mark.
    cairo_move_to(cr, markX + markR + gap - ext.x_bearing, baseline);
    cairo_show_text(cr, "Velluma");
}

void drawLightBulb(cairo_t* cr, double s) {
    double cx = s * 0.5;
    // A soft glow behind the glass.
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, s * 0.38, 0, cx, s * 0.38, s * 0.48);
    cairo_pattern_add_color_stop_rgba(glow, 0.0, 1.0, 0.90, 0.45, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, 1.0, 0.90, 0.45, 0.0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);

    // Glass: a disc flowing into the neck.
    double r = s * 0.24, gy = s * 0.38;
    // Cairo raises an end angle below the start by 2*pi, so the arc runs from 0.8*pi over the top
    // to 0.2*pi. The open bottom is where the neck curves join.
    cairo_arc(cr, cx, gy, r, kPi * 0.80, kPi * 0.20);
    cairo_curve_to(cr, cx + r * 0.70, gy + r * 0.95, cx + r * 0.45, gy + r * 1.20, cx + r * 0.45,
                   gy + r * 1.45);
    cairo_line_to(cr, cx - r * 0.45, gy + r * 1.45);
    cairo_curve_to(cr, cx - r * 0.45, gy + r * 1.20, cx - r * 0.70, gy + r * 0.95,
                   cx + r * std::cos(kPi * 0.80), gy + r * std::sin(kPi * 0.80));
    cairo_close_path(cr);
    cairo_pattern_t* glass =
        cairo_pattern_create_radial(cx - r * 0.3, gy - r * 0.3, r * 0.1, cx, gy, r * 1.4);
    cairo_pattern_add_color_stop_rgba(glass, 0.0, 1.0, 1.0, 0.92, 1.0);
    cairo_pattern_add_color_stop_rgba(glass, 1.0, 1.0, 0.80, 0.22, 1.0);
    cairo_set_source(cr, glass);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(glass);
    cairo_set_source_rgba(cr, 0.55, 0.40, 0.05, 1.0);
    cairo_set_line_width(cr, s * 0.012);
    cairo_stroke(cr);

    // Screw base.
    double bw = r * 0.9, by = gy + r * 1.45;
    for (int i = 0; i < 3; ++i) {
        // Bands 0.038s tall at a 0.045s pitch leave 0.007s gaps between them.
        roundedRect(cr, cx - bw / 2, by + i * s * 0.045, bw, s * 0.038, s * 0.015);
        cairo_set_source_rgba(cr, 0.62, 0.64, 0.68, 1.0);
        cairo_fill(cr);
    }
    // From angle 0 to pi with y pointing down is the lower half-disc, capping the base below the
    // third band.
    cairo_arc(cr, cx, by + 3 * s * 0.045 + s * 0.005, bw * 0.25, 0, kPi);
    cairo_set_source_rgba(cr, 0.35, 0.36, 0.38, 1.0);
    cairo_fill(cr);
}

void drawPencil(cairo_t* cr, double s) {
    // A pencil crossing the badge's lower right, tip towards the sphere.
    cairo_save(cr);
    cairo_translate(cr, s * 0.70, s * 0.70);
    cairo_rotate(cr, -kPi / 4);
    double len = s * 0.46, wid = s * 0.11, tip = s * 0.12;
    cairo_rectangle(cr, -len / 2, -wid / 2, len, wid);
    setColor(cr, kAccent);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.12, 0.12, 0.12, 1.0);
    cairo_set_line_width(cr, s * 0.014);
    cairo_stroke(cr);
    cairo_move_to(cr, -len / 2, -wid / 2);
    cairo_line_to(cr, -len / 2 - tip, 0);
    cairo_line_to(cr, -len / 2, wid / 2);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.93, 0.80, 0.62, 1.0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.12, 0.12, 0.12, 1.0);
    cairo_stroke(cr);
    // The graphite point is a smaller triangle at the tip, filled with the dark source that is
    // still set.
    cairo_move_to(cr, -len / 2 - tip, 0);
    cairo_line_to(cr, -len / 2 - tip * 0.6, -wid * 0.2);
    cairo_line_to(cr, -len / 2 - tip * 0.6, wid * 0.2);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The eraser overlaps the body by 0.02s so no gap shows between them.
    roundedRect(cr, len / 2 - s * 0.02, -wid / 2, s * 0.07, wid, s * 0.02);
    cairo_set_source_rgba(cr, 0.90, 0.45, 0.50, 1.0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.12, 0.12, 0.12, 1.0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawEditNormalIcon(cairo_t* cr, double s) {
    drawBadge(cr, s);
    drawNormalMark(cr, s * 0.42, s * 0.42, s * 0.28);
    drawPencil(cr, s);
}

void drawViewAmbientIcon(cairo_t* cr, double s) {
    drawBadge(cr, s);
    // A contact shadow under the sphere, then the occlusion-shaded sphere.
    cairo_save(cr);
    // Scaling y by 0.22 squashes the circular gradient into a flat ellipse. At 512 px it is 348
    // wide and about 77 tall.
    cairo_translate(cr, s * 0.5, s * 0.80);
    cairo_scale(cr, 1.0, 0.22);
    cairo_pattern_t* shadow = cairo_pattern_create_radial(0, 0, 0, 0, 0, s * 0.34);
    cairo_pattern_add_color_stop_rgba(shadow, 0.0, 0, 0, 0, 0.85);
    cairo_pattern_add_color_stop_rgba(shadow, 1.0, 0, 0, 0, 0.0);
    cairo_set_source(cr, shadow);
    cairo_arc(cr, 0, 0, s * 0.34, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);
    cairo_restore(cr);
    // The sphere is painted after the shadow so it covers the shadow's upper part.
    paintSphere(cr, s * 0.5, s * 0.47, s * 0.31, ambientColour);
}

void drawViewNormalIcon(cairo_t* cr, double s) {
    drawBadge(cr, s);
    drawNormalMark(cr, s * 0.5, s * 0.5, s * 0.34);
}

void drawAnimationIcon(cairo_t* cr, double s) {
    drawBadge(cr, s);
    cairo_arc(cr, s * 0.5, s * 0.5, s * 0.32, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.30, 0.55, 0.90, 1.0);
    cairo_fill(cr);
    // The corners lie at 0 and ±120 degrees around a point right of centre; 0.87 is roughly sin
    // 60°.
    double cx = s * 0.53, cy = s * 0.5, r = s * 0.17;
    cairo_move_to(cr, cx + r, cy);
    cairo_line_to(cr, cx - r * 0.5, cy - r * 0.87);
    cairo_line_to(cr, cx - r * 0.5, cy + r * 0.87);
    cairo_close_path(cr);
    setColor(cr, kWhite);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, s * 0.04);
    // The round-joined stroke on the filled triangle rounds its corners.
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void drawAppIcon(cairo_t* cr, double s) {
    roundedRect(cr, s * 0.04, s * 0.04, s * 0.92, s * 0.92, s * 0.2);
    cairo_pattern_t* back = cairo_pattern_create_linear(0, 0, 0, s);
    cairo_pattern_add_color_stop_rgba(back, 0.0, 0.24, 0.25, 0.28, 1.0);
    cairo_pattern_add_color_stop_rgba(back, 1.0, 0.10, 0.10, 0.12, 1.0);
    cairo_set_source(cr, back);
    cairo_fill(cr);
    cairo_pattern_destroy(back);
    drawNormalMark(cr, s * 0.5, s * 0.5, s * 0.34);
}

// Alpha is the top byte of each ARGB32 word; any value below 255 counts. A surface with no pixels
// gives false.
bool hasTransparency(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 255) return true;
    }
    return false;
}

// Draws into a fresh ARGB32 surface, then checks the context status, checks for transparency, and
// writes the PNG. Each failure prints a message and returns false without writing.
bool writeImage(const std::string& path, int w, int h, const std::function<void(cairo_t*)>& draw) {
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h),
                       cairo_surface_destroy);
    ContextPtr cr(cairo_create(surface.get()), cairo_destroy);
    draw(cr.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(),
                     cairo_status_to_string(cairo_status(cr.get())));
        return false;
    }
    // The resource loader rejects an image whose alpha is opaque everywhere.
    if (!hasTransparency(surface.get())) {
        std::fprintf(stderr, "%s: no transparent pixel\n", path.c_str());
        return false;
    }
    if (cairo_surface_write_to_png(surface.get(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s %dx%d\n", path.c_str(), w, h);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means bad usage and 1 means a failed font or image.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <source dir> [bold.ttf]\n", argv[0]);
        return 2;
    }
    std::string root = argv[1];
    // The program's "sans-bold" face.
    std::string bold =
        argc == 3 ? argv[2] : "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf";
    Fonts fonts;
    if (!fonts.open(bold)) return 1;

    std::string images = root + "/resources/images/";
    struct Job {
        std::string path;
        int width, height;
        std::function<void(cairo_t*, double)> draw;
    };
    // Each job's draw receives the image width as s. The logo lambda ignores s and uses its fixed
    // width and height.
    const std::vector<Job> jobs = {
        {images + "736.png", 384, 384, drawBrushCircle},
        {images + "796.png", 128, 128, drawCreateProject},
        {images + "778.png", 128, 128, drawDocumentation},
        {images + "783.png", 96, 96, drawOpenProject},
        {images + "1798.png", 1047, 179,
         [&fonts](cairo_t* cr, double) { drawLogo(cr, fonts, 1047, 179); }},
        {images + "1792.png", 512, 512, drawLightBulb},
        {images + "1793.png", 512, 512, drawEditNormalIcon},
        {images + "1794.png", 512, 512, drawViewAmbientIcon},
        {images + "1795.png", 512, 512, drawViewNormalIcon},
        {images + "1796.png", 512, 512, drawAnimationIcon},
        {root + "/resources/app_icon/aaa_app_icon.png", 256, 256, drawAppIcon},
    };
    bool ok = true;
    for (const Job& job : jobs)
        ok = writeImage(job.path, job.width, job.height,
                        [&job](cairo_t* cr) { job.draw(cr, job.width); }) &&
             ok;
    return ok ? 0 : 1;
}
