// The pictures of the How to play dialog: a few cards on the table, one picture per rule.
#include "common.hpp"

namespace art {

namespace {

constexpr int kW = 600, kH = 300;
constexpr float kScale = 0.55f;

struct Shown {
    int suit, rank;
    float cx;
};

Image felt() {
    Image img(kW, kH);
    img.fill(round_rect(0, 0, kW, kH, 28),
             radial({kW / 2.0f, kH / 2.0f}, kW * 0.7f, hex(0x2E7D4F), hex(0x1B5434)));
    img.fill(round_rect_ring(3, 3, kW - 6, kH - 6, 26, 3), hex(0xFFFFFF, 0.18f));
    return img;
}

void put_card(Image& img, const Shown& c, float lift = 0) {
    const Image face = draw_face(c.suit, c.rank);
    const float w = kCardW * kScale, h = kCardH * kScale;
    Image layer(kW, kH);
    layer.draw(face, Affine::translate(c.cx - w / 2, kH / 2.0f - h / 2 - lift) * Affine::scale(kScale));
    draw_with_shadow(img, layer, 0, 4, 6, hex(0x000000, 0.35f));
}

void put_text(Image& img, const std::string& t, float cx, float h = 64) {
    TextMask m = text_by_height(Font::SansBold, t, h);
    Image layer = text_layer(kW, kH, m, cx, kH / 2.0f, solid(hex(0xFFF6DC)));
    draw_with_shadow(img, layer, 0, 3, 3, hex(0x000000, 0.4f));
}

// Chain: the pile's 7 takes a 6 or an 8.
Image chain() {
    Image img = felt();
    put_card(img, {Clubs, 5, 90});
    put_text(img, "<", 195);
    put_card(img, {Hearts, 6, 300}, 8);
    put_text(img, ">", 405);
    put_card(img, {Spades, 7, 510});
    return img;
}

// Sum 13: a 6 and a 7 leave together. The "+" stands in the gap between the two cards.
Image sum13() {
    Image img = felt();
    put_card(img, {Diamonds, 5, 80});
    put_text(img, "+", 190, 56);
    put_card(img, {Clubs, 6, 300});
    put_text(img, "= 13", 485, 64);
    return img;
}

// Same rank: two nines leave together.
Image same_rank() {
    Image img = felt();
    put_card(img, {Spades, 8, 170});
    put_text(img, "=", 300);
    put_card(img, {Hearts, 8, 430});
    return img;
}

// The plain disc under the stock's count: dark, so white digits read on any table and card back.
Image count_disc() {
    Image img(96, 96);
    img.fill(circle(48, 48, 46), hex(0x000000, 0.35f));
    img.fill(circle(48, 47, 43), radial({48, 40}, 46, hex(0x33405A), hex(0x1A2233)));
    img.fill(ring(48, 47, 41.5f, 43), hex(0xFFFFFF, 0.55f));
    return img;
}

// The keyboard's focus ring: a bright rounded frame with a soft glow, a card's shape with room.
Image focus_ring() {
    const int w = 200, h = 266;
    Image img(w, h);
    Image glow(w, h);
    glow.fill(round_rect_ring(10, 10, w - 20, h - 20, 22, 10), hex(0x6FE3FF));
    glow.blur(5);
    img.draw(glow, 0, 0);
    img.fill(round_rect_ring(12, 12, w - 24, h - 24, 20, 7), hex(0x46C8FF));
    img.fill(round_rect_ring(14, 14, w - 28, h - 28, 18, 2.5f), hex(0xE8FAFF));
    return img;
}

}  // namespace

void add_howto_jobs(std::vector<Job>& jobs) {
    jobs.push_back({"Textures/UI/howto_chain.png", [] { return chain(); }});
    jobs.push_back({"Textures/UI/howto_sum13.png", [] { return sum13(); }});
    jobs.push_back({"Textures/UI/howto_same_rank.png", [] { return same_rank(); }});
    jobs.push_back({"Textures/UI/count_disc.png", [] { return count_disc(); }});
    jobs.push_back({"Textures/UI/focus_ring.png", [] { return focus_ring(); }});
}

}  // namespace art
