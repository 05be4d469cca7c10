// Card faces, backs and the special cards.
#include <algorithm>
#include <array>

#include "common.hpp"

namespace art {

// ---------------------------------------------------------------------------------------------
// Helpers shared with the other generators

// Set for the length of one job on its thread: the four-colour faces draw clubs green and
// diamonds blue, for players who tell suits by colour.
thread_local bool t_four_colour = false;

// Suits fall back to plain red or near-black unless t_four_colour is set. The flag is read at the
// moment of the call, so it has to be set on the same thread before any drawing code asks for a
// colour.
Col suit_color(int suit) {
    if (t_four_colour && suit == Clubs) return hex(0x1E7A34);
    if (t_four_colour && suit == Diamonds) return hex(0x1F56B8);
    return suit_is_red(suit) ? hex(0xC8102E) : hex(0x1C1D24);
}

// Vertical gradient counterpart of suit_color, from y0 (lighter) to y1 (darker) in image pixels.
// The four-colour choice is made when the paint is built, so a paint kept for later holds the
// palette that was current then.
Paint suit_paint(int suit, float y0, float y1) {
    if (t_four_colour && suit == Clubs) return linear({0, y0}, hex(0x2F9A48), {0, y1}, hex(0x17642A));
    if (t_four_colour && suit == Diamonds) return linear({0, y0}, hex(0x2F6FD6), {0, y1}, hex(0x17449A));
    if (suit_is_red(suit)) return linear({0, y0}, hex(0xDA2A3E), {0, y1}, hex(0xAE0C26));
    return linear({0, y0}, hex(0x34363F), {0, y1}, hex(0x121318));
}

Path card_outline() { return round_rect(0, 0, kCardW, kCardH, kCardR); }

Image card_base(Col top, Col bottom, Col border) {
    Image img(kCardW, kCardH);
    img.fill(card_outline(), border);
    const float in = 1.6f;
    Paint paper = [=](float x, float y) {
        Col c = mix(top, bottom, y / kCardH);
        // The signed distance is negative inside the paper, so both exponentials are largest at
        // the edge and die away inwards. At the edge k is 1 - 0.075 - 0.03 = 0.895; 20 pixels in
        // it is about 0.98. The first term gives a tight dark rim, the second a wide, weak one.
        float d = sd_round_rect(x, y, in, in, kCardW - 2 * in, kCardH - 2 * in, kCardR - in);
        float k = 1 - 0.075f * std::exp(d / 7.0f) - 0.03f * std::exp(d / 30.0f);
        return shade(c, k);
    };
    // The corner radius shrinks by the same inset as the sides, which keeps the inner and outer
    // corners concentric and the border equally wide all round.
    img.fill(round_rect(in, in, kCardW - 2 * in, kCardH - 2 * in, kCardR - in), paper);
    return img;
}

// The shape is scaled by s and centred on (x, y), with flipped turning it by half a circle. Only
// the path is transformed: the paint stays in image coordinates, so a flipped pip is still lighter
// at its top.
void draw_suit(Image& img, int suit, float x, float y, float s, const Paint& paint, bool flipped) {
    Path p = suit_shape(suit).transformed(Affine::place(x, y, s, flipped ? kPi : 0));
    img.fill(p, paint);
}

// Ties the gradient to this one symbol, from y - s to y + s, so every pip shows the full colour
// range wherever it sits on the card.
void draw_suit(Image& img, int suit, float x, float y, float s, bool flipped) {
    draw_suit(img, suit, x, y, s, suit_paint(suit, y - s, y + s), flipped);
}

// The widened silhouette goes down first and the real shape covers its middle, so the outline lies
// wholly outside p and takes nothing from its area.
void fill_outlined(Image& img, const Path& p, const Paint& fill, Col outline, float width) {
    img.fill_mask(dilated(p, width, img.w, img.h), solid(outline));
    img.fill(p, fill);
}

// The shadow is made from the finished layer, so shapes that overlap within it cast one joint
// shadow instead of darkening each other. Callers give the layer the same size as dst, as it is
// drawn at 0, 0. The alpha of color sets the strength.
void draw_with_shadow(Image& dst, const Image& layer, float dx, float dy, float blur, Col color) {
    Image sh = layer.shadow(blur, color);
    dst.draw(sh, Affine::translate(dx, dy));
    dst.draw(layer, 0, 0);
}

void clip_to_card(Image& img) {
    // The card outline is centred, so an image with a margin works too: 20 extra pixels of width
    // give ox = 10, and an image of exactly card size gives 0.
    float ox = (img.w - kCardW) / 2.0f, oy = (img.h - kCardH) / 2.0f;
    img.fill_mask(rasterize(round_rect(ox, oy, kCardW, kCardH, kCardR), img.w, img.h), solid({1, 1, 1, 1}),
                  Blend::Inside);
}

// Builds a one-colour silhouette of the layer, widened by a disc of radius r. Each output pixel
// takes the highest alpha found under the disc, so soft edges stay soft. The layer itself is not
// drawn into the result. Cost grows with the image area times r squared.
Image grown(const Image& layer, float r, Col color) {
    Image out(layer.w, layer.h);
    int ri = int(std::ceil(r));
    // Disc offsets are worked out once for all pixels. The extra 0.5 rounds the disc outwards:
    // with r = 1.4 the limit is 2.46, so the diagonal neighbours at squared distance 2 count,
    // which a bare 1.96 would leave out.
    std::vector<std::pair<int, int>> offs;
    for (int dy = -ri; dy <= ri; ++dy)
        for (int dx = -ri; dx <= ri; ++dx)
            if (dx * dx + dy * dy <= r * r + 0.5f) offs.push_back({dx, dy});
    for (int y = 0; y < layer.h; ++y)
        for (int x = 0; x < layer.w; ++x) {
            float a = 0;
            for (auto [dx, dy] : offs) {
                int sx = x + dx, sy = y + dy;
                // Neighbours beyond the border count as transparent, so the silhouette is cut off
                // at the image edge.
                if (sx < 0 || sy < 0 || sx >= layer.w || sy >= layer.h) continue;
                a = std::max(a, layer.at(sx, sy).a);
                // Full alpha cannot be exceeded, so the search stops early; inside solid areas
                // this saves nearly all of the work.
                if (a >= 1) break;
            }
            out.at(x, y) = color * a;
        }
    return out;
}

namespace {

// Indexed by the rank number used throughout: 0 is the ace, 9 the ten, and 10, 11, 12 are J, Q, K.
// Pip cards therefore show rank + 1 pips. Lookups are not range-checked.
const char* kRankText[13] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

const Col kGold = hex(0xD8A838);
const Col kGoldDark = hex(0x7A5310);

// Stops are fractions of the way from y0 to y1, so the same metal look fits a small band as well
// as the tall panel frame.
Paint gold_paint(float y0, float y1) {
    return linear({0, y0}, {0, y1}, {{0, hex(0xFBE38A)}, {0.45f, hex(0xE2B23F)}, {1, hex(0xAE7F1A)}});
}

// Rank text squeezed to fit the index column.
void draw_rank(Image& img, const std::string& text, Font font, float cx, float cy, float height, float max_w,
               const Paint& paint) {
    if (text == "10") {
        // The font spaces "10" for tables of figures; set the two digits tight instead.
        TextMask one = text_by_height(font, "1", height), zero = text_by_height(font, "0", height);
        const float gap = height * 0.02f;
        float total = one.ink_w() + gap + zero.ink_w();
        // Both digits and the gap share one squeeze factor, and it is capped at 1 so text is never
        // stretched. With inks of 20 and 30, height 50 and max_w 40, the total is 51, sx is 0.784,
        // and the pair fills exactly cx - 20 to cx + 20.
        float sx = std::min(1.0f, max_w / total);
        float x0 = cx - total * sx / 2;
        // draw_text is given the centre of each digit, so half its squeezed width is added to its
        // left edge; x0 is the left edge of the pair.
        draw_text(img, one, x0 + one.ink_w() * sx / 2, cy, paint, sx);
        draw_text(img, zero, x0 + (one.ink_w() + gap + zero.ink_w() / 2) * sx, cy, paint, sx);
        return;
    }
    TextMask t = text_by_height(font, text, height);
    // The lower bound of 1 on the ink width prevents a division by zero when a text leaves no ink.
    float sx = std::min(1.0f, max_w / std::max(1.0f, t.ink_w()));
    draw_text(img, t, cx, cy, paint, sx);
}

// Index (rank above suit) in the top-left corner and its turned copy bottom-right.
struct IndexStyle {
    // Positions are centres in pixels. By default the rank covers y 12 to 60 and the suit 70 to
    // 102, which leaves 10 pixels between them; changing one height means moving the other centre
    // as well.
    float cx = 27, rank_cy = 36, rank_h = 48, max_w = 40, suit_cy = 86, suit_s = 16.0f;
    Font font = Font::SansBold;
};

void draw_indices(Image& img, int suit, const std::string& rank, const IndexStyle& st = {}) {
    Image layer(img.w, img.h);
    // The gradient spans the whole index, 12 to 102 by default, but only the rank uses it and so
    // shows its upper part. The suit below gets its own gradient from draw_suit.
    Paint p = suit_paint(suit, st.rank_cy - st.rank_h / 2, st.suit_cy + st.suit_s);
    // The two digits of "10" may run 7 pixels wider than a single character before being squeezed,
    // and are moved 1 pixel to the right.
    float max_w = rank == "10" ? st.max_w + 7 : st.max_w;
    draw_rank(layer, rank, st.font, st.cx + (rank == "10" ? 1.0f : 0), st.rank_cy, st.rank_h, max_w, p);
    // A negative suit leaves the symbol out and draws the rank alone.
    if (suit >= 0) draw_suit(layer, suit, st.cx, st.suit_cy, st.suit_s);
    img.draw(layer, 0, 0);
    // Turning the finished layer, rather than drawing a second index, keeps both corners identical
    // whatever the style says. It needs a layer of the full card size, because the turn is about
    // the image centre.
    img.draw(layer.rotated180(), 0, 0);
}

// Pip centres for 2..10 on a field of three columns; rows as fractions of the field height.
struct Pip {
    int col;  // 0 left, 1 centre, 2 right
    // 0 is the top row and 1 the bottom row; draw_pips also uses this value to decide which pips
    // stand upside down.
    float row;
};
// Returns positions without pixels, so the layout is independent of card size. A count outside 2
// to 10 matches no case and gives an empty list, which draws nothing.
std::vector<Pip> pip_layout(int count) {
    std::vector<Pip> v;
    // Adds a left and right pair in one row, the building block of every layout from 4 up.
    auto both = [&](float r) {
        v.push_back({0, r});
        v.push_back({2, r});
    };
    switch (count) {
        case 2:
            v = {{1, 0}, {1, 1}};
            break;
        case 3:
            v = {{1, 0}, {1, 0.5f}, {1, 1}};
            break;
        case 4:
            both(0), both(1);
            break;
        case 5:
            both(0), both(1), v.push_back({1, 0.5f});
            break;
        case 6:
            both(0), both(0.5f), both(1);
            break;
        case 7:
            // The odd pip of the seven goes in the upper half only, midway between the first two
            // rows: y = 60 + 216 * 0.25 = 114 in draw_pips.
            both(0), both(0.5f), both(1), v.push_back({1, 0.25f});
            break;
        case 8:
            both(0), both(0.5f), both(1), v.push_back({1, 0.25f}), v.push_back({1, 0.75f});
            break;
        case 9:
            both(0), both(1 / 3.0f), both(2 / 3.0f), both(1), v.push_back({1, 0.5f});
            break;
        case 10:
            // With side rows at thirds, 1/6 and 5/6 lie midway between the outer two rows at each
            // end. In pixels the first centre pip is at 96, between rows at 60 and 132.
            both(0), both(1 / 3.0f), both(2 / 3.0f), both(1), v.push_back({1, 1 / 6.0f}),
                v.push_back({1, 5 / 6.0f});
            break;
    }
    return v;
}

void draw_pips(Image& img, int suit, int count) {
    const float cols[3] = {74, 120, 166};
    const float top = 60, bottom = 276;
    const float s = 21.0f;
    Image layer(img.w, img.h);
    for (const Pip& p : pip_layout(count)) {
        float y = top + (bottom - top) * p.row;
        // Pips below the middle are turned, so the card reads the same from both ends. The
        // comparison is strict: a pip at exactly 0.5 stays upright, while the row at 2/3 of a nine
        // is flipped.
        draw_suit(layer, suit, cols[p.col], y, s, p.row > 0.5f);
    }
    // A faint contact shadow lifts the pips off the paper.
    draw_with_shadow(img, layer, 0, 0.8f, 0.8f, hex(0x000000, 0.18f));
}

void draw_ace(Image& img, int suit) {
    Image layer(img.w, img.h);
    const float cx = 120, cy = 168;
    if (suit == Spades) {
        // The traditional ornate ace: rings and a ring of small dots around a large spade.
        layer.fill(ring(cx, cy, 78, 80.5f), suit_paint(suit, cy - 80, cy + 80));
        layer.fill(ring(cx, cy, 71, 72), hex(0x1C1D24, 0.55f));
        // The dots are 15 degrees apart. With centres at radius 75.5 and a radius of 1.6 they
        // reach from 73.9 to 77.1, which fits between the inner ring ending at 72 and the outer
        // one starting at 78.
        for (int i = 0; i < 24; ++i) {
            float a = 2 * kPi * i / 24;
            layer.fill(circle(cx + 75.5f * std::cos(a), cy + 75.5f * std::sin(a), 1.6f), hex(0x1C1D24, 0.7f));
        }
        draw_suit(layer, suit, cx, cy, 54);
    } else {
        draw_suit(layer, suit, cx, cy, 50);
    }
    draw_with_shadow(img, layer, 0, 1.5f, 2, hex(0x000000, 0.20f));
}

// Court card: framed panel, emblem, large letter.
void draw_court(Image& img, int suit, int rank) {
    // The panel is centred on (120, 168): 52 + 136 / 2 and 40 + 256 / 2. Letter, emblem and foot
    // below use fixed coordinates, so moving the panel means moving them too.
    const float px = 52, py = 40, pw = 136, ph = 256, pr = 10;
    const bool red = suit_is_red(suit);
    Col tint_top = red ? hex(0xFFF4E6) : hex(0xF0F4FA);
    Col tint_bot = red ? hex(0xF6DCC8) : hex(0xD8E1EE);
    Col sc = suit_color(suit);
    Path panel = round_rect(px, py, pw, ph, pr);
    Image layer(img.w, img.h);
    layer.fill(panel, linear({0, py}, tint_top, {0, py + ph}, tint_bot));
    // Fine lattice in the panel.
    Paint lattice = supersample(
        [=](float x, float y) {
            // Two sets of diagonal lines lie where u or v is a whole number. Distance to the
            // nearest is scaled by 14 to undo the division and by 1 / 1.414 because x + y changes
            // by the root of 2 per pixel across a line. The lines end up about 9.9 pixels apart.
            float u = (x + y) / 14.0f, v = (x - y) / 14.0f;
            float d = std::min(std::fabs(u - std::round(u)), std::fabs(v - std::round(v))) * 14.0f / 1.414f;
            // The cut at half a pixel is hard, giving a line about one pixel wide; the 3-fold
            // supersampling around this function is what smooths it.
            return d < 0.5f ? with_alpha(sc, 0.10f) : Col{};
        },
        3);
    layer.fill(panel, lattice);
    layer.fill(round_rect_ring(px + 5, py + 5, pw - 10, ph - 10, pr - 4, 1.3f), gold_paint(py, py + ph));
    layer.fill(round_rect_ring(px, py, pw, ph, pr, 2.6f), suit_paint(suit, py, py + ph));

    // Emblem in the upper part.
    const float ex = 120, ey = 104, es = 42;
    // Emblem shapes are defined in small units around the origin and scaled by 42 here. Jewels are
    // placed through the same transform, so they stay on the metal if the emblem moves: (0.52,
    // 0.54) becomes about (141.8, 126.7).
    Affine at = Affine::place(ex, ey, es);
    Image em(img.w, img.h);
    // 12 is the king with a crown, 11 the queen with a tiara; the final branch is the jack, the
    // only other rank that face passes in.
    if (rank == 12) {
        Path crown = crown_shape().transformed(at);
        fill_outlined(em, crown, gold_paint(ey - es, ey + es * 0.8f), kGoldDark, 1.6f);
        for (float gx : {-0.52f, 0.0f, 0.52f}) {
            V2 g = at.apply({gx, 0.54f});
            em.fill(circle(g.x, g.y, gx == 0 ? 5.2f : 4.2f), suit_paint(suit, g.y - 5, g.y + 5));
            // A small white spot up and to the left of the jewel's centre makes it look lit from
            // there.
            em.fill(circle(g.x - 1.3f, g.y - 1.5f, 1.4f), hex(0xFFFFFF, 0.7f));
        }
        V2 top = at.apply({0, -0.80f});
        em.fill(circle(top.x, top.y, 3.4f), suit_paint(suit, top.y - 4, top.y + 4));
    } else if (rank == 11) {
        Path tiara = tiara_shape().transformed(at);
        fill_outlined(em, tiara, gold_paint(ey - es, ey + es * 0.7f), kGoldDark, 1.6f);
        V2 g = at.apply({0, -0.18f});
        Path gem = suit_shape(suit).transformed(Affine::place(g.x, g.y, 10));
        fill_outlined(em, gem, suit_paint(suit, g.y - 10, g.y + 10), kGoldDark, 1.0f);
        for (float gx : {-0.55f, 0.55f}) {
            V2 q = at.apply({gx, 0.36f});
            em.fill(circle(q.x, q.y, 3.0f), suit_paint(suit, q.y - 3, q.y + 3));
        }
    } else {
        Path shield = shield_shape().transformed(at);
        fill_outlined(em, shield, suit_paint(suit, ey - es, ey + es), kGoldDark, 1.6f);
        // The same shield at 80% of the size gives the path for an inset gold line that follows
        // the outer edge.
        Path inner = shield_shape().transformed(Affine::place(ex, ey, es * 0.80f));
        em.fill(stroke(inner, 1.6f), gold_paint(ey - es, ey + es));
        // A band across the shield and the suit in cream on it.
        Path band = positive({at.apply({-0.78f, -0.22f}), at.apply({0.78f, -0.22f}), at.apply({0.78f, 0.10f}),
                              at.apply({-0.78f, 0.10f})});
        // Atop paints only where em already has coverage, so the ends of the band stop at the
        // shield instead of sticking out past its curved sides.
        em.fill(band, gold_paint(ey - 10, ey + 5), Blend::Atop);
        // -0.06 is the middle of the band, which runs from -0.22 to 0.10.
        V2 c = at.apply({0, -0.06f});
        draw_suit(em, suit, c.x, c.y, 10.5f);
    }
    // The emblem is put on the panel layer, not on the card, so its shadow falls on the panel and
    // the panel later casts its own.
    draw_with_shadow(layer, em, 0, 1.5f, 1.6f, hex(0x000000, 0.28f));

    // Letter.
    const char* letter = kRankText[rank];
    TextMask t = text_by_height(Font::SerifBold, letter, 74);
    // The gradient limits match the letter: a height of 74 centred on 205 covers 168 to 242.
    Image lt = text_layer(img.w, img.h, t, 120, 205, suit_paint(suit, 168, 242));
    // A blurred white copy under the letter fades the lattice around it, so the strokes stay easy
    // to read.
    Image glow = lt.shadow(1.2f, hex(0xFFFFFF, 1));
    layer.draw(glow, 0, 0, 0.9f);
    layer.draw(lt, 0, 0);
    // Small suits flank the foot of the panel.
    draw_suit(layer, suit, 120, 268, 10);
    for (float dx : {-26.0f, 26.0f}) {
        Path d = positive({{120 + dx, 264}, {124 + dx, 268}, {120 + dx, 272}, {116 + dx, 268}});
        layer.fill(d, kGold);
    }
    draw_with_shadow(img, layer, 0, 1, 1.5f, hex(0x000000, 0.15f));
}

// Sorts the 13 ranks into three designs: 0 is the ace, 1 to 9 are pip cards with 2 to 10 pips, and
// 10 to 12 are courts. The suit colours depend on t_four_colour while this runs.
Image face(int suit, int rank) {
    Image img = card_base();
    draw_indices(img, suit, kRankText[rank]);
    if (rank == 0)
        draw_ace(img, suit);
    else if (rank <= 9)
        draw_pips(img, suit, rank + 1);
    else
        draw_court(img, suit, rank);
    return img;
}

// Large-print face set: big rank and suit for small screens.
Image face_large(int suit, int rank) {
    Image img = card_base(hex(0xFFFFFF), hex(0xF1F3F6), hex(0x8E96A3));
    Image layer(img.w, img.h);
    Paint p = suit_paint(suit, 14, 120);
    std::string r = kRankText[rank];
    TextMask t = text_by_height(Font::SansBold, r, 70);
    float max_w = r == "10" ? 92.0f : 70.0f;
    // Half the printed width is added to 14, so the left edge of a single character stays at x =
    // 14 however wide it is: an ink width of 40 gives a centre at 34. "10" always uses 92, and so
    // is centred in the span from 14 to 106.
    float w = std::min(max_w, r == "10" ? 92.0f : t.ink_w());
    draw_rank(layer, r, Font::SansBold, 14 + w / 2, 52, 70, max_w, p);
    // This set has no turned second index; the suit stands alone at the top right and a small rank
    // is added at the bottom right later.
    draw_suit(layer, suit, 200, 50, 22);
    img.draw(layer, 0, 0);
    // The big centre suit sits low, so the corner stays readable when overlapped.
    Image big(img.w, img.h);
    draw_suit(big, suit, 120, 214, 70);
    if (rank >= 10) {
        // Court: a gold emblem on the big suit.
        Affine at = Affine::place(120, 208, 30);
        Path e = rank == 12 ? crown_shape() : rank == 11 ? tiara_shape() : shield_shape();
        // The emblem goes into the same layer as the suit, so both cast a single shadow and the
        // emblem leaves none on the suit.
        fill_outlined(big, e.transformed(at), gold_paint(180, 240), kGoldDark, 1.5f);
    }
    draw_with_shadow(img, big, 0, 2, 2.5f, hex(0x000000, 0.22f));
    TextMask small = text_by_height(Font::SansBold, r, 26);
    Image sl(img.w, img.h);
    // Squeezed to at most 34 pixels: an ink width of 40 gives a factor of 0.85, while narrower
    // text keeps its shape.
    draw_text(sl, small, 214, 314, suit_paint(suit, 300, 328), std::min(1.0f, 34 / small.ink_w()));
    img.draw(sl, 0, 0);
    return img;
}

// Four-colour face set on cream: clubs green, diamonds blue, so every suit reads at a glance.
Paint four_colour_paint(int suit, float y0, float y1) {
    // Both tables are indexed by the suit number, so their order must follow the suit values. This
    // palette is fixed and does not look at t_four_colour. A suit outside 0 to 3 would read past
    // the tables.
    static const unsigned top[4] = {0x2E8B4A, 0x34363F, 0x2A6FD0, 0xDA2A3E};
    static const unsigned bottom[4] = {0x1B5E30, 0x121318, 0x17469A, 0xAE0C26};
    return linear({0, y0}, hex(top[suit]), {0, y1}, hex(bottom[suit]));
}

Image face_four_colour(int suit, int rank) {
    Image img = card_base(hex(0xFFF8E7), hex(0xF2E4C2), hex(0x9C7A3C));
    Image layer(img.w, img.h);
    const std::string r = kRankText[rank];
    draw_rank(layer, r, Font::SerifBold, 40, 46, 56, r == "10" ? 64.0f : 48.0f,
              four_colour_paint(suit, 18, 74));
    draw_suit(layer, suit, 40, 96, 16, four_colour_paint(suit, 84, 110));
    // A wide centre: the rank again in large type over a faint suit.
    Image mid(img.w, img.h);
    draw_suit(mid, suit, 120, 190, 74, four_colour_paint(suit, 120, 260));
    // The suit is finished in its own image and then drawn at a quarter of its opacity, which
    // leaves the large rank, drawn next at full strength, clearly in front.
    layer.draw(mid, 0, 0, 0.25f);
    draw_rank(layer, r, Font::SerifBold, 120, 196, 110, 150, four_colour_paint(suit, 140, 250));
    draw_with_shadow(img, layer, 0, 1.5f, 2, hex(0x000000, 0.18f));
    return img;
}

// ---------------------------------------------------------------------------------------------
// Backs

struct BackStyle {
    // base_in is the colour at the centre and base_out the one towards the corners. The alpha of
    // line and accent is not transparency of the card: it says how strongly that colour is mixed
    // into the base.
    Col base_in, base_out, line, accent;
    int pattern;  // 0 lattice, 1 waves, 2 rosette, 3 chevrons
};

// Distance in pixels from a point to the nearest line of a diagonal lattice. s is the spacing
// measured along x or y; across the lines it is s / 1.4142, so 19 gives lines about 13.4 pixels
// apart.
float lattice_d(float x, float y, float s) {
    float u = (x + y) / s, v = (x - y) / s;
    return std::min(std::fabs(u - std::round(u)), std::fabs(v - std::round(v))) * s / 1.4142f;
}

// Colour of the back at one point, worked out from the coordinates alone. That makes it suitable
// for supersampling, which evaluates it several times per pixel; position is taken relative to the
// centre so the patterns are anchored there.
Col back_pattern(const BackStyle& st, float x, float y) {
    const float cx = 120, cy = 168;
    float rr = len(V2{x - cx, y - cy}) / 190;
    Col c = mix(st.base_in, st.base_out, clamp01(rr));
    auto line_mix = [&](Col base, Col line, float d, float width) {
        float t = 1 - smoothstep(width * 0.5f - 0.5f, width * 0.5f + 0.5f, d);
        return mix(base, line, t * line.a) + Col{} * 0;
    };
    Col line = st.line;
    // The alpha is moved into la and the colour made opaque, so it acts just once, as the mixing
    // weight.
    float la = line.a;
    line = with_alpha(line, 1);
    switch (st.pattern) {
        case 0: {
            float d = lattice_d(x - cx, y - cy, 19);
            c = mix(c, line, la * (1 - smoothstep(0.3f, 1.3f, d)));
            // Dots in the middle of each diamond.
            float u = (x - cx + y - cy) / 19 + 0.5f, v = (x - cx - y + cy) / 19 + 0.5f;
            // The half added to u and v shifts the grid, so rounding now finds the middle of a
            // diamond where before it found a line. du and dv are the pixel offsets from that
            // middle along the two diagonals, and dd is the distance used for a round dot.
            float du = (u - std::round(u)) * 19 / 1.4142f, dv = (v - std::round(v)) * 19 / 1.4142f;
            float dd = std::sqrt(du * du + dv * dv);
            c = mix(c, with_alpha(st.accent, 1), st.accent.a * (1 - smoothstep(1.4f, 2.4f, dd)));
            break;
        }
        case 1: {
            float s = 11;
            // Bends the rows into waves by shifting y up to 4.5 pixels with a period of 36 pixels.
            // Distance to a wave is then taken vertically, so the lines look a little thinner on
            // their slopes.
            float w = y - cy + 4.5f * std::sin((x - cx) * 2 * kPi / 36);
            float f = w / s;
            float d = std::fabs(f - std::round(f)) * s;
            int row = int(std::round(f));
            // Every third wave takes the accent, that is one each 33 pixels. The remainder test
            // also holds for the negative rows above the centre, since -3 % 3 is 0.
            Col lc = (row % 3 == 0) ? with_alpha(st.accent, 1) : line;
            float a = (row % 3 == 0) ? st.accent.a : la;
            c = mix(c, lc, a * (1 - smoothstep(0.5f, 1.6f, d)));
            break;
        }
        case 2: {
            // Overlapping circles on a triangular grid.
            const float r = 13;
            // Centres are one radius apart in a row, rows are r * 0.866 apart and odd rows are
            // shifted by half a step. All neighbouring centres are thus 13 pixels apart, and each
            // circle runs through the centres of its neighbours, which makes the petals.
            const float sx = r, sy = r * 0.8660254f;
            float best = 1e9f;
            int j0 = int(std::floor((y - cy) / sy));
            // A circle passing near this point has its centre about 13 pixels away, which is at
            // most a little over one row or one column. Rows j0 - 1 to j0 + 2, and the same range
            // of columns, therefore find every candidate; a smaller range would leave gaps in the
            // arcs.
            for (int j = j0 - 1; j <= j0 + 2; ++j) {
                float off = (j & 1) ? sx / 2 : 0;
                int i0 = int(std::floor((x - cx - off) / sx));
                for (int i = i0 - 1; i <= i0 + 2; ++i) {
                    float px = cx + off + i * sx, py = cy + j * sy;
                    // Distance to the circle's line, not to its centre; the smallest over all
                    // candidates decides the colour.
                    best = std::min(best, std::fabs(len(V2{x - px, y - py}) - r));
                }
            }
            c = mix(c, line, la * (1 - smoothstep(0.2f, 1.1f, best)));
            break;
        }
        case 3: {
            // Adds a zigzag to y: it is 11 at the centre line, 0 at 11 pixels to either side and
            // 11 again at 22, which gives chevrons with 45-degree sides. The added 1000 * 22 is a
            // whole number of periods and does not change the remainder.
            float v = (y - cy) + std::fabs(std::fmod(std::fabs(x - cx) + 1000 * 22, 22.0f) - 11);
            float f = v / 15.0f;
            // Subtracting the floor keeps fr in 0 to 1 above the centre too, where v is negative;
            // truncation would mirror the pattern there.
            float fr = f - std::floor(f);
            // Rises at the start of each 15-pixel period and falls again around 0.37, giving a
            // band some 5.5 pixels wide with soft edges. The thin accent line follows at 0.7, 10.5
            // pixels into the period.
            float band = smoothstep(0.0f, 0.06f, fr) * (1 - smoothstep(0.34f, 0.40f, fr));
            c = mix(c, line, la * band);
            float g = std::fabs(fr - 0.7f) * 15;
            c = mix(c, with_alpha(st.accent, 1), st.accent.a * (1 - smoothstep(0.4f, 1.2f, g)));
            break;
        }
    }
    (void)line_mix;
    return c;
}

// Builds the disc, rims and emblem in one layer so they share a shadow. Sizes are fractions of r
// except for the rims, which have fixed pixel widths. Kind 0 gives the four suits, any other value
// the star.
void draw_medallion(Image& img, float cx, float cy, float r, Col fill, Col ring_col, Col accent, int kind) {
    Image m(img.w, img.h);
    m.fill(circle(cx, cy, r), radial({cx - r * 0.3f, cy - r * 0.4f}, r * 1.6f, shade(fill, 1.5f), fill));
    m.fill(ring(cx, cy, r - 3.2f, r),
           linear({0, cy - r}, shade(ring_col, 1.25f), {0, cy + r}, shade(ring_col, 0.7f)));
    m.fill(ring(cx, cy, r - 7.5f, r - 6.5f), with_alpha(ring_col, 0.7f));
    if (kind == 0) {
        // The four suits in a cross.
        const int order[4] = {Spades, Hearts, Clubs, Diamonds};
        for (int i = 0; i < 4; ++i) {
            // Starts at the top and goes clockwise, as y grows downwards: spades above, hearts
            // right, clubs below, diamonds left. With r = 46 each suit is 20.7 pixels from the
            // centre.
            float a = -kPi / 2 + i * kPi / 2;
            float x = cx + r * 0.45f * std::cos(a), y = cy + r * 0.45f * std::sin(a);
            Path s = suit_shape(order[i]).transformed(Affine::place(x, y, r * 0.2f));
            m.fill(s, accent);
        }
        m.fill(star_shape(4, r * 0.16f, r * 0.06f).transformed(Affine::translate(cx, cy)), accent);
    } else {
        m.fill(star_shape(8, r * 0.62f, r * 0.30f).transformed(Affine::translate(cx, cy)),
               linear({0, cy - r}, shade(accent, 1.2f), {0, cy + r}, shade(accent, 0.75f)));
        // A disc in the background colour opens a hole in the star, and the accent ring then
        // borders it.
        m.fill(circle(cx, cy, r * 0.16f), fill);
        m.fill(ring(cx, cy, r * 0.16f, r * 0.22f), accent);
    }
    draw_with_shadow(img, m, 0, 1.5f, 3, hex(0x000000, 0.45f));
}

// Order matters: pattern, inner frame and vignette go down first, so the medallion drawn after
// them is not darkened at all, and the gloss comes last so that it lies over everything.
Image back(const BackStyle& st, int medallion) {
    Image img = card_base(hex(0xFDFCF8), hex(0xF1EEE6), hex(0x9C978C));
    const float in = 9;
    Path panel = round_rect(in, in, kCardW - 2 * in, kCardH - 2 * in, kCardR - in + 2);
    img.fill(panel, supersample([&](float x, float y) { return back_pattern(st, x, y); }, 3));
    // Inner frame and a soft vignette.
    img.fill(round_rect_ring(in + 6, in + 6, kCardW - 2 * in - 12, kCardH - 2 * in - 12, 6, 1.6f),
             with_alpha(st.accent, 0.85f));
    img.fill(panel, [=](float x, float y) {
        // Darkness is 0.35 at the panel's edge and falls by a factor of e every 10 pixels inwards,
        // so it is under 0.05 after 20 pixels.
        float d = sd_round_rect(x, y, in, in, kCardW - 2 * in, kCardH - 2 * in, kCardR - in + 2);
        return Col{0, 0, 0, 0.35f * std::exp(d / 10.0f)};
    });
    draw_medallion(img, 120, 168, 46, st.base_out, st.accent, with_alpha(st.accent, 1), medallion);
    // Gloss on the upper left.
    img.fill(panel, [=](float x, float y) {
        // Strongest at the upper left and gone where 0.6x + y reaches 260. At the centre the sum
        // is 240, so t is about 0.08 and, squared, leaves practically no gloss there.
        float t = clamp01(1 - (x * 0.6f + y) / 260);
        return Col{1, 1, 1, 1} * (0.10f * t * t);
    });
    return img;
}

// One style for each pattern. The position in this table is also the number in the file name
// back_N.png, so reordering the entries swaps the pictures.
const BackStyle kBacks[4] = {
    {hex(0x167A84), hex(0x083743), hex(0x56C7C1, 0.55f), hex(0xE7C46A, 0.9f), 0},
    {hex(0xA81E34), hex(0x560A18), hex(0xF08A96, 0.45f), hex(0xF2CD72, 0.8f), 1},
    {hex(0x22398A), hex(0x0B1440), hex(0x8FA6FF, 0.45f), hex(0xE9CD7E, 0.9f), 2},
    {hex(0x2A7446), hex(0x0E3A20), hex(0x3E9A5E, 0.6f), hex(0xE2BD55, 0.9f), 3},
};

// Lattice pattern in gold with the star medallion, kept out of kBacks because it has a job and
// file name of its own.
Image gold_back() {
    BackStyle st{hex(0xF4D77A), hex(0xB07E1E), hex(0xFFF3C4, 0.55f), hex(0x7A4E0C, 0.9f), 0};
    return back(st, 1);
}

// ---------------------------------------------------------------------------------------------
// Jokers, wild, knife, snake, suit-only

struct JokerColors {
    // left, centre, right and brim colour the parts of the hat. joker also uses centre for the
    // small stars and the glow, and text for the words.
    Col left, centre, right, brim, bells, text;
};

// 1 is the red joker and 2 the black one; every other value gets the many-coloured scheme. The
// order matches the names listed in add_card_jobs.
JokerColors joker_colors(int kind) {
    switch (kind) {
        case 1:
            return {hex(0xD3213A), hex(0xE8A92A), hex(0x9C1027), hex(0xE8A92A), hex(0xF6D36B), hex(0xC8102E)};
        case 2:
            return {hex(0x2A2B33), hex(0x8B8F99), hex(0x15161B), hex(0xB9BDC6), hex(0xDCDFE5), hex(0x1C1D24)};
        default:
            return {hex(0x6B3FC0), hex(0xEAAA2A), hex(0x179C8D), hex(0xD8283F), hex(0xF6D36B), hex(0x5B2E9E)};
    }
}

void draw_joker_hat(Image& img, const JokerColors& jc, float cx, float cy, float s) {
    Affine at = Affine::place(cx, cy, s);
    Image hat(img.w, img.h);
    Path all = jester_hat().transformed(at);
    // The dark outline comes from the complete silhouette, while the coloured parts are rebuilt by
    // hand below. Both have to describe the same hat, or the rim shows unevenly around the parts.
    hat.fill_mask(dilated(all, 2.0f, img.w, img.h), solid(hex(0x2B1A0E)));
    // Each part in its own colour, with a little shading.
    Path l, c, r;
    {
        Path base = jester_hat();
        (void)base;
    }
    // Rebuild parts: left point, centre point, right point, brim.
    Path left;
    left.move(-0.74f, 0.46f);
    left.cubic(-0.80f, 0.00f, -0.96f, -0.30f, -1.00f, -0.10f);
    left.cubic(-0.85f, -0.62f, -0.45f, -0.40f, -0.22f, 0.46f);
    left.close();
    // Mirroring reverses the direction in which a path runs, so it is reversed once more to give
    // both side points the same winding.
    Path right = left.transformed(Affine::scale(-1, 1)).reversed();
    Path centre;
    centre.move(-0.34f, 0.46f);
    centre.cubic(-0.36f, -0.20f, -0.20f, -0.74f, 0.10f, -0.86f);
    centre.cubic(0.00f, -0.50f, 0.30f, -0.10f, 0.34f, 0.46f);
    centre.close();
    // All parts share one diagonal gradient range, taken from the hat and not from the part, so
    // the light seems to come from the same upper-left side.
    auto part = [&](const Path& p, Col col) {
        hat.fill(p.transformed(at),
                 linear({cx - s, cy - s}, shade(col, 1.25f), {cx + s, cy + s}, shade(col, 0.8f)));
    };
    part(left, jc.left);
    part(right, jc.right);
    // Drawn last of the three, so the middle point overlaps the inner edges of the side points.
    part(centre, jc.centre);
    // The brim runs from 0.42 to 0.72 and so covers the lower ends of the three points at 0.46. It
    // has to come after them.
    Path brim = round_rect(-0.78f, 0.42f, 1.56f, 0.30f, 0.10f).transformed(at);
    hat.fill(brim,
             linear({0, cy + 0.42f * s}, shade(jc.brim, 1.2f), {0, cy + 0.72f * s}, shade(jc.brim, 0.75f)));
    for (float bx : {-0.5f, 0.0f, 0.5f}) {
        // 0.57 is the middle of the brim's height, 0.42 + 0.30 / 2.
        V2 d = at.apply({bx, 0.57f});
        hat.fill(positive({{d.x, d.y - 4}, {d.x + 4, d.y}, {d.x, d.y + 4}, {d.x - 4, d.y}}),
                 hex(0xFFFFFF, 0.85f));
    }
    for (V2 b : jester_bells()) {
        V2 p = at.apply(b);
        float br = s * 0.13f;
        // A larger dark disc under each bell serves as its outline, 1.8 pixels wide at every hat
        // size.
        hat.fill(circle(p.x, p.y, br + 1.8f), hex(0x2B1A0E));
        hat.fill(circle(p.x, p.y, br),
                 radial({p.x - br * 0.4f, p.y - br * 0.4f}, br * 1.6f, hex(0xFFFFFF), jc.bells));
    }
    draw_with_shadow(img, hat, 0, 2, 2.5f, hex(0x000000, 0.3f));
}

// Stacks upright letters, each centred on cx, with centres step apart from y0 down, then adds a
// half-turned copy for the opposite corner. The step must exceed h to keep letters apart: joker
// uses 21 for a height of 17. An empty word draws nothing.
void draw_vertical_word(Image& img, const std::string& word, float cx, float y0, float h, float step,
                        const Paint& paint) {
    Image layer(img.w, img.h);
    for (size_t i = 0; i < word.size(); ++i) {
        // Letters are taken byte by byte, so the word has to be plain ASCII.
        TextMask t = text_by_height(Font::SansBold, std::string(1, word[i]), h);
        draw_text(layer, t, cx, y0 + i * step, paint);
    }
    img.draw(layer, 0, 0);
    img.draw(layer.rotated180(), 0, 0);
}

Image joker(int kind) {
    Image img = card_base();
    JokerColors jc = joker_colors(kind);
    Paint tp = linear({0, 10}, shade(jc.text, 1.2f), {0, 120}, shade(jc.text, 0.8f));
    draw_vertical_word(img, "JOKER", 22, 22, 17, 21, tp);
    // Small stars under the words.
    Image st(img.w, img.h);
    // The last letter of the word is centred at 22 + 4 * 21 = 106, so a star of radius 7 at 128
    // clears it.
    st.fill(star_shape(5, 7, 3).transformed(Affine::translate(22, 128)), jc.centre);
    img.draw(st, 0, 0);
    img.draw(st.rotated180(), 0, 0);
    // Centre: hat over a banner.
    Image glow(img.w, img.h);
    // The gradient reaches full transparency at 70, the radius of the circle, so no rim is
    // visible.
    glow.fill(circle(120, 150, 70), radial({120, 150}, 70, with_alpha(jc.centre, 0.25f), Col{}));
    img.draw(glow, 0, 0);
    draw_joker_hat(img, jc, 120, 146, 62);
    TextMask t = text_by_height(Font::SerifBold, "JOKER", 26);
    // Capped at 120 pixels wide; shorter text is not stretched.
    Image word = text_layer(img.w, img.h, t, 120, 246, tp, std::min(1.0f, 120 / t.ink_w()));
    draw_with_shadow(img, word, 0, 1, 1, hex(0x000000, 0.25f));
    return img;
}

Paint rainbow_conic(float cx, float cy, float sat = 0.75f, float val = 0.95f) {
    return [=](float x, float y) {
        // Turns the angle from -pi..pi into a hue from 0 to 1. The jump lies to the left of the
        // centre, where hues 0 and 1 are the same red, so no seam shows.
        float a = std::atan2(y - cy, x - cx) / (2 * kPi) + 0.5f;
        return hsv(a, sat, val);
    };
}

void draw_rainbow_frame(Image& img) {
    Path frame = round_rect_ring(9, 9, kCardW - 18, kCardH - 18, 9, 6);
    img.fill(frame, supersample(rainbow_conic(120, 168, 0.7f, 0.92f), 2));
    img.fill(round_rect_ring(14.5f, 14.5f, kCardW - 29, kCardH - 29, 6, 1), hex(0xFFFFFF, 0.8f));
}

void draw_wild_star(Image& img, float cx, float cy, float r) {
    Image s(img.w, img.h);
    Path star = star_shape(8, r, r * 0.52f).transformed(Affine::translate(cx, cy));
    // A white rim 2.5 pixels wide separates the star from the card.
    s.fill_mask(dilated(star, 2.5f, img.w, img.h), solid(hex(0xFFFFFF)));
    s.fill(star, supersample(rainbow_conic(cx, cy), 2));
    // A second fill of the same star lays a white glow over the rainbow, from 90% at the centre to
    // nothing at the tips.
    s.fill(star, radial({cx, cy}, r, {{0, hex(0xFFFFFF, 0.9f)}, {0.35f, hex(0xFFFFFF, 0.25f)}, {1, Col{}}}));
    draw_with_shadow(img, s, 0, 2, 3, hex(0x000000, 0.3f));
}

Image wild_face() {
    Image img = card_base(hex(0xFFFDF7), hex(0xF2EEF8));
    draw_rainbow_frame(img);
    draw_wild_star(img, 120, 144, 66);
    TextMask t = text_by_height(Font::SansBold, "WILD", 30);
    Image word = text_layer(
        img.w, img.h, t, 120, 256,
        linear({60, 0}, {180, 0},
               {{0, hex(0xE53935)}, {0.33f, hex(0xF9A825)}, {0.66f, hex(0x43A047)}, {1, hex(0x1E88E5)}}));
    // The blurred copy serves as an outline and is drawn twice because one soft pass is too thin:
    // an alpha of 0.6 becomes 1 - 0.4 * 0.4 = 0.84.
    Image outline = word.shadow(1.0f, hex(0x3A2450));
    img.draw(outline, 0, 0, 1);
    img.draw(outline, 0, 0, 1);
    img.draw(word, 0, 0);
    Image corner(img.w, img.h);
    corner.fill(star_shape(8, 12, 6).transformed(Affine::translate(32, 34)),
                supersample(rainbow_conic(32, 34), 2));
    img.draw(corner, 0, 0);
    img.draw(corner.rotated180(), 0, 0);
    return img;
}

// A wild card of the row, showing the rank it stands for.
Image wild_rank(int rank) {
    Image img = card_base(hex(0xFFFDF7), hex(0xF2EEF8));
    draw_rainbow_frame(img);
    IndexStyle st;
    st.cx = 30;
    st.rank_cy = 40;
    st.rank_h = 30;
    st.max_w = 30;
    Image layer(img.w, img.h);
    Paint dark = linear({0, 20}, hex(0x4A2B7A), {0, 60}, hex(0x2B184A));
    std::string r = kRankText[rank];
    // draw_rank is called directly and not through draw_indices, because here a small rainbow star
    // takes the place of the suit under the rank.
    draw_rank(layer, r, Font::SansBold, st.cx, st.rank_cy, st.rank_h, r == "10" ? 36.0f : 30.0f, dark);
    layer.fill(star_shape(8, 9, 4.5f).transformed(Affine::translate(st.cx, 72)),
               supersample(rainbow_conic(st.cx, 72), 2));
    img.draw(layer, 0, 0);
    img.draw(layer.rotated180(), 0, 0);
    TextMask t = text_by_height(Font::SansBold, r, 96);
    // The colours run exactly over the figure, as a height of 96 centred on 168 covers 120 to 216.
    Paint rb = linear({0, 120}, {0, 216},
                      {{0, hex(0xE53935)}, {0.3f, hex(0xF9A825)}, {0.6f, hex(0x43A047)}, {1, hex(0x1E63D6)}});
    Image big = text_layer(img.w, img.h, t, 120, 168, rb, std::min(1.0f, 150 / t.ink_w()));
    Image ol = big.shadow(1.3f, hex(0x2B184A));
    img.draw(ol, 0, 0);
    img.draw(ol, 0, 0);
    img.draw(big, 0, 0);
    return img;
}

Image wild_joker_face() {
    Image img = card_base(hex(0xFFFDF7), hex(0xF2EEF8));
    draw_rainbow_frame(img);
    JokerColors jc = joker_colors(0);
    draw_joker_hat(img, jc, 120, 150, 60);
    Paint tp = linear({0, 10}, hex(0x6B3FC0), {0, 120}, hex(0x3A1E78));
    // The word stands at x = 30, further in than on the plain joker, to stay clear of the rainbow
    // frame; height and step are smaller to match.
    draw_vertical_word(img, "JOKER", 30, 32, 15, 18, tp);
    return img;
}

// The blade in unit coordinates, with its tip at y = -1 and its base at 0.12. The left side is
// mostly straight and the right side is the curved one. The base must stay at 0.12, where the
// guard in draw_knife begins.
Path knife_shape_blade() {
    Path p;
    p.move(0.02f, -1.0f);
    p.cubic(0.14f, -0.70f, 0.22f, -0.30f, 0.20f, 0.12f);
    p.line(-0.14f, 0.12f);
    p.line(-0.14f, -0.55f);
    p.cubic(-0.14f, -0.75f, -0.06f, -0.90f, 0.02f, -1.0f);
    p.close();
    return p;
}

// All parts are laid out upright in unit coordinates and turned by angle (in radians) through one
// transform. With detailed off, the line on the blade and the rivets are left out and the outline
// and shadow get thinner, for the small corner copy.
void draw_knife(Image& img, float cx, float cy, float s, float angle, bool detailed) {
    Affine at = Affine::place(cx, cy, s, angle);
    Image k(img.w, img.h);
    Path blade = knife_shape_blade().transformed(at);
    // The two points are the blade's sides, put through the transform, so the metal gradient runs
    // across the blade and turns with the knife.
    V2 a = at.apply({-0.14f, 0}), b = at.apply({0.20f, 0});
    k.fill_mask(dilated(blade, detailed ? 1.4f : 1.0f, img.w, img.h), solid(hex(0x3B4550)));
    k.fill(blade,
           linear(a, b,
                  {{0, hex(0x9AA7B4)}, {0.45f, hex(0xF5F8FB)}, {0.6f, hex(0xD5DCE3)}, {1, hex(0x8C98A5)}}));
    if (detailed) {
        std::vector<V2> spine = {at.apply({-0.06f, -0.60f}), at.apply({-0.06f, 0.08f})};
        k.fill(stroke(spine, 1.2f), hex(0x7D8894, 0.8f));
    }
    Path guard = round_rect(-0.32f, 0.12f, 0.64f, 0.12f, 0.05f).transformed(at);
    k.fill_mask(dilated(guard, 1.0f, img.w, img.h), solid(hex(0x4A3008)));
    k.fill(guard, linear(at.apply({0, 0.12f}), hex(0xF3D27A), at.apply({0, 0.24f}), hex(0xA7761C)));
    // Blade, guard and handle meet end to end: the guard covers 0.12 to 0.24 and the handle goes
    // on to 0.94. Each is outlined just before it is filled, so its dark edge overlaps the
    // previous part and marks the joint.
    Path handle = round_rect(-0.13f, 0.24f, 0.26f, 0.70f, 0.10f).transformed(at);
    k.fill_mask(dilated(handle, 1.0f, img.w, img.h), solid(hex(0x2A1608)));
    V2 h0 = at.apply({-0.13f, 0.5f}), h1 = at.apply({0.13f, 0.5f});
    k.fill(handle, linear(h0, h1, {{0, hex(0x4E2A12)}, {0.4f, hex(0x8A5229)}, {1, hex(0x3F210D)}}));
    if (detailed)
        for (float ry : {0.40f, 0.62f, 0.84f}) {
            V2 r = at.apply({0, ry});
            k.fill(circle(r.x, r.y, s * 0.035f),
                   radial({r.x - 1, r.y - 1}, s * 0.05f, hex(0xFFFFFF), hex(0x9AA3AD)));
        }
    draw_with_shadow(img, k, detailed ? 2.5f : 1, detailed ? 3 : 1, detailed ? 3 : 1, hex(0x000000, 0.3f));
}

Image knife_face() {
    Image img = card_base(hex(0xF6F8FB), hex(0xE3E9F0));
    Image glow(img.w, img.h);
    glow.fill(circle(120, 168, 90), radial({120, 168}, 90, hex(0x9CC3E6, 0.35f), Col{}));
    img.draw(glow, 0, 0);
    // 0.55 radians is about 31.5 degrees.
    draw_knife(img, 120, 168, 100, 0.55f, true);
    Image corner(img.w, img.h);
    draw_knife(corner, 26, 44, 24, 0, false);
    img.draw(corner, 0, 0);
    img.draw(corner.rotated180(), 0, 0);
    return img;
}

// Unlike draw_knife, the scale comes before the centre. The body is a list of centre points
// widened to both sides; head, tongue, markings and eyes are then placed from those points, so
// they follow any change to the curve. The scale must be above zero.
void draw_snake(Image& img, float s_scale, float cx, float cy, bool detailed) {
    // Centre line: an S from the tail at the bottom to the head at the top.
    std::vector<V2> c;
    const int n = 220;
    for (int i = 0; i <= n; ++i) {
        float t = float(i) / n;  // 0 tail .. 1 head
        // Runs from 0.92 of the scale below the centre to 0.92 above it. For scale 112 and cy 170,
        // the tail is at 273 and the head at 67.
        float y = cy + s_scale * (1.0f - 2.0f * t) * 0.92f;
        float amp = s_scale * 0.46f * (0.55f + 0.45f * t);
        // 2.6 pi of angle gives 1.3 full swings, and the swing widens from 55% at the tail to its
        // full size at the head.
        float x = cx + amp * std::sin(t * 2.6f * kPi + 0.4f);
        c.push_back({x, y});
    }
    auto width = [&](float t) {
        // Half the body width. It grows from 0.05 of the scale at the tail to 0.22 at t = 0.87 and
        // stays there; the cap at 1 keeps the sine from dropping again towards the head.
        return s_scale * (0.05f + 0.17f * std::pow(std::sin(std::min(1.0f, t * 1.15f) * kPi * 0.5f), 0.8f));
    };
    std::vector<V2> left, right;
    for (int i = 0; i <= n; ++i) {
        // The direction comes from the points on either side, with the index held in range at the
        // ends. Its length cannot be zero for a positive scale, since y moves at every step, so
        // the division below holds.
        V2 d = c[std::min(n, i + 1)] - c[std::max(0, i - 1)];
        d = d * (1.0f / len(d));
        V2 nrm{-d.y, d.x};
        float w = width(float(i) / n);
        left.push_back(c[i] + nrm * w);
        right.push_back(c[i] - nrm * w);
    }
    // Up the left side from the tail and back down the right side, which closes the body into one
    // loop. Joining both in the same order would cross the shape over itself.
    std::vector<V2> outline = left;
    outline.insert(outline.end(), right.rbegin(), right.rend());
    Path body = positive(outline);
    V2 head = c.back();
    // Six steps back instead of one gives a steadier direction for the head.
    V2 hd = c[n] - c[n - 6];
    float ha = std::atan2(hd.y, hd.x);
    // Transforms apply from right to left: the ellipse is first pushed forward along its own axis,
    // then turned, then moved to the end of the body.
    Path headp = ellipse(0, 0, s_scale * 0.22f, s_scale * 0.17f)
                     .transformed(Affine::translate(head.x, head.y) * Affine::rotate(ha) *
                                  Affine::translate(s_scale * 0.06f, 0));
    Path all = body;
    all.add(headp);
    Image sn(img.w, img.h);
    // Tongue first, so the head covers its root.
    if (detailed) {
        // In head coordinates x points forwards. The tongue begins at 0.22 while the head reaches
        // 0.28, so its root is hidden once the body is filled.
        Affine ht = Affine::translate(head.x, head.y) * Affine::rotate(ha);
        std::vector<V2> tg = {ht.apply({s_scale * 0.22f, 0}), ht.apply({s_scale * 0.38f, 0})};
        sn.fill(stroke(tg, s_scale * 0.025f), hex(0xC62828));
        sn.fill(stroke(std::vector<V2>{ht.apply({s_scale * 0.38f, 0}),
                                       ht.apply({s_scale * 0.45f, -s_scale * 0.05f})},
                       s_scale * 0.022f),
                hex(0xC62828));
        sn.fill(stroke(std::vector<V2>{ht.apply({s_scale * 0.38f, 0}),
                                       ht.apply({s_scale * 0.45f, s_scale * 0.05f})},
                       s_scale * 0.022f),
                hex(0xC62828));
    }
    sn.fill_mask(dilated(all, detailed ? 1.8f : 1.0f, img.w, img.h), solid(hex(0x173D14)));
    // Head and body are filled as one path, so neither the outline nor the gradient shows a seam
    // at the neck.
    sn.fill(all, linear({cx - s_scale, 0}, hex(0x6CC04A), {cx + s_scale, 0}, hex(0x2F7D2A)));
    if (detailed) {
        // Diamond markings along the back.
        Image marks(img.w, img.h);
        // The markings sit every 14 points and keep away from both ends, which also keeps i - 1
        // and i + 1 within the list.
        for (int i = 12; i < n - 8; i += 14) {
            V2 d = c[i + 1] - c[i - 1];
            float a = std::atan2(d.y, d.x);
            float w = width(float(i) / n);
            // Longer along the body than across it, and sized by the local width, so the markings
            // shrink towards the tail.
            Path dm = positive({{-w * 0.9f, 0}, {0, -w * 0.6f}, {w * 0.9f, 0}, {0, w * 0.6f}})
                          .transformed(Affine::translate(c[i].x, c[i].y) * Affine::rotate(a));
            marks.fill(dm, hex(0x1E5A1B, 0.75f));
        }
        sn.draw(marks, 0, 0, 1, Blend::Atop);
        // Light along one flank.
        std::vector<V2> hl;
        for (int i = 4; i < n - 4; ++i) hl.push_back(lerp(c[i], left[i], 0.55f));
        sn.fill(stroke(hl, s_scale * 0.02f), hex(0xD9F5B0, 0.55f), Blend::Atop);
        Affine ht = Affine::translate(head.x, head.y) * Affine::rotate(ha);
        for (float side : {-1.0f, 1.0f}) {
            V2 e = ht.apply({s_scale * 0.10f, side * s_scale * 0.085f});
            sn.fill(circle(e.x, e.y, s_scale * 0.045f), hex(0xFFF6C2));
            // The pupil is narrow along the head and long across it, and is turned with the head
            // to keep that position.
            sn.fill(ellipse(0, 0, s_scale * 0.012f, s_scale * 0.035f)
                        .transformed(Affine::translate(e.x, e.y) * Affine::rotate(ha)),
                    hex(0x111111));
        }
    }
    draw_with_shadow(img, sn, detailed ? 2.5f : 1, detailed ? 3 : 1, detailed ? 3 : 1, hex(0x000000, 0.3f));
}

Image snake_face() {
    Image img = card_base(hex(0xF8F7E6), hex(0xE7EBCB));
    Image glow(img.w, img.h);
    glow.fill(circle(120, 168, 95), radial({120, 168}, 95, hex(0xB9D98A, 0.35f), Col{}));
    img.draw(glow, 0, 0);
    draw_snake(img, 112, 120, 170, true);
    Image corner(img.w, img.h);
    draw_snake(corner, 20, 26, 48, false);
    img.draw(corner, 0, 0);
    img.draw(corner.rotated180(), 0, 0);
    return img;
}

Image suit_only(int suit) {
    Image img = card_base();
    Image layer(img.w, img.h);
    Col sc = suit_color(suit);
    // Two thin rings in the suit's own colour, well outside the symbol of size 58. No index is
    // drawn, as this card stands for a suit without a rank.
    layer.fill(ring(120, 168, 86, 88), with_alpha(sc, 0.35f));
    layer.fill(ring(120, 168, 80, 80.8f), with_alpha(sc, 0.25f));
    draw_suit(layer, suit, 120, 168, 58);
    draw_with_shadow(img, layer, 0, 2, 2.5f, hex(0x000000, 0.2f));
    return img;
}

}  // namespace

Image draw_face(int suit, int rank) { return face(suit, rank); }
// Only back 0 gets the medallion with the four suits; the others show the star. The index must be
// 0 to 3.
Image draw_back(int i) { return back(kBacks[i], i == 0 ? 0 : 1); }

// Only queues work: nothing is drawn until a job runs. Loop variables are captured by value
// because they no longer exist by then. Jobs share no state apart from the per-thread colour flag,
// which is set and cleared within a single job.
void add_card_jobs(std::vector<Job>& jobs) {
    for (int s = 0; s < 4; ++s)
        for (int r = 0; r < 13; ++r) {
            // Files are named by suit number and rank index, not by the printed rank: face_0_9 is
            // the ten of suit 0.
            std::string n = std::to_string(s) + "_" + std::to_string(r);
            jobs.push_back({"Textures/Cards/face_" + n + ".png", [s, r] { return face(s, r); }});
            jobs.push_back({"Textures/Cards/skin1/face_" + n + ".png", [s, r] { return face_large(s, r); }});
            jobs.push_back(
                {"Textures/Cards/skin2/face_" + n + ".png", [s, r] { return face_four_colour(s, r); }});
            // Hearts and spades look the same with the flag set, so separate files are made for
            // clubs and diamonds alone. The skin2 faces have a fixed four-colour palette and need
            // no variant.
            if (s != Clubs && s != Diamonds) continue;
            // Sets the flag around a single drawing and clears it afterwards, since the thread may
            // go on to a job that needs the ordinary colours. The drawing has to happen inside the
            // call: a job that merely returned a function would run with the flag already cleared.
            auto four = [](auto draw) {
                t_four_colour = true;
                Image img = draw();
                t_four_colour = false;
                return img;
            };
            jobs.push_back(
                {"Textures/Cards/four/face_" + n + ".png", [=] { return four([&] { return face(s, r); }); }});
            jobs.push_back({"Textures/Cards/four/skin1/face_" + n + ".png",
                            [=] { return four([&] { return face_large(s, r); }); }});
        }
    for (int i = 0; i < 4; ++i)
        jobs.push_back({"Textures/Cards/back_" + std::to_string(i) + ".png", [i] { return draw_back(i); }});
    jobs.push_back({"Textures/Cards/gold_back.png", [] { return gold_back(); }});
    // The order is the kind number understood by joker_colors. All three face sets receive the
    // same joker pictures under their own folders.
    const char* jn[3] = {"normal", "red", "black"};
    for (int k = 0; k < 3; ++k) {
        jobs.push_back({std::string("Textures/Cards/joker_") + jn[k] + ".png", [k] { return joker(k); }});
        jobs.push_back(
            {std::string("Textures/Cards/skin1/joker_") + jn[k] + ".png", [k] { return joker(k); }});
        jobs.push_back(
            {std::string("Textures/Cards/skin2/joker_") + jn[k] + ".png", [k] { return joker(k); }});
    }
    jobs.push_back({"Textures/Cards/wild.png", [] { return wild_face(); }});
    for (int r = 0; r < 13; ++r)
        jobs.push_back({"Textures/Cards/wild_" + std::to_string(r) + ".png", [r] { return wild_rank(r); }});
    jobs.push_back({"Textures/Cards/wild_joker.png", [] { return wild_joker_face(); }});
    jobs.push_back({"Textures/Cards/knife.png", [] { return knife_face(); }});
    jobs.push_back({"Textures/Cards/snake.png", [] { return snake_face(); }});
    // No four-colour variant is queued here, so these cards use the ordinary red and near-black.
    for (int s = 0; s < 4; ++s)
        jobs.push_back(
            {"Textures/Cards/suit_only_" + std::to_string(s) + ".png", [s] { return suit_only(s); }});
}

}  // namespace art
