// Obstacle images drawn over board cards: web, bomb, up and down.
#include <cstdint>

#include "common.hpp"

namespace art {
namespace {

// Small deterministic random source so every build draws the same web.
struct Rng {
    // Whole state of the sequence. Each draw depends on the seed and on how many draws came before
    // it.
    uint32_t s;
    float next() {
        // Linear congruential step; the uint32_t product wraps modulo 2^32 by design.
        s = s * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat with short periods in such generators, and scales the
        // other 24 to 0..1 with both ends possible.
        return ((s >> 8) & 0xFFFFFF) / float(0xFFFFFF);
    }
};

// Draws 14 angles first and then 14 radii for each ring, all from one generator, so an extra or
// moved rng.next() changes everything drawn after it.
Image web() {
    Image img(kCardW, kCardH);
    const float cx = 120, cy = 168;
    Rng rng{12345};
    const int spokes = 14;
    std::vector<float> ang(spokes);
    // The jitter is at most 0.15 of a slot either way, about 4 of the 25.7 degrees between spokes,
    // so the angles stay in rising order and neighbours cannot cross.
    for (int i = 0; i < spokes; ++i) ang[i] = 2 * kPi * (i + 0.3f * (rng.next() - 0.5f)) / spokes;
    Path threads;
    for (int i = 0; i < spokes; ++i) {
        // Spokes start at radius 30, just under the hub's rim at 32, so no gap shows where they
        // meet it.
        std::vector<V2> sp = {{cx + 30 * std::cos(ang[i]), cy + 30 * std::sin(ang[i])},
                              {cx + 260 * std::cos(ang[i]), cy + 260 * std::sin(ang[i])}};
        threads.add(stroke(sp, 1.7f));
    }
    // Rings sag towards the hub between spokes.
    for (int k = 0; k < 9; ++k) {
        // Works out as 40 + 19k + 0.3k², so the gaps widen outwards: 19.3 between the first two
        // rings, 23.5 between the last two.
        float base = 40 + k * 19.0f + 1.5f * k * k * 0.2f;
        std::vector<float> rr(spokes);
        // One radius per spoke, within 3% of the base. Both segments that meet at a spoke read the
        // same value, so the ring stays joined.
        for (int i = 0; i < spokes; ++i) rr[i] = base * (1 + 0.06f * (rng.next() - 0.5f));
        for (int i = 0; i < spokes; ++i) {
            int j = (i + 1) % spokes;
            // The last segment wraps to spoke 0, whose angle is near 0. Without the full turn
            // added, the average of about 5.8 and 0 would put the control point on the far side of
            // the web.
            float aj = ang[j] + (j == 0 ? 2 * kPi : 0);
            V2 a{cx + rr[i] * std::cos(ang[i]), cy + rr[i] * std::sin(ang[i])};
            V2 b{cx + rr[j] * std::cos(aj), cy + rr[j] * std::sin(aj)};
            // The control point sits halfway between the spokes at 86% of the mean radius. The
            // curve gives it half the weight at its middle, so the thread there runs at about 92%
            // of the ring radius.
            float am = (ang[i] + aj) / 2, rm = (rr[i] + rr[j]) / 2 * 0.86f;
            V2 c{cx + rm * std::cos(am), cy + rm * std::sin(am)};
            std::vector<V2> seg;
            // Samples the quadratic curve from a to b at 13 points, both ends included.
            for (int t = 0; t <= 12; ++t) {
                float u = t / 12.0f;
                seg.push_back(a * ((1 - u) * (1 - u)) + c * (2 * u * (1 - u)) + b * (u * u));
            }
            threads.add(stroke(seg, 1.3f));
        }
    }
    // A light veil says the card is held; the threads carry a dark halo so they read on white.
    img.fill(card_outline(), hex(0xD9DEE6, 0.22f));
    // The threads get an image of their own so that the halo is made from their alpha and not from
    // the veil's. As one path they are filled once, so crossings are no more opaque than single
    // threads.
    Image th(kCardW, kCardH);
    th.fill(threads, hex(0xFFFFFF, 0.92f));
    img.draw(th.shadow(1.3f, hex(0x1A2230, 0.9f)), 0, 0);
    img.draw(th, 0, 0);
    // Hub where the hit points are printed.
    Image hub(kCardW, kCardH);
    // The gradient centre is 8 above the disc centre, so the bottom edge is 40 away from it, past
    // the radius of 36, and takes the plain end colour.
    hub.fill(circle(cx, cy, 32), radial({cx, cy - 8}, 36, hex(0x3A4150, 0.85f), hex(0x161A22, 0.9f)));
    hub.fill(ring(cx, cy, 29.5f, 32), hex(0xFFFFFF, 0.9f));
    draw_with_shadow(img, hub, 0, 2, 3, hex(0x000000, 0.35f));
    clip_to_card(img);
    return img;
}

// Bomb pieces. The body image is 160 x 160 with the body centred at (80, 80); the fuse image is
// 96 x 96 and starts (bottom-left) where the body's cap is.
constexpr float kBodyR = 62;

// Painted back to front: cap, sphere, highlight, number plate. The sphere covers the inner part of
// the cap, which reaches from 47 to 69 out from the centre, and leaves about 7 pixels showing.
Image bomb_body() {
    Image img(160, 160);
    // Adding kBodyX and kBodyY puts this centre at (120, 186) on the card, where the red glow of
    // bomb_overlay is centred too.
    const float cx = 80, cy = 82;
    Image b(160, 160);
    // Cap, turned towards the upper right.
    float ca = -0.95f;
    V2 cp{cx + (kBodyR - 4) * std::cos(ca), cy + (kBodyR - 4) * std::sin(ca)};
    // The cap is built around the origin, turned so that its own upward side points away from the
    // sphere, then moved to cp. The extra quarter turn is needed because up is -y while ca is
    // measured from +x.
    Path cap = round_rect(-15, -11, 30, 22, 4)
                   .transformed(Affine::translate(cp.x, cp.y) * Affine::rotate(ca + kPi / 2));
    // A copy grown by 1.5 pixels and painted first leaves a dark outline around the cap; the
    // sphere gets its outline the same way.
    b.fill_mask(dilated(cap, 1.5f, 160, 160), solid(hex(0x0B0C10)));
    b.fill(cap, linear({cp.x - 15, 0}, {cp.x + 15, 0},
                       {{0, hex(0x6F7682)}, {0.45f, hex(0xC9CFD8)}, {1, hex(0x4A505A)}}));
    Path body = circle(cx, cy, kBodyR);
    b.fill_mask(dilated(body, 1.5f, 160, 160), solid(hex(0x07080A)));
    b.fill(body, radial({cx - 22, cy - 26}, kBodyR * 1.9f,
                        {{0, hex(0x6A7080)}, {0.35f, hex(0x2B2F38)}, {1, hex(0x0A0B0E)}}));
    // Moves the ellipse to the origin, tilts it and moves it back, so it turns about its own
    // centre and not about the image corner.
    b.fill(ellipse(cx - 24, cy - 30, 18, 11)
               .transformed(Affine::translate(cx - 24, cy - 30) * Affine::rotate(-0.6f) *
                            Affine::translate(-(cx - 24), -(cy - 30))),
           radial({cx - 24, cy - 30}, 18, hex(0xFFFFFF, 0.55f), hex(0xFFFFFF, 0)));
    // Clear disc for the countdown number.
    b.fill(circle(cx, cy + 4, 35), radial({cx, cy - 6}, 44, hex(0xFFFBF0), hex(0xE9DFC8)));
    // The gradient runs from y = 48 to y = 124, nearly the full height of the rim, which spans
    // 47.5 to 124.5.
    b.fill(ring(cx, cy + 4, 35, 38.5f), linear({0, cy - 34}, hex(0xF05454), {0, cy + 42}, hex(0xA3161C)));
    draw_with_shadow(img, b, 0, 3, 3, hex(0x000000, 0.4f));
    return img;
}

// t runs from 0 at (14, 86) to 1 at (70, 28). The line, its bands and the spark all take their
// positions from here, so they stay together if the curve is changed.
V2 fuse_point(float t) {
    // Cubic from the cap (bottom-left of the fuse image) to the spark.
    V2 p0{14, 86}, p1{20, 56}, p2{58, 70}, p3{70, 28};
    float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

Image bomb_fuse() {
    Image img(96, 96);
    std::vector<V2> line;
    for (int i = 0; i <= 40; ++i) line.push_back(fuse_point(i / 40.0f));
    Image f(96, 96);
    // The wide dark stroke under the narrower light one leaves an edge of 1.25 pixels on each
    // side.
    f.fill(stroke(line, 7), hex(0x3A2714));
    f.fill(stroke(line, 4.5f), hex(0xB08A5A));
    // Ten short bands from i = 2 to 38. The last one ends at 39.2 of 40, so none runs past the end
    // of the curve.
    for (int i = 2; i < 40; i += 4) {
        V2 a = fuse_point(i / 40.0f), b = fuse_point((i + 1.2f) / 40.0f);
        f.fill(stroke(std::vector<V2>{a, b}, 2.2f), hex(0x6E4E2A));
    }
    img.draw(f, 0, 0);
    V2 s = fuse_point(1);
    Image sp(96, 96);
    // The glow reaches 22 pixels around (70, 28), which just fits the 96 pixel image. Colours are
    // premultiplied, so fading to Col{} loses strength without turning dark.
    sp.fill(circle(s.x, s.y, 22),
            radial(s, 22, {{0, hex(0xFFF5C0, 0.95f)}, {0.4f, hex(0xFFB020, 0.6f)}, {1, Col{}}}));
    sp.fill(star_shape(8, 17, 5, 0.2f).transformed(Affine::translate(s.x, s.y)), hex(0xFFD23A));
    sp.fill(star_shape(8, 10, 3.5f, 0.6f).transformed(Affine::translate(s.x, s.y)), hex(0xFFFFFF));
    img.draw(sp, 0, 0);
    return img;
}

// Where the pieces sit on the card overlay.
constexpr int kBodyX = 40, kBodyY = 104;  // body centre at (120, 186)
// Puts the start of the fuse at (153, 122) on the card, just above the cap, whose centre lands
// near (154, 139). Moving the body means moving this as well.
constexpr int kFuseX = 139, kFuseY = 36;

// Renders both pieces afresh at their card positions. The fuse goes first so that the body lies
// over its lower end.
Image bomb_overlay() {
    Image img(kCardW, kCardH);
    img.fill(card_outline(), radial({120, 186}, 200, hex(0x000000, 0.0f), hex(0x7A0A0A, 0.25f)));
    img.draw(bomb_fuse(), kFuseX, kFuseY);
    img.draw(bomb_body(), kBodyX, kBodyY);
    clip_to_card(img);
    return img;
}

Image arrow_badge(bool up) {
    Image img(kCardW, kCardH);
    Col c0 = up ? hex(0x4CD884) : hex(0xF26B5E), c1 = up ? hex(0x16863F) : hex(0xA9141B);
    Col edge = up ? hex(0x2BC46A) : hex(0xE53935);
    Image glow(kCardW, kCardH);
    // The line is centred 3 pixels inside the card edge and 3 wide, so it covers 1.5 to 4.5 pixels
    // from the edge. Its blurred copy is drawn first, to glow beneath it.
    glow.fill(round_rect_ring(3, 3, kCardW - 6, kCardH - 6, kCardR - 3, 3), edge);
    img.draw(glow.shadow(3, edge), 0, 0);
    img.draw(glow, 0, 0, 0.85f);
    const float bx = 208, by = 33, r = 25;
    Image b(kCardW, kCardH);
    b.fill(circle(bx, by, r + 2.5f), hex(0xFFFFFF));
    b.fill(circle(bx, by, r), radial({bx - 8, by - 12}, r * 1.6f, c0, c1));
    // One arrow shape serves both badges, half a turn making the down arrow. The one pixel shift
    // goes against the pointing direction.
    Path arrow = arrow_up().transformed(Affine::place(bx, by + (up ? 1 : -1), 15, up ? 0 : kPi));
    b.fill(arrow, hex(0xFFFFFF));
    // Atop tints what is already painted and leaves its alpha alone, so the highlight cannot
    // change the badge outline or its shadow.
    b.fill(ellipse(bx - 4, by - 12, 15, 7), hex(0xFFFFFF, 0.25f), Blend::Atop);
    draw_with_shadow(img, b, 0, 2, 2.5f, hex(0x000000, 0.35f));
    clip_to_card(img);
    return img;
}

}  // namespace

// Pushing a job draws nothing; the image is made when its lambda is called. The lambdas capture
// nothing and bomb.png redraws its pieces instead of loading them, so the jobs can run in any
// order.
void add_obstacle_jobs(std::vector<Job>& jobs) {
    jobs.push_back({"Textures/Obstacles/web.png", [] { return web(); }});
    jobs.push_back({"Textures/Obstacles/bomb.png", [] { return bomb_overlay(); }});
    jobs.push_back({"Textures/Obstacles/bomb_body.png", [] { return bomb_body(); }});
    jobs.push_back({"Textures/Obstacles/bomb_fuse.png", [] { return bomb_fuse(); }});
    jobs.push_back({"Textures/Obstacles/up.png", [] { return arrow_badge(true); }});
    jobs.push_back({"Textures/Obstacles/down.png", [] { return arrow_badge(false); }});
}

}  // namespace art
