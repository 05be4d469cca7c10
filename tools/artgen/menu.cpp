// The menu's own pieces: level buttons (open and locked), the paging arrows, the badge behind the
// bonus count and the play ticket.
#include "common.hpp"

namespace art {

namespace {

// Paints the padlock centred on (cx, cy), with s scaling the 128 box.
void lock_symbol(Image& img, float cx, float cy, float s, Col c) {
    // Drawn on a 128 box around (64, 64), then placed.
    Image sym(128, 128);
    // The half circle ends at x = 64 - 22 = 42 and 64 + 22 = 86. The two 12-wide bars below are
    // centred on those same x values and run down into the body, which starts at y = 56.
    sym.fill(stroke(arc_points(64, 52, 22, kPi, 2 * kPi), 12, false, false), c);
    sym.fill(rect(36, 50, 12, 14), c);
    sym.fill(rect(80, 50, 12, 14), c);
    sym.fill(round_rect(26, 56, 76, 58, 10), c);
    // Disc and flared slot form one keyhole path, erased from the symbol so that the tile shows
    // through it.
    Path hole = circle(64, 80, 9);
    hole.add(positive({{58, 82}, {70, 82}, {72, 100}, {56, 100}}));
    sym.fill(hole, c, Blend::Erase);
    Image placed(img.w, img.h);
    // Read right to left: the box centre moves to the origin, is scaled, then moves to (cx, cy).
    // At s = 0.62 and cx = 80, the body's left edge 26 lands at 80 - 0.62 * 38 = 56.44.
    placed.draw(sym, Affine::translate(cx, cy) * Affine::scale(s) * Affine::translate(-64, -64));
    img.draw(placed.shadow(2, hex(0x000000, 0.45f)), Affine::translate(0, 2));
    img.draw(placed, 0, 0);
}

// A rounded tile with a rim, a body gradient and a gloss across its top.
Image tile(Col rim0, Col rim1, Col body0, Col body1) {
    const int S = 160;
    Image img(S, S);
    Image t(S, S);
    const float m = 8, r = 30;
    // The same shape set 5 px lower, so only a strip of it shows below the rim as the tile's
    // thickness.
    t.fill(round_rect(m, m + 5, S - 2 * m, S - 2 * m, r), shade(rim1, 0.6f));
    t.fill(round_rect(m, m, S - 2 * m, S - 2 * m, r), linear({0, m}, rim0, {0, S - m}, rim1));
    // Inset by 8 px on each side, which leaves the rim visible as an 8 px band.
    t.fill(round_rect(m + 8, m + 8, S - 2 * m - 16, S - 2 * m - 16, r - 7),
           radial({S * 0.42f, S * 0.34f}, S * 0.8f, body0, body1));
    // The gradient spans exactly the gloss's own height, y = 20 to 71.84, so it has nearly faded
    // out at the lower edge.
    t.fill(
        round_rect(m + 16, m + 12, S - 2 * m - 32, (S - 2 * m) * 0.36f, r - 12),
        linear({0, m + 12}, hex(0xFFFFFF, 0.42f), {0, m + 12 + (S - 2 * m) * 0.36f}, hex(0xFFFFFF, 0.03f)));
    draw_with_shadow(img, t, 0, 3, 3, hex(0x000000, 0.4f));
    return img;
}

Image level_button() { return tile(hex(0xFFE9A0), hex(0xC98A1E), hex(0x62CF5A), hex(0x1D7A2C)); }

Image level_locked() {
    Image img = tile(hex(0xD5D9E0), hex(0x7D8590), hex(0x8C95A3), hex(0x4A525E));
    lock_symbol(img, 80, 78, 0.62f, hex(0xFFFFFF));
    return img;
}

Image arrow(bool right) {
    const int W = 128, H = 148;
    Image img(W, H);
    Image b(W, H);
    const float cx = W / 2.0f, cy = H / 2.0f - 2, r = 54;
    b.fill(circle(cx, cy + 5, r), hex(0x8A4A08));
    b.fill(circle(cx, cy, r), linear({0, cy - r}, hex(0xFFD36B), {0, cy + r}, hex(0xE77F14)));
    b.fill(ring(cx, cy, r - 3, r - 1), hex(0xFFF0C8, 0.6f));
    b.fill(ellipse(cx, cy - 26, 36, 18),
           linear({0, cy - 44}, hex(0xFFFFFF, 0.45f), {0, cy - 8}, hex(0xFFFFFF, 0.04f)));
    // Mirrors the chevron alone, so both arrows keep the same lighting. Its x values are 52, 78,
    // 52 for right and 76, 50, 76 for left.
    const float d = right ? 1.0f : -1.0f;
    std::vector<V2> chevron{{cx - 12 * d, cy - 26}, {cx + 14 * d, cy}, {cx - 12 * d, cy + 26}};
    Image sym(W, H);
    sym.fill(stroke(chevron, 16, false, true), hex(0xFFFFFF));
    b.draw(sym.shadow(2, hex(0x6A3000, 0.6f)), Affine::translate(0, 2));
    b.draw(sym, 0, 0);
    draw_with_shadow(img, b, 0, 3, 3, hex(0x000000, 0.4f));
    return img;
}

Image badge_count() {
    const int S = 64;
    Image img(S, S);
    img.fill(circle(32, 32, 30), hex(0xFFFFFF));
    img.fill(circle(32, 32, 26), radial({26, 22}, 40, hex(0xFF6A5C), hex(0xC21424)));
    return img;
}

Image ticket() {
    const int S = 128;
    Image img(S, S);
    Image t(S, S);
    Path body = round_rect(10, 34, 108, 60, 9);
    t.fill(body, linear({0, 34}, hex(0xFFD86B), {0, 94}, hex(0xF08A1C)));
    // Circles centred on the body's left and right edges, x = 10 and 118, bite a half-round notch
    // from each. Erasing happens on t before the shadow is made, so the shadow follows the notched
    // outline.
    t.fill(circle(10, 64, 12), hex(0xFFFFFF), Blend::Erase);
    t.fill(circle(118, 64, 12), hex(0xFFFFFF), Blend::Erase);
    // Five dashes start at y = 40 and the last ends at 88, leaving 6 px to the body's edges at 34
    // and 94.
    for (int i = 0; i < 5; ++i) t.fill(rect(84, 40 + i * 10.5f, 4, 6), hex(0x9A4A08, 0.8f));
    t.fill(star_shape(5, 16, 7).transformed(Affine::translate(48, 65)), hex(0xFFFFFF));
    draw_with_shadow(img, t, 0, 3, 3, hex(0x000000, 0.4f));
    return img;
}

}  // namespace

// Nothing is drawn here: main's workers run the lambdas later, possibly at the same time, and each
// function draws only into images of its own.
void add_menu_jobs(std::vector<Job>& jobs) {
    jobs.push_back({"Textures/UI/level_button.png", [] { return level_button(); }});
    jobs.push_back({"Textures/UI/level_locked.png", [] { return level_locked(); }});
    jobs.push_back({"Textures/UI/arrow_left.png", [] { return arrow(false); }});
    jobs.push_back({"Textures/UI/arrow_right.png", [] { return arrow(true); }});
    jobs.push_back({"Textures/UI/badge_count.png", [] { return badge_count(); }});
    jobs.push_back({"Textures/UI/ticket.png", [] { return ticket(); }});
}

}  // namespace art
