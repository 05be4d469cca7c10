#pragma once
// Pure geometry of the desktop view: the letterboxed 16:9 viewport, the orthographic projection of
// sprite quads, back-face culling, draw order and the image layouts (9-slice, fills, aspect).
// No SDL here, so all of it is unit-tested without a window.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/math.hpp"
#include "platform/render.hpp"

namespace pellavo::sdl {

constexpr float kRefW = Camera::kReferenceWidth;
constexpr float kRefH = Camera::kReferenceHeight;

// Where the 1920x1080 reference screen lands in a window: centred, uniformly scaled, bars on the
// long side. Pixel coordinates have the origin top-left, y down.
struct Viewport {
    float x = 0, y = 0, w = kRefW, h = kRefH;
    float scale = 1;  // window pixels per reference point

    Vec2 to_pixels(Vec2 ref) const { return {x + ref.x * scale, y + ref.y * scale}; }
    Vec2 to_reference(Vec2 px) const { return {(px.x - x) / scale, (px.y - y) / scale}; }
    bool contains_pixel(Vec2 px) const { return px.x >= x && px.x < x + w && px.y >= y && px.y < y + h; }
};

inline Viewport letterbox(int out_w, int out_h) {
    Viewport v;
    if (out_w <= 0 || out_h <= 0) {
        v.w = v.h = 0;
        v.scale = 1;  // keeps to_reference finite for a minimised window
        return v;
    }
    v.scale = std::min(out_w / kRefW, out_h / kRefH);
    v.w = kRefW * v.scale;
    v.h = kRefH * v.scale;
    v.x = (out_w - v.w) * 0.5f;
    v.y = (out_h - v.h) * 0.5f;
    return v;
}

// A window point (as mouse events give it) to a reference-screen point. The window may be
// measured in points while the renderer draws in pixels (high-DPI), hence the ratio.
inline Vec2 window_to_reference(const Viewport& v, Vec2 window_point, float pixels_per_point = 1) {
    return v.to_reference(window_point * pixels_per_point);
}

// World point -> reference-screen point (origin top-left, y down), orthographic, looking down +z.
// z only decides order, never position.
inline Vec2 project(const Camera& cam, Vec3 world) {
    const float view_h = 2 * cam.half_height;
    const float view_w = view_h * cam.aspect;
    return {kRefW * 0.5f + (world.x - cam.position.x) * (kRefW / view_w),
            kRefH * 0.5f - (world.y - cam.position.y) * (kRefH / view_h)};
}

// Corners of a sprite quad in its object's local space, counter-clockwise seen from the camera:
// bottom-left, bottom-right, top-right, top-left.
inline std::array<Vec3, 4> sprite_local_corners(Vec2 size, Vec2 pivot) {
    const float l = -pivot.x * size.x, r = (1 - pivot.x) * size.x;
    const float b = -pivot.y * size.y, t = (1 - pivot.y) * size.y;
    return {Vec3{l, b, 0}, Vec3{r, b, 0}, Vec3{r, t, 0}, Vec3{l, t, 0}};
}

// Texture coordinates for those corners (texture rows run top to bottom).
inline std::array<Vec2, 4> sprite_uvs(bool flip_x, bool flip_y) {
    const float u0 = flip_x ? 1.f : 0.f, u1 = flip_x ? 0.f : 1.f;
    const float v_top = flip_y ? 1.f : 0.f, v_bottom = flip_y ? 0.f : 1.f;
    return {Vec2{u0, v_bottom}, Vec2{u1, v_bottom}, Vec2{u1, v_top}, Vec2{u0, v_top}};
}

// Twice the signed area of a polygon in screen space (y down): positive when the corners run
// counter-clockwise as the viewer sees them, i.e. the quad shows its front.
inline float signed_area_screen(const std::array<Vec2, 4>& p) {
    float a = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2& c = p[i];
        const Vec2& n = p[(i + 1) % 4];
        a += c.x * n.y - n.x * c.y;
    }
    return -a;  // y down flips the winding
}

// Front faces only; an edge-on quad (less than a hundredth of a square point) is not drawn either.
inline bool front_facing(const std::array<Vec2, 4>& screen) { return signed_area_screen(screen) > 0.02f; }

// Order of world drawables: sorting order, then farther (larger z) first, then older first.
struct DrawKey {
    int sorting_order = 0;
    float z = 0;
    std::uint64_t creation = 0;
};
inline bool draws_before(const DrawKey& a, const DrawKey& b) {
    if (a.sorting_order != b.sorting_order) return a.sorting_order < b.sorting_order;
    if (a.z != b.z) return a.z > b.z;
    return a.creation < b.creation;
}

// A screen rectangle, origin top-left, y down (pixels or reference points).
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The screen rectangle of a projected quad that is upright and unturned (corners bottom-left,
// bottom-right, top-right, top-left on axis lines), or nothing.
inline std::optional<ScreenRect> upright_rect(const std::array<Vec2, 4>& p, float tol = 0.01f) {
    auto same = [tol](float a, float b) { return std::abs(a - b) <= tol; };
    if (!same(p[0].y, p[1].y) || !same(p[2].y, p[3].y) || !same(p[0].x, p[3].x) || !same(p[1].x, p[2].x))
        return std::nullopt;
    if (!(p[1].x > p[0].x) || !(p[0].y > p[3].y)) return std::nullopt;  // mirrored or turned over
    return ScreenRect{p[0].x, p[3].y, p[1].x - p[0].x, p[0].y - p[3].y};
}

// A layout rectangle (lower-left origin, y up, 1920x1080 canvas) in window pixels.
inline ScreenRect layout_to_pixels(const Viewport& v, const Rect& r) {
    return {v.x + r.x * v.scale, v.y + (kRefH - (r.y + r.height)) * v.scale, r.width * v.scale,
            r.height * v.scale};
}

// The largest rectangle of the image's aspect centred in r.
inline ScreenRect fit_aspect(const ScreenRect& r, float image_w, float image_h) {
    if (image_w <= 0 || image_h <= 0 || r.w <= 0 || r.h <= 0) return r;
    const float s = std::min(r.w / image_w, r.h / image_h);
    const float w = image_w * s, h = image_h * s;
    return {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
}

// One axis of a 9-slice: the four cut positions in the destination and in the source. Borders
// shrink together when the rectangle is smaller than both of them.
struct SliceAxis {
    std::array<float, 4> dst{};
    std::array<float, 4> src{};
};
inline SliceAxis slice_axis(float dst_pos, float dst_len, float src_len, float src_border, float dst_border) {
    src_border = std::clamp(src_border, 0.f, src_len * 0.5f);
    dst_border = std::max(0.f, dst_border);
    if (dst_len > 0 && 2 * dst_border > dst_len) dst_border = dst_len * 0.5f;
    SliceAxis a;
    a.dst = {dst_pos, dst_pos + dst_border, dst_pos + dst_len - dst_border, dst_pos + dst_len};
    a.src = {0, src_border, src_len - src_border, src_len};
    return a;
}

// The shown part of a horizontally or vertically filled image: destination rectangle and the
// matching texture sub-rectangle in [0,1] coordinates. Horizontal fills from the left, vertical
// from the bottom.
struct FillPart {
    ScreenRect dst;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};
inline FillPart linear_fill(const ScreenRect& r, float amount, bool vertical) {
    amount = std::clamp(amount, 0.f, 1.f);
    FillPart f;
    f.dst = r;
    if (!vertical) {
        f.dst.w = r.w * amount;
        f.u1 = amount;
    } else {
        f.dst.h = r.h * amount;
        f.dst.y = r.y + r.h - f.dst.h;
        f.v0 = 1 - amount;
    }
    return f;
}

// Radial fill as a fan around the centre: the outline points in [0,1]x[0,1] rectangle
// coordinates (x right, y down), starting at the centre, then from twelve o'clock clockwise to the
// fill angle, following the rectangle's edge. Fewer than 3 points means nothing to draw.
inline std::vector<Vec2> radial_fill_polygon(float amount) {
    amount = std::clamp(amount, 0.f, 1.f);
    std::vector<Vec2> pts;
    if (amount <= 0) return pts;
    const float end = amount * 2 * kPi;
    // Point on the square's edge in direction a (0 = up, clockwise).
    auto edge = [](float a) {
        const float dx = std::sin(a), dy = -std::cos(a);
        const float m = std::max(std::abs(dx), std::abs(dy));
        return Vec2{0.5f + 0.5f * dx / m, 0.5f + 0.5f * dy / m};
    };
    pts.push_back({0.5f, 0.5f});
    pts.push_back(edge(0));
    // The square's corners lie at 45, 135, 225 and 315 degrees.
    for (float corner = kPi / 4; corner < end; corner += kPi / 2) pts.push_back(edge(corner));
    pts.push_back(edge(end));
    return pts;
}

// SDL's software renderer overflows 32-bit arithmetic (and crashes) on a textured triangle whose
// doubled pixel area times the texture's larger side passes 2^31: a full-window table does that.
// Cutting the quad into n x n tiles keeps each triangle well under the limit.
inline int tiles_for(float doubled_area_px, int texture_side) {
    constexpr double kBudget = 4e8;  // a fifth of the limit
    const double load = static_cast<double>(doubled_area_px) * std::max(1, texture_side);
    if (!(load > kBudget)) return 1;
    return std::min(64, static_cast<int>(std::ceil(std::sqrt(load / kBudget))));
}

// A rigid turn of the plane, p -> R(degrees) p + offset, with degrees counter-clockwise when y
// runs up. A UI element inherits the turns of its ancestors, each about that ancestor's pivot;
// folded into one, every point of the element goes through the same map.
struct PlaneTurn {
    float degrees = 0;  // [0, 360)
    float cos = 1, sin = 0;
    Vec2 offset{};

    Vec2 apply(Vec2 p) const { return {cos * p.x - sin * p.y + offset.x, sin * p.x + cos * p.y + offset.y}; }
    // Anything but a plain shift (which still draws as an upright rectangle).
    bool rotates() const { return std::abs(sin) > 1e-5f || cos < 0; }
    // The turn of a child that turns by `child_degrees` about `pivot` (a point before any turn)
    // inside this one: the child's own turn first, then this.
    PlaneTurn nested(Vec2 pivot, float child_degrees) const {
        PlaneTurn own = about(pivot, child_degrees);
        PlaneTurn out = about({0, 0}, degrees + child_degrees);
        out.offset = apply(own.offset);
        return out;
    }
    static PlaneTurn about(Vec2 pivot, float deg) {
        PlaneTurn t;
        deg = std::fmod(deg, 360.f);
        if (deg < 0) deg += 360.f;
        t.degrees = deg;
        const float a = deg * kDeg2Rad;
        t.cos = std::cos(a);
        t.sin = std::sin(a);
        t.offset = pivot - Vec2{t.cos * pivot.x - t.sin * pivot.y, t.sin * pivot.x + t.cos * pivot.y};
        return t;
    }
};

// The same turn seen in window pixels (y down): a layout turn by d degrees about a layout point
// is a turn by -d about that point's pixel position.
inline PlaneTurn pixel_turn_nested(const Viewport& v, const PlaneTurn& parent_px, Vec2 layout_pivot,
                                   float layout_degrees) {
    return parent_px.nested(v.to_pixels({layout_pivot.x, kRefH - layout_pivot.y}), -layout_degrees);
}

// Corners of a screen rectangle (y down) after a turn, in the sprite order: bottom-left,
// bottom-right, top-right, top-left.
inline std::array<Vec2, 4> turned_corners(const ScreenRect& r, const PlaneTurn& t) {
    return {t.apply({r.x, r.y + r.h}), t.apply({r.x + r.w, r.y + r.h}), t.apply({r.x + r.w, r.y}),
            t.apply({r.x, r.y})};
}

// Texture coordinates of a sub-rectangle [u0,u1]x[v0,v1] for those corners.
inline std::array<Vec2, 4> sub_uvs(float u0, float v0, float u1, float v1) {
    return {Vec2{u0, v1}, Vec2{u1, v1}, Vec2{u1, v0}, Vec2{u0, v0}};
}

// Line breaks of a text: at newlines, and where a line would pass `width` at the last space or
// tab that keeps it inside (a word longer than the width is cut between characters). The
// breaking space itself is dropped. width <= 0 breaks at newlines only. `measure` gives the
// width of a piece of UTF-8 text. Text and outline are wrapped by the same breaks, so an
// outline (which is wider) never gets a line of its own.
template <typename Measure>
std::vector<std::string> wrap_lines(const std::string& text, int width, Measure&& measure) {
    std::vector<std::string> lines;
    auto fits = [&](std::size_t from, std::size_t to) {
        return measure(text.substr(from, to - from)) <= width;
    };
    auto next_char = [&](std::size_t i) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        return i;
    };
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // One paragraph: [start, end).
        std::size_t from = start;
        while (width > 0 && from < end && !fits(from, end)) {
            std::size_t brk = std::string::npos;
            for (std::size_t i = from; i < end; ++i)
                if ((text[i] == ' ' || text[i] == '\t') && i > from && fits(from, i)) brk = i;
            if (brk != std::string::npos) {
                lines.push_back(text.substr(from, brk - from));
                from = brk + 1;
                continue;
            }
            // No space keeps it inside: cut the first word between characters, one at least.
            std::size_t cut = next_char(from);
            for (std::size_t i = cut; i < end; i = next_char(i)) {
                std::size_t n = next_char(i);
                if (n > end || !fits(from, n)) break;
                cut = n;
            }
            lines.push_back(text.substr(from, cut - from));
            from = cut;
        }
        // The rest, unless a cut ended the paragraph exactly (an empty paragraph is a line).
        if (from < end || from == start) lines.push_back(text.substr(from, end - from));
        if (end >= text.size()) break;
        start = end + 1;
    }
    return lines;
}

// Text pixel size for a font size in layout units.
inline int font_pixels(float layout_size, float scale) {
    return std::max(1, static_cast<int>(std::lround(layout_size * scale)));
}

}  // namespace pellavo::sdl
