// Screen art: tables, buttons, panels, icons, coin, star, logo.
#include <algorithm>
#include <cstdint>

#include "common.hpp"

namespace art {
namespace {

// ---------------------------------------------------------------------------------------------
// Noise for the felt

uint32_t hash2(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps modulo 2^32 by definition, so overflow here is harmless and
    // negative coordinates convert to fixed values. The same x, y and seed therefore give the same
    // bits on every run.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    // The xor-shift steps carry high bits down to the low ones, which matters because hashf keeps
    // only the low 24.
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// A float holds 24-bit integers exactly, so the quotient covers [0, 1] with both ends reachable.
float hashf(int x, int y, uint32_t seed) { return (hash2(x, y, seed) & 0xFFFFFF) / float(0xFFFFFF); }

float value_noise(float x, float y, uint32_t seed) {
    // Floor, not a plain cast: a cast rounds towards zero, which would fold the cells on both
    // sides of 0 together for negative coordinates.
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - ix, fy = y - iy;
    // The eased weight has zero slope at 0 and 1, so neighbouring cells meet without a visible
    // crease along the lattice lines.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // Adjacent cells hash the same corner coordinates, so they agree along their shared edge and
    // the noise is continuous.
    float a = hashf(ix, iy, seed), b = hashf(ix + 1, iy, seed), c = hashf(ix, iy + 1, seed),
          d = hashf(ix + 1, iy + 1, seed);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

// Sums four octaves of value_noise, each about twice as fine and half as strong as the one before.
float fbm(float x, float y, uint32_t seed) {
    float s = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < 4; ++o) {
        // A separate seed per octave keeps the layers from repeating one lattice pattern at
        // different sizes.
        s += amp * value_noise(x, y, seed + o * 31);
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    // The weights add up to 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375; dividing by that sum keeps the
    // result in [0, 1], so callers can subtract 0.5 to centre it.
    return s / norm;
}

// The table fills the screen under everything. It is drawn at two thirds of the 1920 x 1080
// reference size: the felt's grain is noise that no lossless format shrinks, and at full size the
// three tables alone were over 4 MB on disk and 8 MB each in memory; scaled up on screen it reads
// the same. Its features are laid out in reference pixels, so only the grain's pixel changes.
Image table(Col centre, Col edge, uint32_t seed) {
    const int W = 1280, H = 720;
    // Works out to 1.5. Noise coordinates are multiplied by it, so a change of W keeps the clouds
    // and fibres the same size on screen; H must change in step to keep the picture's proportions.
    const float S = 1920.0f / W;  // reference pixels per image pixel
    Image img(W, H);
    // The cloudy layer is smooth, so it is computed on a coarse grid and interpolated.
    const int G = 8, GW = W / G + 2, GH = H / G + 2;
    // The two spare columns and rows let cloud_at read one node past its cell. For x = 1279 the
    // cell is 159 and its right node 160, inside the 162 columns; for y = 719 the rows are 89 and
    // 90 of 92.
    std::vector<float> clouds(size_t(GW) * GH);
    for (int gy = 0; gy < GH; ++gy)
        for (int gx = 0; gx < GW; ++gx)
            clouds[size_t(gy) * GW + gx] = fbm(gx * G * S / 220.0f, gy * G * S / 220.0f, seed);
    // Bilinear lookup in the coarse grid. It does no bounds check, so x and y must lie inside the
    // image.
    auto cloud_at = [&](int x, int y) {
        float fx = float(x) / G, fy = float(y) / G;
        int ix = int(fx), iy = int(fy);
        float tx = fx - ix, ty = fy - iy;
        // r0 and r1 point at the cell's left node in two successive grid rows, which makes index 1
        // the right node of each.
        const float* r0 = &clouds[size_t(iy) * GW + ix];
        const float* r1 = r0 + GW;
        return (r0[0] * (1 - tx) + r0[1] * tx) * (1 - ty) + (r1[0] * (1 - tx) + r1[1] * tx) * ty;
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Offsets are measured from a point at 45% of the height, so the bright pool sits a
            // little above the middle. The 0.8 below weakens the horizontal term and stretches the
            // pool sideways.
            float nx = (x - W * 0.5f) / (W * 0.5f), ny = (y - H * 0.45f) / (H * 0.5f);
            float r = std::sqrt(nx * nx * 0.8f + ny * ny);
            // The edge colour is reached in full at r = 1.35. The bottom corners come to about
            // 1.41 and get it, while the top corners, at about 1.27, keep a trace of the centre
            // colour.
            Col c = mix(centre, edge, smoothstep(0.15f, 1.35f, r));
            float cloud = cloud_at(x, y) - 0.5f;
            // One noise cell is 1.6 reference pixels wide and 7 tall, which turns the noise into
            // short vertical threads. The offset seed keeps them independent of the clouds.
            float fibre = value_noise(x * S / 1.6f, y * S / 7.0f, seed + 7) - 0.5f;
            float grain = hashf(x, y, seed + 99) - 0.5f;
            // Each noise term lies within ±0.5, so together they move the brightness by at most
            // 0.05 + 0.0175 + 0.0225 = 0.09 either way.
            float k = 1 + cloud * 0.10f + fibre * 0.035f + grain * 0.045f;
            // A vignette on top of the colour change: it begins at r = 0.7 and takes off up to 35%
            // of the brightness.
            k *= 1 - 0.35f * smoothstep(0.7f, 1.5f, r);
            img.at(x, y) = shade(c, k);
        }
    return img;
}

// ---------------------------------------------------------------------------------------------
// Buttons and panels

struct Tone {
    // The face runs from top to bottom, base colours the darker lip that shows beneath it, and rim
    // tints the thin highlight just inside the edge.
    Col top, bottom, base, rim;
};
// Looks a palette up by name for button and round_button, so both shapes share the same colours.
Tone tone(const std::string& name) {
    if (name == "green") return {hex(0x7EDB5A), hex(0x2E9E35), hex(0x1C6B22), hex(0xB6F39A)};
    if (name == "blue") return {hex(0x63B8F5), hex(0x1F6FC9), hex(0x154A8C), hex(0xA9DCFF)};
    if (name == "orange") return {hex(0xFFC15A), hex(0xF07A17), hex(0xA8490A), hex(0xFFE1A3)};
    // Any other name lands here. The "grey" that add_ui_jobs passes has no branch of its own and
    // relies on this fallback.
    return {hex(0xC9CED6), hex(0x848C98), hex(0x555C66), hex(0xEEF1F5)};
}

// Layers are painted bottom to top into b, and the finished shape is handed over once for its
// shadow; shadowing single layers would darken the inside of the button.
Image button(const std::string& name) {
    const int W = 256, H = 96;
    Tone t = tone(name);
    Image img(W, H);
    Image b(W, H);
    // The face spans y 4 to 84 and the base below it 10 to 90, which leaves a 6 px lip visible and
    // 6 px of the image free for the shadow.
    const float x = 6, y = 4, w = W - 12, h = H - 16, r = 30;
    // The base has to come first, because the face covers all of it but the lip.
    b.fill(round_rect(x, y + 6, w, h, r), t.base);
    b.fill(round_rect(x, y, w, h, r), linear({0, y}, t.top, {0, y + h}, t.bottom));
    b.fill(round_rect_ring(x + 1.5f, y + 1.5f, w - 3, h - 3, r - 1.5f, 2), with_alpha(t.rim, 0.55f));
    b.fill(round_rect(x + 10, y + 5, w - 20, h * 0.42f, r * 0.7f),
           linear({0, y + 5}, hex(0xFFFFFF, 0.45f), {0, y + 5 + h * 0.42f}, hex(0xFFFFFF, 0.05f)));
    draw_with_shadow(img, b, 0, 3, 3, hex(0x000000, 0.35f));
    return img;
}

Image round_button(const std::string& name) {
    const int S = 128;
    Tone t = tone(name);
    Image img(S, S);
    Image b(S, S);
    // Centred 5 px lower than the face, so the base shows as a crescent along the bottom, the
    // round counterpart of the lip in button.
    b.fill(circle(64, 65, 54), t.base);
    b.fill(circle(64, 60, 54), linear({0, 6}, t.top, {0, 114}, t.bottom));
    b.fill(ring(64, 60, 51, 53), with_alpha(t.rim, 0.55f));
    b.fill(ellipse(64, 36, 38, 20), linear({0, 16}, hex(0xFFFFFF, 0.45f), {0, 56}, hex(0xFFFFFF, 0.04f)));
    draw_with_shadow(img, b, 0, 3, 3, hex(0x000000, 0.35f));
    return img;
}

Image panel() {
    const int S = 512;
    Image img(S, S);
    Image p(S, S);
    const float m = 10, r = 40;
    // Nested fills build the frame, each hiding the middle of the last. What stays visible from
    // outside in is 3 px of dark rim, 8 px of gold, a 2 px dark line and then the cream sheet.
    p.fill(round_rect(m, m, S - 2 * m, S - 2 * m, r), hex(0x6B4216));
    p.fill(round_rect(m + 3, m + 3, S - 2 * m - 6, S - 2 * m - 6, r - 3),
           linear({0, m}, {0, S - m}, {{0, hex(0xF7D77A)}, {0.5f, hex(0xD9A53A)}, {1, hex(0xB07A1E)}}));
    p.fill(round_rect(m + 11, m + 11, S - 2 * m - 22, S - 2 * m - 22, r - 10), hex(0x8A5A1E));
    p.fill(round_rect(m + 13, m + 13, S - 2 * m - 26, S - 2 * m - 26, r - 12),
           linear({0, m + 13}, hex(0xFFF9EC), {0, S - m - 13}, hex(0xF1E0BE)));
    draw_with_shadow(img, p, 0, 3, 4, hex(0x000000, 0.4f));
    return img;
}

Image board_panel() {
    const int S = 512;
    Image img(S, S);
    // Both fills are mostly transparent and go straight into the image, so the table's colour
    // still shows through the panel.
    img.fill(round_rect(4, 4, S - 8, S - 8, 32), hex(0x000000, 0.26f));
    img.fill(round_rect_ring(5, 5, S - 10, S - 10, 31, 2), hex(0xFFFFFF, 0.14f));
    return img;
}

// Outlines a rounded rectangle as points for dashed, starting at the top edge's right end and
// going clockwise on screen. The straight sides need no points of their own: they are the jumps
// from one corner's arc to the next.
std::vector<V2> rrect_polyline(float x, float y, float w, float h, float r) {
    std::vector<V2> pts;
    auto corner = [&](float cx, float cy, float a0) {
        auto arc = arc_points(cx, cy, r, a0, a0 + kPi / 2, 12);
        pts.insert(pts.end(), arc.begin(), arc.end());
    };
    corner(x + w - r, y + r, -kPi / 2);
    corner(x + w - r, y + h - r, 0);
    corner(x + r, y + h - r, kPi / 2);
    corner(x + r, y + r, kPi);
    // The first point is repeated because dashed walks only between successive points; without it
    // the top side would get no dashes.
    pts.push_back(pts.front());
    return pts;
}

// Walks the polyline by length, alternating between on and off, and strokes each dash as its own
// open line. At least one of the two lengths must be clearly above zero, or the walk cannot
// advance.
Path dashed(const std::vector<V2>& pts, float on, float off, float width) {
    Path out;
    float pos = 0;
    std::vector<V2> cur;
    bool drawing = true;
    // Length still to go in the current dash or gap. It carries over from segment to segment: with
    // on 16 and off 10, a 20 px segment ends 4 px into a gap and the next one starts with 6 px of
    // gap left.
    float left = on;
    for (size_t i = 1; i < pts.size(); ++i) {
        V2 a = pts[i - 1], b = pts[i];
        float l = len(b - a), t = 0;
        // The tolerance absorbs rounding and also skips zero-length segments, so the divisions by
        // l below never see zero.
        while (l - t > 1e-4f) {
            float step = std::min(left, l - t);
            V2 p0 = lerp(a, b, t / l), p1 = lerp(a, b, (t + step) / l);
            if (drawing) {
                // Only a new dash needs its start point. A dash that crosses a vertex just gains
                // more points, which lets it bend round the corners.
                if (cur.empty()) cur.push_back(p0);
                cur.push_back(p1);
            }
            t += step;
            left -= step;
            if (left <= 1e-4f) {
                // The default round caps add half the width at each end, so at width 3 a 16 px
                // dash looks 19 px long and a 10 px gap looks 7.
                if (drawing && cur.size() > 1) out.add(stroke(cur, width));
                cur.clear();
                drawing = !drawing;
                left = drawing ? on : off;
            }
        }
        pos += l;
    }
    // The path may end in the middle of a dash; that last piece is drawn at whatever length it
    // reached.
    if (drawing && cur.size() > 1) out.add(stroke(cur, width));
    return out;
}

Image pile_slot() {
    Image img(kCardW, kCardH);
    img.fill(round_rect(2, 2, kCardW - 4, kCardH - 4, kCardR - 1), hex(0x000000, 0.18f));
    img.fill(round_rect_ring(3, 3, kCardW - 6, kCardH - 6, kCardR - 2, 3), hex(0xFFFFFF, 0.38f));
    return img;
}

Image stock_slot() {
    Image img(kCardW, kCardH);
    img.fill(round_rect(2, 2, kCardW - 4, kCardH - 4, kCardR - 1), hex(0x000000, 0.18f));
    // The line runs 3.5 px in and is 3 px wide, so it covers 2 to 5 px and its outer side lines up
    // with the dark fill's edge.
    img.fill(dashed(rrect_polyline(3.5f, 3.5f, kCardW - 7, kCardH - 7, kCardR - 2), 16, 10, 3),
             hex(0xFFFFFF, 0.45f));
    // A small stack of cards.
    for (int i = 2; i >= 0; --i) {
        // Runs from the back card at the upper right, (110, 118), to the front one at (94, 134).
        // The order matters: each pass erases over an area 2 px wider than its own outline before
        // drawing it, so it affects only cards behind it.
        float ox = 94 + i * 8.0f, oy = 134 - i * 8.0f;
        img.fill(round_rect(ox - 2, oy - 2, 48, 66, 7), hex(0x000000, 0.25f), Blend::Erase);
        img.fill(round_rect_ring(ox, oy, 44, 62, 6, 3), hex(0xFFFFFF, 0.45f));
    }
    return img;
}

Image selection() {
    // The 16 px margin on each side holds the glow, so the picture has to be shown 32 px larger
    // than a card, in card pixels, for the ring to meet the card's edge.
    const int W = kCardW + 32, H = kCardH + 32;
    Image img(W, H);
    Image line(W, H);
    // The ring gets an image of its own because shadow works from an image's alpha; here only the
    // ring may glow. The wide glow is drawn first, then the tight one, then the ring itself.
    line.fill(round_rect_ring(16, 16, kCardW, kCardH, kCardR, 5), hex(0xFFE46B));
    img.draw(line.shadow(7, hex(0xFFC21A)), 0, 0);
    img.draw(line.shadow(3, hex(0xFFD84A)), 0, 0);
    img.draw(line, 0, 0);
    img.fill(round_rect_ring(16, 16, kCardW, kCardH, kCardR, 1.5f), hex(0xFFFFFF, 0.9f));
    return img;
}

// A picked card: a thick amber frame with a dark rim and a warm tint over the face, so the pick
// reads from across the table on any face or table.
Image picked() {
    const int W = kCardW + 32, H = kCardH + 32;
    Image img(W, H);
    // The tint covers exactly the card's area, inset by the same 16 px margin as in selection, so
    // both pictures can be placed the same way.
    img.fill(round_rect(16, 16, kCardW, kCardH, kCardR), hex(0xFFB020, 0.2f));
    Image line(W, H);
    // Each ring's corner radius changes by as much as its rectangle moves from the card's edge
    // (+4, +12 and -5), which keeps all the corners concentric.
    line.fill(round_rect_ring(12, 12, kCardW + 8, kCardH + 8, kCardR + 4, 16), hex(0xFFA31A));
    img.draw(line.shadow(6, hex(0xFF7A00)), 0, 0);
    img.draw(line, 0, 0);
    img.fill(round_rect_ring(4, 4, kCardW + 24, kCardH + 24, kCardR + 12, 2.5f), hex(0x5A2A00, 0.85f));
    img.fill(round_rect_ring(21, 21, kCardW - 10, kCardH - 10, kCardR - 5, 3), hex(0xFFF4C0));
    return img;
}

// The bright point sits up and to the left of the centre. The far rim is then about 1.53 r away
// from it against a gradient radius of 1.7 r, so the rim reaches only about 90% of the way to the
// darkest stop.
Paint gold_radial(float cx, float cy, float r) {
    return radial({cx - r * 0.35f, cy - r * 0.4f}, r * 1.7f,
                  {{0, hex(0xFFF3B0)}, {0.35f, hex(0xF6CD4E)}, {0.75f, hex(0xD89A22)}, {1, hex(0xA56A12)}});
}

Image coin() {
    const int S = 128;
    Image img(S, S);
    Image c(S, S);
    const float cx = 64, cy = 62;
    // The same dark disc 3 px lower gives the coin its thickness; the one at the centre leaves a 2
    // px dark rim round the 56 px face.
    c.fill(circle(cx, cy + 3, 58), hex(0x8A560C));
    c.fill(circle(cx, cy, 58), hex(0x8A560C));
    c.fill(circle(cx, cy, 56), linear({0, cy - 56}, hex(0xFFE27A), {0, cy + 56}, hex(0xC07F14)));
    c.fill(circle(cx, cy, 46), gold_radial(cx, cy, 46));
    c.fill(ring(cx, cy, 46, 48), hex(0xA3680E, 0.8f));
    c.fill(ring(cx, cy, 41, 42.2f), hex(0xFFF0B0, 0.7f));
    Path st = star_shape(5, 27, 12).transformed(Affine::translate(cx, cy + 2));
    // Embossing: a dark copy shifted down and a light copy shifted up go in first, and the star on
    // top hides all but a thin sliver of each.
    c.fill(st.transformed(Affine::translate(0, 2.5f)), hex(0x8A520A, 0.9f));
    c.fill(st.transformed(Affine::translate(0, -1.5f)), hex(0xFFF8D8, 0.9f));
    c.fill(st, linear({0, cy - 26}, hex(0xF9D562), {0, cy + 26}, hex(0xD08A1A)));
    // Atop changes colour but keeps the destination's alpha, so the gloss cannot alter the
    // silhouette that the shadow is made from.
    c.fill(ellipse(cx - 18, cy - 30, 20, 8), hex(0xFFFFFF, 0.30f), Blend::Atop);
    draw_with_shadow(img, c, 0, 2, 2.5f, hex(0x000000, 0.35f));
    return img;
}

// A shop's pile of coins: stacks that grow with the pack (1 to 5), seen a little from above.
Image coin_pile(int pack) {
    const int S = 256;
    Image img(S, S);
    Image c(S, S);
    // One row per pack, listing the coins in each stack from left to right; the row's length is
    // also the number of stacks.
    static const std::vector<std::vector<int>> stacks = {
        {3}, {3, 5}, {4, 7, 3}, {5, 8, 7, 4}, {6, 9, 11, 8, 5}};
    // The clamp keeps the index valid: a pack of 0 uses the first row and a pack of 9 the last.
    const std::vector<int>& st = stacks[static_cast<std::size_t>(std::clamp(pack, 1, 5) - 1)];
    // Coins shrink as stacks are added so that the row fits. For pack 5, r is 32 and step 40,
    // which puts the centres at 48 to 208 and the outer edges at 16 and 240 of 256.
    const float r = pack >= 4 ? 32.0f : pack == 3 ? 40.0f : 46.0f;
    const float step = r * 1.25f;
    const float x0 = S / 2.0f - step * static_cast<float>(st.size() - 1) / 2;
    for (std::size_t k = 0; k < st.size(); ++k) {
        // Back stacks first: the middle ones sit a little higher.
        const float cx = x0 + step * static_cast<float>(k);
        // Odd stacks stand at 204 instead of 214. The step is shorter than a coin's width, so each
        // stack also covers part of the one to its left.
        const float base = 214 - (k % 2 == 1 ? 10.0f : 0.0f);
        // Built from the bottom up, so each coin hides most of the one below and leaves a strip of
        // 0.32 r showing, about 10 px at r = 32.
        for (int i = 0; i < st[k]; ++i) {
            const float cy = base - static_cast<float>(i) * r * 0.32f;
            c.fill(ellipse(cx, cy + 4, r, r * 0.42f), hex(0x8A560C));
            c.fill(ellipse(cx, cy, r, r * 0.42f),
                   linear({0, cy - r * 0.42f}, hex(0xFFE27A), {0, cy + r * 0.42f}, hex(0xC07F14)));
            c.fill(ellipse(cx, cy, r * 0.78f, r * 0.31f), gold_radial(cx, cy, r * 0.78f));
        }
    }
    draw_with_shadow(img, c, 0, 3, 3, hex(0x000000, 0.35f));
    return img;
}

Image star() {
    const int S = 128;
    Image img(S, S);
    Image s(S, S);
    Path st = star_shape(5, 55, 24).transformed(Affine::translate(64, 68));
    // The outline is the star's own shape grown by 4 px and painted beneath it. The mask is made
    // at the image's size so that the two line up.
    s.fill_mask(dilated(st, 4, S, S), solid(hex(0xA8560A)));
    s.fill(st, linear({0, 12}, {0, 120}, {{0, hex(0xFFF1A0)}, {0.45f, hex(0xFFC83A)}, {1, hex(0xE88A12)}}));
    Path inner = star_shape(5, 34, 15).transformed(Affine::translate(64, 66));
    s.fill(inner, hex(0xFFFFFF, 0.22f));

    draw_with_shadow(img, s, 0, 3, 3, hex(0x000000, 0.35f));
    return img;
}

// ---------------------------------------------------------------------------------------------
// Symbols (white, drawn in a 128 x 128 box)

using Sym = std::function<void(Image&, Col)>;

// Builds a triangle that is size long and 1.5 times size wide at its base. With tip (112, 88),
// direction (1, 0) and size 24 the base corners are (88, 70) and (88, 106). The direction may have
// any length except zero.
Path arrow_head(V2 tip, V2 dir, float size) {
    dir = dir * (1.0f / len(dir));
    V2 n{-dir.y, dir.x};
    V2 base = tip - dir * size;
    return positive({tip, base + n * (size * 0.75f), base - n * (size * 0.75f)});
}

void sym_undo(Image& img, Col c) {
    // From the lower right, over the top, to the left end at (38, 68). The head points down from
    // there with its base at y = 66, so it overlaps the end of the line and leaves no gap.
    auto pts = arc_points(68, 68, 30, kPi * 0.25f, -kPi, 0);
    img.fill(stroke(pts, 12, false, true), c);
    img.fill(arrow_head({38, 92}, {0, 1}, 26).transformed(Affine::translate(0, 0)), c);
}

void sym_retry(Image& img, Col c) {
    // Clockwise ring with the arrow at its top-right end.
    const float cx = 64, cy = 66, r = 32;
    const float a_end = -kPi * 0.30f;
    // Stops 0.1 rad, about 3 px, short of a_end so that the round cap stays hidden under the arrow
    // head.
    auto pts = arc_points(cx, cy, r, a_end - 2 * kPi * 0.78f, a_end - 0.1f, 0);
    img.fill(stroke(pts, 12, false, true), c);
    V2 end{cx + r * std::cos(a_end), cy + r * std::sin(a_end)};
    // The tangent in the direction of growing angle, which is clockwise with y pointing down. The
    // tip goes 12 px past the arc's end, so the 28 px head reaches 16 px back over the line.
    V2 dir{-std::sin(a_end), std::cos(a_end)};
    img.fill(arrow_head(end + dir * 12, dir, 28), c);
}

void sym_shuffle(Image& img, Col c) {
    auto curve = [](V2 a, V2 b) {
        std::vector<V2> pts;
        for (int i = 0; i <= 40; ++i) {
            float t = i / 40.0f;
            // Only y is eased, so the curve is level at both ends and runs straight into the
            // horizontal arrow heads. It stops at x = 92, 4 px past their base at 88.
            float s = t * t * (3 - 2 * t);
            pts.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * s});
        }
        return pts;
    };
    img.fill(stroke(curve({20, 42}, {92, 88}), 11, false, true), c);
    img.fill(stroke(curve({20, 88}, {92, 42}), 11, false, true), c);
    img.fill(arrow_head({112, 88}, {1, 0}, 24), c);
    img.fill(arrow_head({112, 42}, {1, 0}, 24), c);
}

void sym_pause(Image& img, Col c) {
    img.fill(round_rect(34, 28, 22, 72, 6), c);
    img.fill(round_rect(72, 28, 22, 72, 6), c);
}

void sym_play(Image& img, Col c) {
    Path tri = positive({{44, 26}, {102, 64}, {44, 102}});
    // Growing the triangle by 5 px rounds its corners. The mask size is fixed at 128, so the
    // symbol must be drawn into an image of that size.
    img.fill_mask(dilated(tri, 5, 128, 128), solid(c));
}

void sym_next(Image& img, Col c) {
    img.fill(stroke(std::vector<V2>{{36, 32}, {66, 64}, {36, 96}}, 13), c);
    img.fill(stroke(std::vector<V2>{{66, 32}, {96, 64}, {66, 96}}, 13), c);
}

void sym_close(Image& img, Col c) {
    img.fill(stroke(std::vector<V2>{{34, 34}, {94, 94}}, 16), c);
    img.fill(stroke(std::vector<V2>{{94, 34}, {34, 94}}, 16), c);
}

void sym_home(Image& img, Col c) {
    Path roof = positive({{64, 18}, {112, 62}, {100, 62}, {64, 30}, {28, 62}, {16, 62}});
    img.fill_mask(dilated(roof, 3, 128, 128), solid(c));
    Path body = positive({{30, 60}, {64, 30}, {98, 60}, {98, 106}, {30, 106}});
    img.fill(body, c);
    // The door is cut out last; erased any earlier, it would be filled again by the body.
    img.fill(round_rect(54, 72, 20, 34, 4), c, Blend::Erase);
}

void sym_settings(Image& img, Col c) {
    std::vector<V2> pts;
    const int teeth = 8;
    // Sixteen points per tooth, with ph as the position within one. The radius is 48 around ph 0,
    // the middle of a tooth, and 36 around 0.5, the middle of a gap.
    for (int i = 0; i < teeth * 16; ++i) {
        float a = 2 * kPi * i / (teeth * 16);
        float ph = std::fmod(i, 16.0f) / 16.0f;
        float r = (ph < 0.18f || ph > 0.82f) ? 48 : (ph > 0.32f && ph < 0.68f) ? 36 : 0;
        // Zero marks a point on a flank, where the radius is interpolated. At i = 4, ph is 0.25, t
        // is 0.5 and the radius comes out at 42.
        if (r == 0) {
            float t = ph < 0.5f ? (ph - 0.18f) / 0.14f : (0.82f - ph) / 0.14f;
            r = 48 - 12 * clamp01(t);
        }
        pts.push_back({64 + r * std::cos(a), 64 + r * std::sin(a)});
    }
    Path g = positive(pts);
    // The reversed circle winds against the outline, so the two cancel under the nonzero rule and
    // leave a hole.
    g.add(circle(64, 64, 17).reversed());
    img.fill(g, c);
}

void speaker(Image& img, Col c) {
    img.fill(positive({{18, 50}, {40, 50}, {66, 26}, {66, 102}, {40, 78}, {18, 78}}), c);
}

void sym_sound_on(Image& img, Col c) {
    speaker(img, c);
    // Both waves are centred on the speaker's front edge at x = 66, which makes them look as if
    // they spread from it.
    img.fill(stroke(arc_points(66, 64, 20, -0.8f, 0.8f), 8), c);
    img.fill(stroke(arc_points(66, 64, 38, -0.85f, 0.85f), 8), c);
}

void sym_sound_off(Image& img, Col c) {
    speaker(img, c);
    img.fill(stroke(std::vector<V2>{{80, 48}, {110, 80}}, 10), c);
    img.fill(stroke(std::vector<V2>{{110, 48}, {80, 80}}, 10), c);
}

void notes(Image& img, Col c) {
    for (float x : {40.0f, 90.0f}) {
        float y = x < 50 ? 96 : 86;
        // The right-hand transform applies first: the ellipse is tilted about the origin and then
        // moved to its note.
        img.fill(ellipse(0, 0, 15, 11).transformed(Affine::translate(x - 10, y) * Affine::rotate(-0.4f)), c);
        img.fill(rect(x + 1, y - 64, 7, 64), c);
    }
    // Spans x 41 to 98, from the left stem's outer side to the right stem's, and covers the tops
    // of both.
    img.fill(positive({{41, 32}, {98, 20}, {98, 36}, {41, 48}}), c);
}

void sym_music_on(Image& img, Col c) { notes(img, c); }

void sym_music_off(Image& img, Col c) {
    notes(img, c);
    // A 22 px band is cleared before the 10 px slash is drawn in it, leaving 6 px of clear space
    // on either side so the slash stands out from notes of the same colour.
    img.fill(stroke(std::vector<V2>{{20, 20}, {108, 108}}, 22), c, Blend::Erase);
    img.fill(stroke(std::vector<V2>{{22, 22}, {106, 106}}, 10), c);
}

void sym_lock(Image& img, Col c) {
    // The flat ends at y = 52 continue into the two legs, whose x ranges match the 12 px line: 42
    // ± 6 and 86 ± 6.
    img.fill(stroke(arc_points(64, 52, 22, kPi, 2 * kPi), 12, false, false), c);
    img.fill(rect(36, 50, 12, 14), c);
    img.fill(rect(80, 50, 12, 14), c);
    img.fill(round_rect(26, 56, 76, 58, 10), c);
    Path hole = circle(64, 80, 9);
    hole.add(positive({{58, 82}, {70, 82}, {72, 100}, {56, 100}}));
    img.fill(hole, c, Blend::Erase);
}

void sym_wild(Image& img, Col c) {
    img.fill(star_shape(5, 44, 19).transformed(Affine::translate(60, 68)), c);
    img.fill(star_shape(4, 14, 4).transformed(Affine::translate(104, 26)), c);
    img.fill(star_shape(4, 9, 3).transformed(Affine::translate(22, 24)), c);
}

void sym_shop(Image& img, Col c) {
    img.fill(stroke(arc_points(64, 46, 18, kPi, 2 * kPi), 8, false, true), c);
    img.fill(positive({{26, 46}, {102, 46}, {108, 110}, {20, 110}}), c);
    img.fill(circle(48, 58, 5), c, Blend::Erase);
    img.fill(circle(80, 58, 5), c, Blend::Erase);
}

void sym_gift(Image& img, Col c) {
    img.fill(round_rect(22, 50, 84, 20, 4), c);
    img.fill(round_rect(28, 74, 72, 40, 4), c);
    // Clearing 12 px and refilling 8 leaves a 2 px slit on each side of the ribbon.
    img.fill(rect(58, 48, 12, 68), c, Blend::Erase);
    img.fill(rect(60, 48, 8, 68), c);
    // The lid ends at y = 70 and the box starts at 74, so this line only reopens that gap where
    // the ribbon has just bridged it.
    img.fill(stroke(std::vector<V2>{{22, 72}, {106, 72}}, 4), c, Blend::Erase);
    img.fill(ring(50, 38, 6, 13), c);
    img.fill(ring(78, 38, 6, 13), c);
}

void sym_video(Image& img, Col c) {
    img.fill(round_rect(16, 36, 70, 56, 10), c);
    img.fill(positive({{90, 56}, {114, 40}, {114, 88}, {90, 72}}), c);
    img.fill(positive({{42, 50}, {62, 64}, {42, 78}}), c, Blend::Erase);
}

void sym_ticket(Image& img, Col c) {
    Path t = round_rect(14, 36, 100, 56, 8);
    img.fill(t, c);
    // Each circle is centred on the ticket's edge, so half of it falls outside and the other half
    // bites a round notch.
    img.fill(circle(14, 64, 11), c, Blend::Erase);
    img.fill(circle(114, 64, 11), c, Blend::Erase);
    for (int i = 0; i < 5; ++i) img.fill(rect(82, 42 + i * 10.5f, 4, 6), c, Blend::Erase);
    img.fill(star_shape(5, 14, 6).transformed(Affine::translate(50, 65)), c, Blend::Erase);
}

void sym_clock(Image& img, Col c) {
    img.fill(ring(64, 64, 38, 48), c);
    img.fill(stroke(std::vector<V2>{{64, 64}, {64, 36}}, 8), c);
    img.fill(stroke(std::vector<V2>{{64, 64}, {84, 74}}, 8), c);
}

void sym_skin(Image& img, Col c) {
    // Defined around the origin so that the rotation turns the card about its own centre before it
    // is moved into place.
    Path back =
        round_rect(-22, -31, 44, 62, 7).transformed(Affine::translate(48, 66) * Affine::rotate(-0.3f));
    img.fill(stroke(back, 7), c);
    Path front =
        round_rect(-22, -31, 44, 62, 7).transformed(Affine::translate(78, 64) * Affine::rotate(0.2f));
    img.fill(front, c, Blend::Erase);
    img.fill(front, c);
    // Shares the front card's move and rotation, so the heart stays centred and upright on it;
    // change both together.
    img.fill(
        suit_shape(Hearts).transformed(Affine::translate(78, 64) * Affine::rotate(0.2f) * Affine::scale(13)),
        c, Blend::Erase);
}

void sym_target(Image& img, Col c) {
    img.fill(ring(64, 64, 28, 36), c);
    img.fill(circle(64, 64, 9), c);
    // The arms run from 22 to 50 px out, crossing the ring at 28 to 36 and leaving the dot of
    // radius 9 standing free.
    for (V2 d : {V2{0, -1}, V2{0, 1}, V2{-1, 0}, V2{1, 0}})
        img.fill(stroke(std::vector<V2>{V2{64, 64} + d * 22, V2{64, 64} + d * 50}, 8, false, false), c);
}

void sym_burst(Image& img, Col c) {
    std::vector<V2> pts;
    for (int i = 0; i < 24; ++i) {
        float a = 2 * kPi * i / 24 - kPi / 2;
        // Odd points are the valleys at 22 and even points the spikes, alternately 50 and 40 long.
        // The angle offset puts the first long spike at the top.
        float r = (i % 2) ? 22 : ((i / 2) % 2 ? 40 : 50);
        pts.push_back({64 + r * std::cos(a), 66 + r * std::sin(a)});
    }
    img.fill(positive(pts), c);
}

void sym_key(Image& img, Col c) {
    img.fill(ring(40, 64, 10, 24), c);
    img.fill(rect(60, 58, 50, 12), c);
    img.fill(rect(90, 68, 9, 16), c);
    img.fill(rect(102, 68, 8, 12), c);
}

Image icon(const Sym& s) {
    const int S = 128;
    Image sym(S, S);
    s(sym, hex(0xFFFFFF));
    // Symbols are drawn on a 128 box with margins; scale into the icon with room for the shadow.
    Image img(S, S);
    Image scaled(S, S);
    // Read from right to left: move the box's centre to the origin, shrink, then place it at (64,
    // 62). The box ends up about 110 px wide, with some 9 px free at the sides and 11 below.
    scaled.draw(sym, Affine::translate(64, 62) * Affine::scale(0.86f) * Affine::translate(-64, -64));
    img.draw(scaled.shadow(3, hex(0x000000, 0.5f)), Affine::translate(0, 3));
    img.draw(scaled, 0, 0);
    return img;
}

// Takes the same symbol functions as icon but sets them smaller, at 0.6, on a disc shaded from c0
// near the upper left to c1 at the edge.
Image badge(const Sym& s, Col c0, Col c1, bool shadowed = true) {
    const int S = 128;
    Image b(S, S);
    b.fill(circle(64, 64, 56), hex(0xFFFFFF));
    b.fill(circle(64, 64, 51), radial({52, 44}, 90, c0, c1));
    b.fill(ellipse(64, 38, 36, 18), linear({0, 20}, hex(0xFFFFFF, 0.35f), {0, 56}, hex(0xFFFFFF, 0.02f)));
    Image sym(S, S);
    s(sym, hex(0xFFFFFF));
    Image scaled(S, S);
    scaled.draw(sym, Affine::translate(64, 64) * Affine::scale(0.6f) * Affine::translate(-64, -64));
    // This soft shadow falls on the disc itself, and so belongs in b before the symbol; the shadow
    // of the whole badge is added further down.
    b.draw(scaled.shadow(2, hex(0x000000, 0.35f)), Affine::translate(0, 2));
    b.draw(scaled, 0, 0);
    if (!shadowed) return b;
    Image img(S, S);
    draw_with_shadow(img, b.resized(S, S), 0, 2, 2.5f, hex(0x000000, 0.35f));
    return img;
}

Image stage_icon(bool locked) {
    const int S = 160;
    Image img(S, S);
    Image m(S, S);
    const float c = 80, r = 66;
    // Only the lip and the inner disc depend on locked; the gold ring is the same in both states.
    m.fill(circle(c, c + 4, r), locked ? hex(0x4A4F57) : hex(0x0E5A34));
    m.fill(circle(c, c, r),
           linear({0, c - r}, {0, c + r}, {{0, hex(0xF7DB7E)}, {0.5f, hex(0xDCA83A)}, {1, hex(0xA8761C)}}));
    Col in0 = locked ? hex(0xA8AEB8) : hex(0x5BD47E), in1 = locked ? hex(0x5E646E) : hex(0x16803E);
    m.fill(circle(c, c, r - 8), radial({c - 16, c - 22}, r * 1.6f, in0, in1));
    m.fill(ellipse(c, c - 32, 40, 18),
           linear({0, c - 50}, hex(0xFFFFFF, 0.4f), {0, c - 14}, hex(0xFFFFFF, 0.02f)));
    if (locked) {
        // sym_lock is laid out for a 128 px box, so it is drawn in one of that size and then
        // mapped so that its centre (64, 64) lands on this icon's centre (80, 80).
        Image sym(128, 128);
        sym_lock(sym, hex(0xFFFFFF));
        Image sc(S, S);
        sc.draw(sym, Affine::translate(c, c) * Affine::scale(0.62f) * Affine::translate(-64, -64));
        m.draw(sc.shadow(2, hex(0x000000, 0.4f)), Affine::translate(0, 2));
        m.draw(sc, 0, 0);
    }
    draw_with_shadow(img, m, 0, 3, 3, hex(0x000000, 0.35f));
    return img;
}

// Small white silhouette for notifications: a card with a spade cut out.
Image notification_icon() {
    const int S = 96;
    Image img(S, S);
    Path card = round_rect(-20, -28, 40, 56, 6);
    img.fill(card.transformed(Affine::translate(34, 50) * Affine::rotate(-0.25f)), hex(0xFFFFFF, 0.75f));
    Path front = card.transformed(Affine::translate(58, 48) * Affine::rotate(0.15f));
    img.fill(front, hex(0xFFFFFF), Blend::Erase);
    img.fill(front, hex(0xFFFFFF));
    // Cutting the spade after both cards are in the image makes it a real hole, with nothing of
    // the rear card showing through it.
    img.fill(
        suit_shape(Spades).transformed(Affine::translate(58, 48) * Affine::rotate(0.15f) * Affine::scale(12)),
        hex(0xFFFFFF), Blend::Erase);
    return img;
}

// Cards fanned about a pivot below them.
void draw_fan(Image& img, const std::vector<Image>& cards, float px, float py, float card_w, float spread,
              float pivot_drop) {
    float s = card_w / kCardW;
    int n = int(cards.size());
    for (int i = 0; i < n; ++i) {
        // Angles are spread evenly about zero: three cards at 0.32 get -0.32, 0 and 0.32, and a
        // single card stays upright.
        float a = spread * (i - (n - 1) / 2.0f);
        // From right to left: centre the card on the origin, scale it, lift it by pivot_drop,
        // rotate, and move the pivot to its place below (px, py). An unrotated card therefore has
        // its centre exactly at (px, py).
        Affine m = Affine::translate(px, py + pivot_drop) * Affine::rotate(a) *
                   Affine::translate(0, -pivot_drop) * Affine::scale(s) *
                   Affine::translate(-kCardW / 2.0f, -kCardH / 2.0f);
        Image layer(img.w, img.h);
        // The face is first reduced with resized, which averages areas, so its fine detail is
        // already at about the final size when the rotated draw samples it.
        Image small = cards[i].resized(int(kCardW * s + 0.5f), int(kCardH * s + 0.5f));
        float k = float(kCardW) / small.w;
        // The extra scale brings the reduced picture back to full card units, since m expects
        // those; it also cancels the rounding of its width and height.
        layer.draw(small, m * Affine::scale(k, float(kCardH) / small.h));
        (void)k;
        // Every card casts its own shadow onto those already drawn, so the last one in the list
        // lies on top.
        draw_with_shadow(img, layer, 2, 5, 5, hex(0x000000, 0.45f));
    }
}

Image app_icon() {
    const int S = 256;
    Image img(S, S);
    img.fill(round_rect(8, 8, 240, 240, 52), linear({0, 8}, hex(0x1E8A5A), {0, 248}, hex(0x0B4A33)));
    img.fill(round_rect_ring(9, 9, 238, 238, 51, 2), hex(0xFFFFFF, 0.25f));
    draw_fan(img, {draw_face(Spades, 0), draw_face(Hearts, 12), draw_face(Diamonds, 0)}, 128, 132, 96, 0.32f,
             120);
    return img;
}

Image logo() {
    const int W = 1024, H = 384;
    Image img(W, H);
    draw_fan(img, {draw_face(Hearts, 0), draw_back(0), draw_face(Spades, 12)}, 200, 196, 150, 0.30f, 190);
    TextMask t = text_by_height(Font::SansBold, "Pellavo", 150);
    float cx = 650, cy = 190;
    // Squeezes the word only when it is wider than 620 px: 775 px of ink gives 0.8, while anything
    // narrower keeps its proportions. Centred at 650, it stays within x 340 to 960.
    float sx = std::min(1.0f, 620 / t.ink_w());
    // The stops at 0.45 and 0.55 lie only 16 px apart, which gives the gold a quick change of tone
    // across the middle of the letters.
    Paint gold =
        linear({0, cy - 80}, {0, cy + 80},
               {{0, hex(0xFFF4B8)}, {0.45f, hex(0xFFCE45)}, {0.55f, hex(0xF0A926)}, {1, hex(0xC87412)}});
    Image word = text_layer(W, H, t, cx, cy, gold, sx);
    Image outline = grown(word, 7, hex(0x4A2508));
    Image outer = grown(word, 10, hex(0xFFFFFF, 0.9f));
    Image layer(W, H);
    // Largest first: the word covers the middle of the 7 px outline, which in turn covers all but
    // the outer 3 px of the white one.
    layer.draw(outer, 0, 0);
    layer.draw(outline, 0, 0);
    layer.draw(word, 0, 0);
    // A shine across the top of the letters.
    Image shine = word.alpha_tinted([=](float, float y) {
        // Colours are premultiplied, so scaling all four channels fades the white evenly. It holds
        // at 0.35 down to y = 115 and is gone by y = 170.
        return Col{1, 1, 1, 1} * (0.35f * (1 - smoothstep(cy - 75, cy - 20, y)));
    });
    layer.draw(shine, 0, 0);
    draw_with_shadow(img, layer, 0, 8, 8, hex(0x000000, 0.5f));
    return img;
}

struct IconDef {
    // Becomes the middle part of the output file's name, so renaming an entry changes the path of
    // its picture.
    const char* name;
    Sym sym;
};

}  // namespace

// Only queues work: each entry pairs an output path with a function that draws the picture when
// called. Those functions can outlive this call, so they capture what they need by value.
void add_ui_jobs(std::vector<Job>& jobs) {
    const Col tables[3][2] = {
        {hex(0x2F8A56), hex(0x0B3520)}, {hex(0x2D67A8), hex(0x0B2146)}, {hex(0x8E3050), hex(0x330A1A)}};
    // The seeds 1000, 1017 and 1034 are far enough apart that none of the offsets added in table
    // and fbm coincide, so the three tables share no noise layer.
    for (int i = 0; i < 3; ++i)
        jobs.push_back({"Textures/UI/table_" + std::to_string(i) + ".png",
                        [c0 = tables[i][0], c1 = tables[i][1], i] { return table(c0, c1, 1000 + i * 17); }});
    for (std::string n : {"green", "blue", "orange", "grey"}) {
        jobs.push_back({"Textures/UI/button_" + n + ".png", [n] { return button(n); }});
        jobs.push_back({"Textures/UI/button_round_" + n + ".png", [n] { return round_button(n); }});
    }
    jobs.push_back({"Textures/UI/panel.png", [] { return panel(); }});
    jobs.push_back({"Textures/UI/board_panel.png", [] { return board_panel(); }});
    jobs.push_back({"Textures/UI/selection.png", [] { return selection(); }});
    jobs.push_back({"Textures/UI/picked.png", [] { return picked(); }});
    jobs.push_back({"Textures/UI/stock.png", [] { return stock_slot(); }});
    jobs.push_back({"Textures/UI/pile_slot.png", [] { return pile_slot(); }});
    jobs.push_back({"Textures/UI/coin.png", [] { return coin(); }});
    // The range matches the rows of the stacks table in coin_pile; a sixth pack would need a row
    // and a wider clamp there.
    for (int n = 1; n <= 5; ++n)
        jobs.push_back({"Textures/UI/coin_pack_" + std::to_string(n) + ".png", [n] { return coin_pile(n); }});
    jobs.push_back({"Textures/UI/star.png", [] { return star(); }});
    jobs.push_back({"Textures/UI/logo.png", [] { return logo(); }});
    jobs.push_back({"Textures/UI/stage_icon.png", [] { return stage_icon(false); }});
    jobs.push_back({"Textures/UI/stage_icon_locked.png", [] { return stage_icon(true); }});

    static const std::vector<IconDef> icons = {
        {"undo", sym_undo},           {"shuffle", sym_shuffle},   {"pause", sym_pause},
        {"wild", sym_wild},           {"settings", sym_settings}, {"sound_on", sym_sound_on},
        {"sound_off", sym_sound_off}, {"music_on", sym_music_on}, {"music_off", sym_music_off},
        {"lock", sym_lock},           {"close", sym_close},       {"home", sym_home},
        {"play", sym_play},           {"retry", sym_retry},       {"next", sym_next},
        {"shop", sym_shop},           {"gift", sym_gift},         {"video", sym_video},
        {"ticket", sym_ticket},       {"clock", sym_clock},       {"skin", sym_skin},
    };
    // Copies the symbol function into the job, so the job does not depend on the loop's reference.
    for (const IconDef& d : icons)
        jobs.push_back({std::string("Textures/UI/icon_") + d.name + ".png", [s = d.sym] { return icon(s); }});

    // Blue marks a sound or music badge that is on, grey one that is off.
    const Col on0 = hex(0x5CB8F7), on1 = hex(0x1B5FB5), off0 = hex(0xB8BEC8), off1 = hex(0x5E6570);
    jobs.push_back({"Textures/Icon/sound_icon.png", [=] { return badge(sym_sound_on, on0, on1); }});
    jobs.push_back({"Textures/Icon/mute_icon.png", [=] { return badge(sym_sound_off, off0, off1); }});
    jobs.push_back({"Textures/Icon/music_icon.png", [=] { return badge(sym_music_on, on0, on1); }});
    jobs.push_back({"Textures/Icon/music_off_icon.png", [=] { return badge(sym_music_off, off0, off1); }});
    jobs.push_back({"Textures/Icon/icon_0.png", [] { return notification_icon(); }});
    jobs.push_back({"Textures/Icon/app_icon.png", [] { return app_icon(); }});
    // The desktop menu's icon sizes, from the same drawing.
    jobs.push_back({"Textures/Icon/app_icon_48.png", [] { return app_icon().resized(48, 48); }});
    // Draws the full icon again and then reduces it, so each size is a job of its own and does not
    // depend on another having run first.
    jobs.push_back({"Textures/Icon/app_icon_128.png", [] { return app_icon().resized(128, 128); }});

    jobs.push_back(
        {"Textures/UI/bonus_0.png", [] { return badge(sym_target, hex(0xFF6B6B), hex(0xB3161E)); }});
    jobs.push_back(
        {"Textures/UI/bonus_1.png", [] { return badge(sym_burst, hex(0xFFB347), hex(0xD0560C)); }});
    jobs.push_back({"Textures/UI/bonus_2.png", [] { return badge(sym_key, hex(0xFFE07A), hex(0xC08A12)); }});
    jobs.push_back(
        {"Textures/UI/bonus_3.png", [] { return badge(sym_shuffle, hex(0x6FC3FF), hex(0x1F5FB8)); }});
    // The reward offer's gift.
    jobs.push_back(
        {"Textures/UI/gift_box.png", [] { return badge(sym_gift, hex(0xFF8FB1), hex(0xC2185B)); }});
}

}  // namespace art
