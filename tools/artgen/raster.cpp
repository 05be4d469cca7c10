/*
 * Turns vector shapes into anti-aliased pixels and composites them in floating point with
 * premultiplied colours. A Path holds drawing commands; flatten turns them into points, rasterize
 * turns those into a Mask of coverage from 0 to 1, and Image::fill_mask asks a Paint for the
 * colour at each covered pixel centre and blends it in. Strokes and rings are built as ordinary
 * filled paths whose winding directions make pieces merge or cut holes. Images are then drawn onto
 * each other, blurred or resized with the same colour arithmetic. No state is kept between calls,
 * but the order of drawing matters because each call blends over what is there.
 */
#include "raster.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>

namespace art {

// The way straight colours become premultiplied: white at alpha 0.5 is stored as (0.5, 0.5, 0.5,
// 0.5). Blending and blurring here rely on no channel exceeding alpha.
Col rgbf(float r, float g, float b, float alpha) { return {r * alpha, g * alpha, b * alpha, alpha}; }

// Takes red from the high byte, with alpha given apart: hex(0xFF8000, 0.5) gives r = 0.5, g =
// 0.25, b = 0. Bits above the low 24 are ignored.
Col hex(uint32_t rgb, float alpha) {
    return rgbf(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha);
}

// Mixes premultiplied values, so a transparent end adds no colour of its own. t is not clamped.
Col mix(Col a, Col b, float t) { return a * (1 - t) + b * t; }

// Scales all four channels together, which keeps the hue. At zero alpha there is no colour left to
// recover, so the result is transparent instead of a division by zero.
Col with_alpha(Col c, float alpha) {
    if (c.a <= 0) return {0, 0, 0, 0};
    return c * (alpha / c.a);
}

Col shade(Col c, float k) {
    Col o{c.r * k, c.g * k, c.b * k, c.a};
    o.r = std::min(o.r, o.a);
    o.g = std::min(o.g, o.a);
    o.b = std::min(o.b, o.a);
    return o;
}

Col hsv(float h, float s, float v, float alpha) {
    // Hue is a fraction of a full turn and wraps: 1.25 acts as 0.25 and -0.1 as 0.9.
    h = h - std::floor(h);
    // Three ramps around the colour wheel, clamped afterwards. At h = 0 they give 2, 0 and -2, so
    // pure red; at h = 1/3 they give 0, 2 and 0, so green.
    float r = std::fabs(h * 6 - 3) - 1, g = 2 - std::fabs(h * 6 - 2), b = 2 - std::fabs(h * 6 - 4);
    r = clamp01(r);
    g = clamp01(g);
    b = clamp01(b);
    // Saturation blends from grey to the pure hue before v scales it; s = 0 gives v in all three
    // channels.
    auto f = [&](float c) { return v * (1 - s + s * c); };
    return rgbf(f(r), f(g), f(b), alpha);
}

// Needs a non-zero determinant; a scale of 0 would divide by zero.
Affine Affine::inverse() const {
    float det = a * d - b * c;
    Affine r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // Built from the inverted r.a to r.d, so those must be set first. It sends the original offset
    // back to the origin.
    r.e = -(r.a * e + r.c * f);
    r.f = -(r.b * e + r.d * f);
    return r;
}

// A positive angle turns +x towards +y, which looks clockwise where y grows downwards.
Affine Affine::rotate(float t) {
    float cs = std::cos(t), sn = std::sin(t);
    return {cs, sn, -sn, cs, 0, 0};
}

// Read from right to left: scale first, then rotate, then move. A shape drawn around the origin
// therefore turns about itself and lands at (x, y).
Affine Affine::place(float x, float y, float s, float radians) {
    return translate(x, y) * rotate(radians) * scale(s);
}

// The product applies n first and m second, so n's offset is itself transformed by m before m's
// offset is added.
Affine operator*(const Affine& m, const Affine& n) {
    Affine r;
    r.a = m.a * n.a + m.c * n.b;
    r.b = m.b * n.a + m.d * n.b;
    r.c = m.a * n.c + m.c * n.d;
    r.d = m.b * n.c + m.d * n.d;
    r.e = m.a * n.e + m.c * n.f + m.e;
    r.f = m.b * n.e + m.d * n.f + m.f;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Paths

Path& Path::move(float x, float y) {
    cmds_.push_back({Move, {{x, y}}});
    return *this;
}
Path& Path::line(float x, float y) {
    cmds_.push_back({Line, {{x, y}}});
    return *this;
}
Path& Path::quad(float cx, float cy, float x, float y) {
    cmds_.push_back({Quad, {{cx, cy}, {x, y}}});
    return *this;
}
Path& Path::cubic(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    cmds_.push_back({Cubic, {{c1x, c1y}, {c2x, c2y}, {x, y}}});
    return *this;
}
Path& Path::close() {
    cmds_.push_back({Close, {}});
    return *this;
}
Path& Path::add(const Path& o) {
    // The added commands start a new subpath only if o begins with Move; otherwise they carry on
    // from the last one here.
    cmds_.insert(cmds_.end(), o.cmds_.begin(), o.cmds_.end());
    return *this;
}

// Moves the control points, which transforms the curves exactly. Curves are split later in
// flatten, so enlarging a path first gives it more segments, not coarser ones.
Path Path::transformed(const Affine& m) const {
    Path r = *this;
    for (auto& c : r.cmds_) {
        // Number of points the command uses; Close has none.
        int n = c.k == Quad ? 2 : c.k == Cubic ? 3 : c.k == Close ? 0 : 1;
        for (int i = 0; i < n; ++i) c.p[i] = m.apply(c.p[i]);
    }
    return r;
}

// Runs each subpath backwards, which flips its winding so that it cuts a hole in a shape of the
// opposite direction. Move A, Line B, Line C, Close becomes Move C, Line B, Line A, Close.
Path Path::reversed() const {
    Path out;
    size_t i = 0;
    while (i < cmds_.size()) {
        // Commands that do not follow a Move, such as a Line right after a Close, are left out of
        // the result.
        if (cmds_[i].k != Move) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < cmds_.size() && cmds_[j].k != Move && cmds_[j].k != Close) ++j;
        bool closed = j < cmds_.size() && cmds_[j].k == Close;
        // Segment k runs from the end point of cmds_[k-1] to the end point of cmds_[k].
        auto end_of = [&](size_t k) {
            const Cmd& c = cmds_[k];
            return c.k == Quad ? c.p[1] : c.k == Cubic ? c.p[2] : c.p[0];
        };
        // Starts at the old end point; the loop then steps back, ending each segment where it used
        // to start.
        out.move(end_of(j - 1).x, end_of(j - 1).y);
        for (size_t k = j - 1; k > i; --k) {
            V2 s = end_of(k - 1);
            const Cmd& c = cmds_[k];
            if (c.k == Line) out.line(s.x, s.y);
            if (c.k == Quad) out.quad(c.p[0].x, c.p[0].y, s.x, s.y);
            // The two control points swap places as well, otherwise the curve would change shape.
            if (c.k == Cubic) out.cubic(c.p[1].x, c.p[1].y, c.p[0].x, c.p[0].y, s.x, s.y);
        }
        if (closed) out.close();
        i = closed ? j + 1 : j;
    }
    return out;
}

// Gives one list of points per subpath. Fills and strokes both go through here, so its step size
// sets the smoothness of all curves.
std::vector<Path::Poly> Path::flatten() const {
    std::vector<Poly> polys;
    V2 cur{};
    // Aims at steps of about 1.2 units, from 3 to 600 per curve: a length of 100 gives 86. The
    // length passed in follows the control points, so it is never shorter than the curve.
    auto segs = [](float l) { return std::clamp(int(l / 1.2f) + 3, 3, 600); };
    for (const auto& c : cmds_) {
        switch (c.k) {
            case Move:
                polys.push_back({});
                polys.back().pts.push_back(c.p[0]);
                cur = c.p[0];
                break;
            case Line:
                // A path that does not begin with Move starts from cur, still the origin at this
                // point.
                if (polys.empty()) polys.push_back({{cur}, false});
                polys.back().pts.push_back(c.p[0]);
                cur = c.p[0];
                break;
            case Quad: {
                if (polys.empty()) polys.push_back({{cur}, false});
                int n = segs(len(c.p[0] - cur) + len(c.p[1] - c.p[0]));
                // Starts at 1 because the previous command has already added the start point; the
                // last step lands exactly on the end point.
                for (int i = 1; i <= n; ++i) {
                    float t = float(i) / n, u = 1 - t;
                    polys.back().pts.push_back(cur * (u * u) + c.p[0] * (2 * u * t) + c.p[1] * (t * t));
                }
                cur = c.p[1];
                break;
            }
            case Cubic: {
                if (polys.empty()) polys.push_back({{cur}, false});
                int n = segs(len(c.p[0] - cur) + len(c.p[1] - c.p[0]) + len(c.p[2] - c.p[1]));
                for (int i = 1; i <= n; ++i) {
                    float t = float(i) / n, u = 1 - t;
                    polys.back().pts.push_back(cur * (u * u * u) + c.p[0] * (3 * u * u * t) +
                                               c.p[1] * (3 * u * t * t) + c.p[2] * (t * t * t));
                }
                cur = c.p[2];
                break;
            }
            case Close:
                if (!polys.empty()) {
                    // Adds no point, only the flag and the return to the start. rasterize joins
                    // the ends of any subpath, so the flag matters to stroke alone.
                    polys.back().closed = true;
                    cur = polys.back().pts.front();
                }
                break;
        }
    }
    return polys;
}

// Shoelace sum. Positive when the points run in the order rect uses, from +x towards +y; fewer
// than three points give 0.
static float signed_area(const std::vector<V2>& p) {
    float s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const V2& a = p[i];
        const V2& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s * 0.5f;
}

Path polygon(const std::vector<V2>& pts) {
    Path p;
    if (pts.empty()) return p;
    p.move(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) p.line(pts[i].x, pts[i].y);
    p.close();
    return p;
}

// Turns the points round if needed so that all pieces wind the same way. Overlapping pieces then
// add up under the non-zero rule instead of cancelling into holes.
Path positive(const std::vector<V2>& pts) {
    if (signed_area(pts) >= 0) return polygon(pts);
    std::vector<V2> r(pts.rbegin(), pts.rend());
    return polygon(r);
}

Path rect(float x, float y, float w, float h) {
    return polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

Path round_rect(float x, float y, float w, float h, float r) {
    // A radius above half the shorter side is reduced to it, so the corners meet without crossing
    // and the short ends become half circles.
    r = std::min({r, w / 2, h / 2});
    if (r <= 0) return rect(x, y, w, h);
    // Handle length with which a cubic closely follows a quarter circle.
    const float k = 0.5523f * r;
    Path p;
    p.move(x + r, y);
    p.line(x + w - r, y);
    p.cubic(x + w - r + k, y, x + w, y + r - k, x + w, y + r);
    p.line(x + w, y + h - r);
    p.cubic(x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h);
    p.line(x + r, y + h);
    p.cubic(x + r - k, y + h, x, y + h - r + k, x, y + h - r);
    p.line(x, y + r);
    p.cubic(x, y + r - k, x + r - k, y, x + r, y);
    p.close();
    return p;
}

// Four quarter curves starting at the right and heading towards +y, the same winding as rect, so
// it merges with the other shapes when added to one path.
Path ellipse(float cx, float cy, float rx, float ry) {
    const float kx = 0.5523f * rx, ky = 0.5523f * ry;
    Path p;
    p.move(cx + rx, cy);
    p.cubic(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    p.cubic(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    p.cubic(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    p.cubic(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    p.close();
    return p;
}

Path circle(float cx, float cy, float r) { return ellipse(cx, cy, r, r); }

// The inner circle runs backwards, so winding is 1 in the band and 1 - 1 = 0 in the hole. This
// holds for the non-zero and the even-odd rule alike.
Path ring(float cx, float cy, float r0, float r1) {
    Path p = circle(cx, cy, r1);
    p.add(circle(cx, cy, r0).reversed());
    return p;
}

// The band lies half inside and half outside the given outline, so corner radii grow by half the
// width on the outside and shrink by it, down to 0, on the inside. The width should be less than w
// and h, or there is no inside left.
Path round_rect_ring(float x, float y, float w, float h, float r, float width) {
    float hw = width / 2;
    Path p = round_rect(x - hw, y - hw, w + width, h + width, r + hw);
    p.add(round_rect(x + hw, y + hw, w - width, h - width, std::max(0.0f, r - hw)).reversed());
    return p;
}

std::vector<V2> arc_points(float cx, float cy, float r, float a0, float a1, int segments) {
    // With no count given, uses steps of about 1.5 units along the arc, between 4 and 720 of them.
    // Both ends are included, so there is one more point than segments, and a full circle repeats
    // its first point.
    if (segments <= 0) segments = std::clamp(int(std::fabs(a1 - a0) * r / 1.5f) + 4, 4, 720);
    std::vector<V2> pts;
    for (int i = 0; i <= segments; ++i) {
        float t = a0 + (a1 - a0) * i / segments;
        pts.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return pts;
}

// Builds the outline as loose pieces: a rectangle per segment, a filler at each bend and discs at
// the ends. They overlap freely and are meant for a non-zero fill, where pieces of equal winding
// merge; even-odd would show the overlaps as holes.
Path stroke(const std::vector<V2>& in, float width, bool closed, bool round_caps) {
    Path out;
    std::vector<V2> pts;
    // Drops points that nearly repeat the previous one, since a segment of no length has no
    // direction and would divide by zero below.
    for (const V2& v : in)
        if (pts.empty() || len(v - pts.back()) > 1e-4f) pts.push_back(v);
    // A closed line that repeats its first point at the end would also yield such an empty
    // segment.
    if (closed && pts.size() > 2 && len(pts.front() - pts.back()) < 1e-4f) pts.pop_back();
    const float hw = width / 2;
    // A single point leaves a dot with round caps and nothing without them.
    if (pts.size() < 2) {
        if (!pts.empty() && round_caps) out.add(circle(pts[0].x, pts[0].y, hw));
        return out;
    }
    // A closed line has one more segment, from the last point back to the first.
    size_t nseg = closed ? pts.size() : pts.size() - 1;
    std::vector<V2> dirs(nseg), nrms(nseg);
    for (size_t i = 0; i < nseg; ++i) {
        V2 a = pts[i], b = pts[(i + 1) % pts.size()];
        V2 d = (b - a) * (1.0f / len(b - a));
        dirs[i] = d;
        nrms[i] = {-d.y, d.x};
        V2 n = nrms[i] * hw;
        out.add(positive({a + n, b + n, b - n, a - n}));
    }
    auto join = [&](size_t k0, size_t k1, V2 v) {
        // Angle between neighbouring directions. Rounding can push the dot product just past 1,
        // where acos would return NaN, hence the clamp.
        float turn = std::acos(std::clamp(dot(dirs[k0], dirs[k1]), -1.0f, 1.0f));
        if (turn < 1e-3f) return;
        // Gentle bends, up to about 29 degrees, get a flat triangle on both sides. That saves
        // testing which side is open, and the edge falls short of a round join by at most about 3%
        // of the half width.
        if (turn < 0.5f) {
            V2 n0 = nrms[k0] * hw, n1 = nrms[k1] * hw;
            out.add(positive({v, v + n0, v + n1}));
            out.add(positive({v, v - n0, v - n1}));
        } else {
            // Sharper bends get a full disc, which rounds the corner whatever the direction of the
            // turn.
            out.add(circle(v.x, v.y, hw));
        }
    };
    for (size_t i = 1; i < nseg; ++i) join(i - 1, i, pts[i]);
    if (closed) join(nseg - 1, 0, pts[0]);
    if (!closed && round_caps) {
        out.add(circle(pts.front().x, pts.front().y, hw));
        out.add(circle(pts.back().x, pts.back().y, hw));
    }
    return out;
}

// Strokes each subpath on its own, with caps or a closing join depending on its flag. Transforming
// the result also scales the width; transforming the path beforehand does not.
Path stroke(const Path& path, float width, bool round_caps) {
    Path out;
    for (const auto& poly : path.flatten()) out.add(stroke(poly.pts, width, poly.closed, round_caps));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Coverage

Mask rasterize(const Path& path, int W, int H, bool even_odd) {
    // An edge stored from top to bottom, so y0 < y1. dir keeps the original direction, +1 down and
    // -1 up, for the winding count.
    struct Edge {
        float x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    float minx = 1e30f, miny = 1e30f, maxx = -1e30f, maxy = -1e30f;
    for (const auto& poly : path.flatten()) {
        const auto& p = poly.pts;
        for (size_t i = 0; i < p.size(); ++i) {
            // The index wraps, so open subpaths are filled as if they were closed.
            V2 a = p[i], b = p[(i + 1) % p.size()];
            minx = std::min(minx, a.x);
            maxx = std::max(maxx, a.x);
            miny = std::min(miny, a.y);
            maxy = std::max(maxy, a.y);
            // A horizontal edge cannot cross a sample line and would divide by zero later. It has
            // already counted towards the bounds.
            if (a.y == b.y) continue;
            if (a.y < b.y)
                edges.push_back({a.x, a.y, b.x, b.y, 1});
            else
                edges.push_back({b.x, b.y, a.x, a.y, -1});
        }
    }
    Mask m;
    // Nothing to fill gives a mask of width 0, which the loops over masks pass over.
    if (edges.empty()) return m;
    // The box is clipped to the canvas and has a spare column and row, so the mask holds only the
    // area the path can touch.
    int ix0 = std::max(0, int(std::floor(minx))), ix1 = std::min(W, int(std::ceil(maxx)) + 1);
    int iy0 = std::max(0, int(std::floor(miny))), iy1 = std::min(H, int(std::ceil(maxy)) + 1);
    if (ix1 <= ix0 || iy1 <= iy0) return m;
    m.x0 = ix0;
    m.y0 = iy0;
    m.w = ix1 - ix0;
    m.h = iy1 - iy0;
    m.a.assign(size_t(m.w) * m.h, 0.0f);
    // Sorted by top end so that next moves through the list once while the sample lines go down.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

    // Each pixel row is sampled along 16 lines. On each line the covered width is measured
    // exactly, so coverage comes in steps of 1/16 vertically but is smooth horizontally.
    constexpr int SS = 16;
    const float wgt = 1.0f / SS;
    // acc holds partial pixels and diff the changes in full coverage. Two spare entries cover a
    // span that ends at the right border, where the index is m.w.
    std::vector<float> acc(m.w + 2), diff(m.w + 2);
    std::vector<std::pair<float, int>> xs;
    std::vector<const Edge*> active;
    size_t next = 0;
    // Adds one span without touching each pixel. From 2.25 to 5.5, acc[2] gets 0.75 and acc[5]
    // gets 0.5 of a line, while diff goes up at 3 and down at 5, so the running sum later fills
    // pixels 3 and 4.
    auto span = [&](float xa, float xb) {
        xa = std::clamp(xa - ix0, 0.0f, float(m.w));
        xb = std::clamp(xb - ix0, 0.0f, float(m.w));
        if (xb <= xa) return;
        int ia = int(xa), ib = int(xb);
        if (ia == ib) {
            acc[ia] += (xb - xa) * wgt;
        } else {
            acc[ia] += (ia + 1 - xa) * wgt;
            diff[ia + 1] += wgt;
            diff[ib] -= wgt;
            acc[ib] += (xb - ib) * wgt;
        }
    };
    for (int y = iy0; y < iy1; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        std::fill(diff.begin(), diff.end(), 0.0f);
        for (int s = 0; s < SS; ++s) {
            // The sample line runs through the middle of its sixteenth of the row.
            float ys = y + (s + 0.5f) / SS;
            while (next < edges.size() && edges[next].y0 <= ys) active.push_back(&edges[next++]);
            // An edge counts from y0 up to but not including y1, so a vertex shared by two edges
            // in a row is crossed once, not twice. Edges that end above the canvas are dropped
            // here too.
            active.erase(
                std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= ys; }),
                active.end());
            xs.clear();
            for (const Edge* e : active) {
                if (ys < e->y0) continue;
                float x = e->x0 + (ys - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
                xs.push_back({x, e->dir});
            }
            std::sort(xs.begin(), xs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            // Goes through the crossings from left to right and adds up directions. A span opens
            // when the count turns to inside and closes when it turns to outside, so inner
            // crossings of overlapping pieces cause no breaks.
            int wind = 0;
            float start = 0;
            for (const auto& [x, dir] : xs) {
                bool was_in = even_odd ? (wind & 1) : wind != 0;
                wind += dir;
                bool is_in = even_odd ? (wind & 1) : wind != 0;
                if (!was_in && is_in) start = x;
                if (was_in && !is_in) span(start, x);
            }
        }
        // Running sum of diff gives the lines that cover the pixel fully; acc adds the partial
        // ones. Rounding may exceed 1 slightly, hence the limit.
        float run = 0;
        float* row = &m.a[size_t(y - iy0) * m.w];
        for (int x = 0; x < m.w; ++x) {
            run += diff[x];
            row[x] = std::min(1.0f, acc[x] + run);
        }
    }
    return m;
}

// ---------------------------------------------------------------------------------------------
// Paints

Paint solid(Col c) {
    return [c](float, float) { return c; };
}

// Needs at least one stop, sorted by t. Positions outside the range take the nearest end colour.
static Col eval_stops(const std::vector<Stop>& st, float t) {
    if (t <= st.front().t) return st.front().c;
    if (t >= st.back().t) return st.back().c;
    for (size_t i = 1; i < st.size(); ++i)
        if (t <= st[i].t) {
            // Two stops at the same t make a hard edge; the lower limit keeps their gap from
            // dividing by zero.
            float u = (t - st[i - 1].t) / std::max(1e-6f, st[i].t - st[i - 1].t);
            return mix(st[i - 1].c, st[i].c, u);
        }
    return st.back().c;
}

// Projects the point onto the line from p0 to p1. From (0, 0) to (10, 0), the point (5, 7) gives t
// = 0.5, so colour is constant across the line. The two points must differ, as dd is a divisor.
Paint linear(V2 p0, V2 p1, std::vector<Stop> stops) {
    V2 d = p1 - p0;
    float dd = dot(d, d);
    // Captures copies, so the paint can outlive the arguments it was made from.
    return [=](float x, float y) { return eval_stops(stops, dot(V2{x, y} - p0, d) / dd); };
}
Paint linear(V2 p0, Col c0, V2 p1, Col c1) { return linear(p0, p1, {{0, c0}, {1, c1}}); }

// t is the distance from c divided by r, so r must not be 0; beyond the radius the last stop
// continues.
Paint radial(V2 c, float r, std::vector<Stop> stops) {
    return [=](float x, float y) { return eval_stops(stops, len(V2{x, y} - c) / r); };
}
Paint radial(V2 c, float r, Col c0, Col c1) { return radial(c, r, {{0, c0}, {1, c1}}); }

// Averages ss by ss evenly spread points within the pixel around (x, y), to smooth paints that
// have hard edges. With ss = 2 they lie 0.25 either side of the centre. The cost grows with the
// square of ss.
Paint supersample(Paint f, int ss) {
    return [f, ss](float x, float y) {
        Col sum{};
        for (int j = 0; j < ss; ++j)
            for (int i = 0; i < ss; ++i)
                sum = sum + f(x - 0.5f + (i + 0.5f) / ss, y - 0.5f + (j + 0.5f) / ss);
        return sum * (1.0f / (ss * ss));
    };
}

// ---------------------------------------------------------------------------------------------
// Image

static inline void blend_px(Col& d, Col s, Blend mode, float cov) {
    // cov is the share of the pixel that is covered. Colours are premultiplied, so scaling all
    // four channels by it acts like a lower opacity.
    switch (mode) {
        case Blend::Over:
            s = s * cov;
            // White at alpha 0.5 with half coverage has s.a = 0.25; over opaque black that gives a
            // grey of 0.25 with alpha still 1.
            d = s + d * (1 - s.a);
            break;
        case Blend::Atop: {
            s = s * cov;
            float da = d.a;
            // The source counts only as far as something is already there, and the old alpha is
            // put back exactly, so outlines do not grow.
            d = s * da + d * (1 - s.a);
            d.a = da;
            break;
        }
        case Blend::Erase:
            // Only the alpha of the paint counts here; its colour has no effect.
            d = d * (1 - cov * s.a);
            break;
        case Blend::Inside:
            d = d * cov;
            break;
    }
}

// Blends the four nearest pixels. Pixel centres lie at .5, hence the shift: at (2.5, 3.5) the
// result is exactly pixel (2, 3).
Col Image::sample(float x, float y) const {
    float fx = x - 0.5f, fy = y - 0.5f;
    int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    auto px = [&](int xx, int yy) -> Col {
        // Outside counts as transparent, so a turned or scaled image gets soft edges.
        if (xx < 0 || yy < 0 || xx >= w || yy >= h) return {};
        return at(xx, yy);
    };
    Col a = mix(px(ix, iy), px(ix + 1, iy), tx);
    Col b = mix(px(ix, iy + 1), px(ix + 1, iy + 1), tx);
    return mix(a, b, ty);
}

void Image::fill(const Path& path, Col c, Blend mode, bool even_odd) { fill(path, solid(c), mode, even_odd); }

void Image::fill(const Path& path, const Paint& paint, Blend mode, bool even_odd) {
    fill_mask(rasterize(path, w, h, even_odd), paint, mode);
}

void Image::fill_mask(const Mask& m, const Paint& paint, Blend mode, float opacity) {
    // Keeps what lies under the mask, so pixels outside its box have to be scaled as well, and the
    // loop covers the whole image. With opacity 0.5 an uncovered pixel keeps half its strength.
    // The paint is not used.
    if (mode == Blend::Inside) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) at(x, y) = at(x, y) * (m.at(x, y) * opacity + (1 - opacity));
        return;
    }
    // The box is not clipped again here. rasterize limited it to the size it was given, so a mask
    // must be made for the size of this image.
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float cov = m.a[size_t(y) * m.w + x] * opacity;
            if (cov <= 0) continue;
            int px = x + m.x0, py = y + m.y0;
            // Paints are asked at the pixel centre, in image coordinates and not relative to the
            // mask.
            blend_px(at(px, py), paint(px + 0.5f, py + 0.5f), mode, cov);
        }
}

void Image::fill_all(const Paint& paint, Blend mode) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) blend_px(at(x, y), paint(x + 0.5f, y + 0.5f), mode, 1);
}

// Goes over the target pixels and looks up each one in src through the inverse of m, which leaves
// no gaps when enlarging. m must be invertible. A strong reduction skips source pixels, since
// sample reads only four; resized averages them all.
void Image::draw(const Image& src, const Affine& m, float opacity, Blend mode) {
    // The four mapped corners bound the area to visit. The extra pixel around it takes in the soft
    // edge that sample produces.
    V2 c[4] = {m.apply({0, 0}), m.apply({float(src.w), 0}), m.apply({0, float(src.h)}),
               m.apply({float(src.w), float(src.h)})};
    float minx = 1e30f, miny = 1e30f, maxx = -1e30f, maxy = -1e30f;
    for (auto& v : c) {
        minx = std::min(minx, v.x);
        maxx = std::max(maxx, v.x);
        miny = std::min(miny, v.y);
        maxy = std::max(maxy, v.y);
    }
    int x0 = std::max(0, int(std::floor(minx)) - 1), x1 = std::min(w, int(std::ceil(maxx)) + 1);
    int y0 = std::max(0, int(std::floor(miny)) - 1), y1 = std::min(h, int(std::ceil(maxy)) + 1);
    Affine inv = m.inverse();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            V2 s = inv.apply({x + 0.5f, y + 0.5f});
            Col col = src.sample(s.x, s.y);
            if (col.a <= 0 && mode != Blend::Inside) continue;
            blend_px(at(x, y), col, mode, opacity);
        }
}

// Whole-pixel placement without resampling, so src keeps its sharpness. Parts that fall outside
// this image are skipped.
void Image::draw(const Image& src, int dx, int dy, float opacity, Blend mode) {
    for (int y = 0; y < src.h; ++y) {
        int ty = y + dy;
        if (ty < 0 || ty >= h) continue;
        for (int x = 0; x < src.w; ++x) {
            int tx = x + dx;
            if (tx < 0 || tx >= w) continue;
            const Col& s = src.at(x, y);
            if (s.a <= 0) continue;
            blend_px(at(tx, ty), s, mode, opacity);
        }
    }
}

// Averages 2r + 1 neighbours along each line with a running sum, so the cost does not grow with r.
// The two strides let the same code run along rows and columns.
static void box_pass(std::vector<Col>& data, int n, int stride, int count, int count_stride, int r,
                     std::vector<Col>& tmp) {
    tmp.resize(n);
    const float inv = 1.0f / (2 * r + 1);
    for (int line = 0; line < count; ++line) {
        Col* base = &data[size_t(line) * count_stride];
        // Works from a copy, because the sum still needs old values that have been overwritten in
        // base.
        for (int i = 0; i < n; ++i) tmp[i] = base[size_t(i) * stride];
        Col sum{};
        for (int i = -r; i <= r; ++i)
            if (i >= 0 && i < n) sum = sum + tmp[i];
        for (int i = 0; i < n; ++i) {
            // Divides by the full window even near the border, so what lies outside counts as
            // transparent and edges fade.
            base[size_t(i) * stride] = sum * inv;
            // Moves the window by one: the pixel coming in on the right is added, the one leaving
            // on the left is taken off.
            int add = i + r + 1, sub = i - r;
            if (add < n) sum = sum + tmp[add];
            if (sub >= 0) sum = sum + tmp[sub] * -1.0f;
        }
    }
}

void Image::blur(float sigma) {
    if (sigma <= 0.3f) return;
    // Three box blurs come close to a Gaussian. Their variances add up to ((2r + 1)² - 1) / 4, and
    // setting that equal to sigma² gives this radius: sigma 3 yields 2.54, rounded to 3. At least
    // 1 is used, so small values above the 0.3 limit still blur.
    int r = std::max(1, int(std::round((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<Col> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        box_pass(p, w, 1, h, w, r, tmp);
        box_pass(p, h, w, w, 1, r, tmp);
    }
    // Adding and subtracting in the running sum can leave tiny negative values, which later
    // blending should not see.
    for (auto& c : p) {
        c.a = std::max(0.0f, c.a);
        c.r = std::max(0.0f, c.r);
        c.g = std::max(0.0f, c.g);
        c.b = std::max(0.0f, c.b);
    }
}

Image Image::rotated180() const {
    Image r(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) r.at(w - 1 - x, h - 1 - y) = at(x, y);
    return r;
}

// Each line is a row when along_x is set, otherwise a column; for columns n_lines is also the row
// length, which is why it serves as the stride.
static std::vector<Col> resample_axis(const std::vector<Col>& in, int n_lines, int n_in, int n_out,
                                      bool along_x, int line_len_other) {
    // Resamples along one axis by box averaging (downscale) or linear interpolation (upscale).
    std::vector<Col> out(size_t(n_lines) * n_out);
    (void)line_len_other;
    float scale = float(n_in) / n_out;
    for (int line = 0; line < n_lines; ++line) {
        auto get = [&](int i) -> const Col& {
            return along_x ? in[size_t(line) * n_in + i] : in[size_t(i) * n_lines + line];
        };
        for (int o = 0; o < n_out; ++o) {
            Col acc{};
            if (scale > 1) {
                // Each output pixel covers the input range from a to b, and inputs count by their
                // overlap. Going from 5 to 2 pixels, the first covers 0 to 2.5 with weights 1, 1
                // and 0.5, divided by 2.5.
                float a = o * scale, b = (o + 1) * scale;
                for (int i = int(a); i < std::min(n_in, int(std::ceil(b))); ++i) {
                    float wgt = std::min(b, float(i + 1)) - std::max(a, float(i));
                    if (wgt > 0) acc = acc + get(i) * wgt;
                }
                acc = acc * (1.0f / scale);
            } else {
                // Lines up pixel centres. From 2 to 4 pixels, output 1 falls at 0.25, a quarter of
                // the way to the second input. Positions beyond the ends repeat the border pixel,
                // and equal sizes give an exact copy.
                float f = (o + 0.5f) * scale - 0.5f;
                int i = std::clamp(int(std::floor(f)), 0, n_in - 1);
                int j = std::min(i + 1, n_in - 1);
                float t = std::clamp(f - i, 0.0f, 1.0f);
                acc = mix(get(i), get(j), t);
            }
            if (along_x)
                out[size_t(line) * n_out + o] = acc;
            else
                out[size_t(o) * n_lines + line] = acc;
        }
    }
    return out;
}

// Width first, then height. The first result is already nw wide, so the second pass runs over nw
// columns. Both new sizes must be above 0.
Image Image::resized(int nw, int nh) const {
    std::vector<Col> a = resample_axis(p, h, w, nw, true, 0);
    Image r(nw, nh);
    r.p = resample_axis(a, nw, h, nh, false, 0);
    return r;
}

// Uses only the alpha of this image, tinted with color and blurred; radius is passed on as the
// sigma. The result has the same size, so blur that reaches past the border is cut off and shapes
// need some margin.
Image Image::shadow(float radius, Col color) const {
    Image s(w, h);
    for (size_t i = 0; i < p.size(); ++i) s.p[i] = color * p[i].a;
    s.blur(radius);
    return s;
}

// Replaces the colours and keeps the shape: multiplying the premultiplied paint by the old alpha
// scales colour and alpha together.
Image Image::alpha_tinted(const Paint& paint) const {
    Image s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.at(x, y) = paint(x + 0.5f, y + 0.5f) * at(x, y).a;
    return s;
}

// Signed distance to the outline: negative inside, 0 on it, positive outside. The point is
// measured against an inner rectangle shrunk by r, and r is taken off at the end. The centre of a
// 100 by 60 box with r = 10 gives -20 - 10 = -30, the distance to the nearest side.
float sd_round_rect(float px, float py, float x, float y, float w, float h, float r) {
    float cx = x + w / 2, cy = y + h / 2;
    float qx = std::fabs(px - cx) - (w / 2 - r), qy = std::fabs(py - cy) - (h / 2 - r);
    // Past a corner of the inner rectangle both parts are positive and give a round distance;
    // beside a straight edge one of them is 0.
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

}  // namespace art

namespace art {
// Grows a shape by drawing it at 33 positions, the original place and two circles of 16 shifts,
// and keeping the strongest coverage at each pixel. Its cost is therefore about 33 times that of a
// plain fill.
Mask dilated(const Path& p, float r, int W, int H, bool even_odd) {
    std::vector<Mask> parts;
    parts.push_back(rasterize(p, W, H, even_odd));
    const int n = 16;
    // The inner circle at half the radius fills gaps that a shape thinner than r would leave
    // between the original and the outer copies.
    for (float rr : {r * 0.5f, r}) {
        for (int i = 0; i < n; ++i) {
            // The inner shifts are turned by half a step, 11.25 degrees, so the two circles do not
            // point the same way.
            float a = 2 * kPi * i / n + (rr == r ? 0 : kPi / n);
            parts.push_back(rasterize(p.transformed(Affine::translate(rr * std::cos(a), rr * std::sin(a))), W,
                                      H, even_odd));
        }
    }
    // Starts inside out so that the first mask with content sets all four limits. If there is
    // none, x1 stays 0 and the empty mask is returned.
    int x0 = W, y0 = H, x1 = 0, y1 = 0;
    for (const Mask& m : parts) {
        if (m.w == 0) continue;
        x0 = std::min(x0, m.x0);
        y0 = std::min(y0, m.y0);
        x1 = std::max(x1, m.x0 + m.w);
        y1 = std::max(y1, m.y0 + m.h);
    }
    Mask out;
    if (x1 <= x0) return out;
    out.x0 = x0;
    out.y0 = y0;
    out.w = x1 - x0;
    out.h = y1 - y0;
    out.a.assign(size_t(out.w) * out.h, 0);
    for (const Mask& m : parts)
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                // Each mask has its own box, so positions go to canvas coordinates first and then
                // to the shared box.
                float& d = out.a[size_t(y + m.y0 - y0) * out.w + (x + m.x0 - x0)];
                // Takes the maximum, not the sum: overlapping copies would add up and harden the
                // soft edges.
                d = std::max(d, m.a[size_t(y) * m.w + x]);
            }
    return out;
}
}  // namespace art
