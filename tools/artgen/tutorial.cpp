// The tutorial's markers: a glowing ring around a card with a hand pointing at it, and a round
// ring for a button.
#include <cmath>

#include "common.hpp"

namespace art {

namespace {

Col glow() { return hex(0xFFC21A); }

// A hand with its index finger up, fingertip near (0, -62), in pixels.
Path hand_shape() {
    Path p;
    p.add(round_rect(-10, -64, 20, 58, 10));  // index finger
    p.add(round_rect(-24, -20, 50, 46, 15));  // fist
    p.add(round_rect(-36, -10, 20, 28, 10));  // thumb
    p.add(round_rect(-16, 20, 36, 22, 6));    // cuff
    return p;
}

Image marker() {
    // The card takes the middle 1/1.45 of the picture (the marker is drawn 1.45 cards big).
    const int W = 348, H = 486;
    const float cx = W / 2.0f, cy = H / 2.0f, cw = 240 + 16, ch = 336 + 16;
    Image img(W, H);
    Image line(W, H);
    line.fill(round_rect_ring(cx - cw / 2, cy - ch / 2, cw, ch, kCardR + 6, 7), hex(0xFFE46B));
    img.draw(line.shadow(9, glow()), 0, 0);
    img.draw(line.shadow(4, hex(0xFFD84A)), 0, 0);
    img.draw(line, 0, 0);
    img.fill(round_rect_ring(cx - cw / 2 + 2, cy - ch / 2 + 2, cw - 4, ch - 4, kCardR + 4, 1.5f),
             hex(0xFFFFFF, 0.9f));

    // The hand at the lower right, its finger on the card's corner.
    const float angle = -0.62f;
    Path hand = hand_shape().transformed(Affine::place(cx + cw / 2 - 6, cy + ch / 2 + 8, 1.1f, angle));
    Image h(W, H);
    fill_outlined(h, hand, linear({0, cy + ch / 2 - 60}, hex(0xFFFFFF), {0, cy + ch / 2 + 80}, hex(0xE8E2D6)),
                  hex(0x2A2D36), 4.5f);
    draw_with_shadow(img, h, 3, 4, 5, hex(0x000000, 0.4f));
    return img;
}

Image button_ring() {
    const int S = 176;
    Image img(S, S);
    Image line(S, S);
    line.fill(ring(S / 2.0f, S / 2.0f, 68, 75), hex(0xFFE46B));
    img.draw(line.shadow(8, glow()), 0, 0);
    img.draw(line, 0, 0);
    img.fill(ring(S / 2.0f, S / 2.0f, 69, 70.5f), hex(0xFFFFFF, 0.9f));
    return img;
}

}  // namespace

void add_tutorial_jobs(std::vector<Job>& jobs) {
    jobs.push_back({"Textures/UI/tutorial_marker.png", [] { return marker(); }});
    jobs.push_back({"Textures/UI/tutorial_ring.png", [] { return button_ring(); }});
}

}  // namespace art
