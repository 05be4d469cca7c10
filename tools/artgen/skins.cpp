// Skin screen art: the frame every choice sits in (plain and chosen) and the rows' panel.
#include "common.hpp"

namespace art {

namespace {

// 128 x 128, shown 9-sliced (border 40) at the toggle's size: a dark plate the preview sits on.
Image toggle_frame() {
    const int S = 128;
    Image img(S, S);
    img.fill(round_rect(2, 2, S - 4, S - 4, 18),
             linear({0, 2}, hex(0x0B1A14, 0.55f), {0, S - 2}, hex(0x000000, 0.62f)));
    img.fill(round_rect_ring(2, 2, S - 4, S - 4, 18, 2), hex(0xFFFFFF, 0.30f));
    img.fill(round_rect_ring(5, 5, S - 10, S - 10, 15, 1), hex(0x000000, 0.35f));
    return img;
}

// 160 x 160, shown 9-sliced (border 56) 16 px larger than the toggle on every side: a glowing
// gold frame with a green tick badge in the top-right corner.
Image toggle_frame_on() {
    const int S = 160, m = 16;
    Image img(S, S);
    Image line(S, S);
    line.fill(round_rect_ring(m, m, S - 2 * m, S - 2 * m, 18, 6), hex(0xFFD54A));
    img.draw(line.shadow(8, hex(0xFFB81A)), 0, 0);
    img.draw(line, 0, 0);
    img.fill(round_rect_ring(m + 1, m + 1, S - 2 * m - 2, S - 2 * m - 2, 17, 1.5f), hex(0xFFF6C8, 0.95f));
    const float cx = S - m - 4, cy = m + 4, r = 17;
    Image badge(S, S);
    badge.fill(circle(cx, cy, r + 2.5f), hex(0xFFFFFF));
    badge.fill(circle(cx, cy, r), linear({0, cy - r}, hex(0x7EDB5A), {0, cy + r}, hex(0x238A2C)));
    badge.fill(stroke(std::vector<V2>{{cx - 8, cy + 0.5f}, {cx - 2.5f, cy + 6}, {cx + 8.5f, cy - 6}}, 4.5f),
               hex(0xFFFFFF));
    draw_with_shadow(img, badge, 0, 2, 2.5f, hex(0x000000, 0.45f));
    return img;
}

// 256 x 256, shown 9-sliced (border 64) behind each row of choices: deep green glass with a
// thin gold rim, and a lighter label strip down the left.
Image skin_panel() {
    const int S = 256;
    Image img(S, S);
    Image p(S, S);
    const float m = 8, r = 30;
    p.fill(round_rect(m, m, S - 2 * m, S - 2 * m, r),
           linear({0, m}, hex(0x12352A, 0.82f), {0, S - m}, hex(0x081C15, 0.86f)));
    p.fill(round_rect_ring(m, m, S - 2 * m, S - 2 * m, r, 3),
           linear({0, m}, hex(0xF3D27A), {0, S - m}, hex(0xA8741C)));
    p.fill(round_rect_ring(m + 5, m + 5, S - 2 * m - 10, S - 2 * m - 10, r - 5, 1), hex(0xFFFFFF, 0.12f));
    p.fill(round_rect(m + 8, m + 8, S - 2 * m - 16, 34, 18),
           linear({0, m + 8}, hex(0xFFFFFF, 0.10f), {0, m + 42}, hex(0xFFFFFF, 0.0f)));
    draw_with_shadow(img, p, 0, 4, 5, hex(0x000000, 0.45f));
    return img;
}

}  // namespace

void add_skin_jobs(std::vector<Job>& jobs) {
    jobs.push_back({"Textures/UI/skin_toggle.png", [] { return toggle_frame(); }});
    jobs.push_back({"Textures/UI/skin_toggle_on.png", [] { return toggle_frame_on(); }});
    jobs.push_back({"Textures/UI/skin_panel.png", [] { return skin_panel(); }});
}

}  // namespace art
