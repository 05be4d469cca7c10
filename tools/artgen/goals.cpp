// The goals window's marks: the empty tick box, the tick drawn over it, and the unlit star
// shown in place of the box when stars are counted.
#include "common.hpp"

namespace art {

namespace {

constexpr int kBox = 96;

Image goal_box() {
    Image img(kBox, kBox);
    Image b(kBox, kBox);
    b.fill(round_rect(6, 6, 84, 84, 18), hex(0x9A6A22));
    b.fill(round_rect(11, 11, 74, 74, 14), linear({0, 11}, hex(0xF1E6CC), {0, 85}, hex(0xFFFDF6)));
    // A soft inner shade along the top edge reads as a recess.
    b.fill(round_rect(11, 11, 74, 12, 6), hex(0x6B4512, 0.12f), Blend::Atop);
    draw_with_shadow(img, b, 0, 2, 2, hex(0x000000, 0.3f));
    return img;
}

Image goal_tick() {
    Image img(kBox, kBox);
    const std::vector<V2> pts{{22, 50}, {40, 68}, {78, 22}};
    Image t(kBox, kBox);
    t.fill(stroke(pts, 22, false, true), hex(0x1F5E1A));
    t.fill(stroke(pts, 14, false, true), linear({0, 20}, hex(0x7EE05A), {0, 72}, hex(0x2E9A2A)));
    t.fill(stroke(std::vector<V2>{{26, 50}, {40, 63}}, 4, false, true), hex(0xFFFFFF, 0.35f));
    draw_with_shadow(img, t, 0, 2, 2, hex(0x000000, 0.35f));
    return img;
}

// The same star as the lit one, in grey.
Image star_off() {
    const int S = 128;
    Image img(S, S);
    Image s(S, S);
    Path st = star_shape(5, 55, 24).transformed(Affine::translate(64, 68));
    s.fill_mask(dilated(st, 4, S, S), solid(hex(0x6E6A64)));
    s.fill(st, linear({0, 12}, {0, 120}, {{0, hex(0xE4E0D8)}, {0.5f, hex(0xC2BDB4)}, {1, hex(0x9C968C)}}));
    Path inner = star_shape(5, 34, 15).transformed(Affine::translate(64, 66));
    s.fill(inner, hex(0xFFFFFF, 0.18f));
    draw_with_shadow(img, s, 0, 3, 3, hex(0x000000, 0.25f));
    return img;
}

}  // namespace

void add_goal_jobs(std::vector<Job>& jobs) {
    jobs.push_back({"Textures/UI/goal_box.png", [] { return goal_box(); }});
    jobs.push_back({"Textures/UI/goal_tick.png", [] { return goal_tick(); }});
    jobs.push_back({"Textures/UI/star_off.png", [] { return star_off(); }});
}

}  // namespace art
