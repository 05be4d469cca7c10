/*
 * Builds each emblem as a single Path from overlapping closed sub-paths. The result relies on the
 * nonzero fill rule: overlaps merge only while every part winds the same way, and an even-odd fill
 * would punch holes where parts cross. Hand-written outlines therefore run clockwise on screen,
 * point lists go through positive(), and parts that come out backwards are reversed. Each function
 * returns a fresh Path and shares no state.
 */
#include "shapes.hpp"

namespace art {

bool suit_is_red(int suit) { return suit == Diamonds || suit == Hearts; }

static Path heart() {
    // Right half from the notch to the tip, then mirrored.
    Path p;
    // The left half repeats the right half's points in reverse order with x negated, so an edit to
    // one side needs the same edit on the other.
    p.move(0, -0.52f);
    p.cubic(0.06f, -0.80f, 0.30f, -0.92f, 0.52f, -0.90f);
    p.cubic(0.82f, -0.88f, 1.0f, -0.66f, 1.0f, -0.36f);
    p.cubic(1.0f, 0.06f, 0.52f, 0.42f, 0.0f, 0.94f);
    p.cubic(-0.52f, 0.42f, -1.0f, 0.06f, -1.0f, -0.36f);
    p.cubic(-1.0f, -0.66f, -0.82f, -0.88f, -0.52f, -0.90f);
    p.cubic(-0.30f, -0.92f, -0.06f, -0.80f, 0, -0.52f);
    p.close();
    return p;
}

// The foot always sits at y = 1. The first control point lies straight below the top corner, so
// the side leaves vertically, and the second pulls in to 45% of the foot's half width (0.40 gives
// 0.18) to make the flare.
static Path stem(float top, float half_top, float half_base) {
    Path p;
    p.move(-half_top, top);
    p.cubic(-half_top, top + 0.38f, -half_base * 0.45f, 0.88f, -half_base, 1.0f);
    p.line(half_base, 1.0f);
    p.cubic(half_base * 0.45f, 0.88f, half_top, top + 0.38f, half_top, top);
    p.close();
    return p.reversed();  // drawn anticlockwise above; flip to add under nonzero
}

static Path spade() {
    Path p;
    p.move(0, -1.0f);
    p.cubic(0.22f, -0.66f, 0.96f, -0.34f, 0.96f, 0.16f);
    p.cubic(0.96f, 0.46f, 0.76f, 0.64f, 0.50f, 0.64f);
    p.cubic(0.26f, 0.64f, 0.08f, 0.52f, 0.0f, 0.38f);
    p.cubic(-0.08f, 0.52f, -0.26f, 0.64f, -0.50f, 0.64f);
    p.cubic(-0.76f, 0.64f, -0.96f, 0.46f, -0.96f, 0.16f);
    p.cubic(-0.96f, -0.34f, -0.22f, -0.66f, 0, -1.0f);
    p.close();
    // The body's lower notch is at y = 0.38, so a stem starting at 0.30 overlaps it and leaves no
    // gap.
    p.add(stem(0.30f, 0.07f, 0.40f));
    return p;
}

static Path club() {
    Path p;
    p.add(circle(0, -0.50f, 0.43f));
    p.add(circle(-0.50f, 0.17f, 0.43f));
    p.add(circle(0.50f, 0.17f, 0.43f));
    // The two lower circles stop 0.07 short of the centre line on each side (0.50 - 0.43), so this
    // kite fills the hole between the three lobes.
    p.add(positive({{0, -0.3f}, {0.35f, 0.2f}, {0, 0.45f}, {-0.35f, 0.2f}}));
    p.add(stem(0.25f, 0.08f, 0.40f));
    return p;
}

static Path diamond() {
    Path p;
    p.move(0, -1.0f);
    // Each control point lies slightly inside the straight edge between its corners, which makes
    // the sides curve inwards.
    p.quad(0.38f, -0.42f, 0.82f, 0);
    p.quad(0.38f, 0.42f, 0, 1.0f);
    p.quad(-0.38f, 0.42f, -0.82f, 0);
    p.quad(-0.38f, -0.42f, 0, -1.0f);
    p.close();
    return p;
}

Path suit_shape(int suit) {
    switch (suit) {
        case Clubs:
            return club();
        case Spades:
            return spade();
        case Diamonds:
            return diamond();
        // Hearts and any value outside the enum both end up here.
        default:
            return heart();
    }
}

Path star_shape(int points, float r_out, float r_in, float rotation) {
    std::vector<V2> pts;
    // Even steps are tips and odd steps are notches, kPi / points apart. Five points give ten
    // vertices 36 degrees apart, the first a tip at `rotation`.
    for (int i = 0; i < points * 2; ++i) {
        float a = rotation + kPi * i / points;
        float r = (i % 2) ? r_in : r_out;
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return positive(pts);
}

Path crown_shape() {
    Path p;
    // Body with five points, the outer ones leaning out.
    p.add(positive({{-0.80f, 0.40f},
                    {-0.98f, -0.42f},
                    {-0.50f, -0.02f},
                    {-0.30f, -0.62f},
                    {0.0f, -0.12f},
                    {0.30f, -0.62f},
                    {0.50f, -0.02f},
                    {0.98f, -0.42f},
                    {0.80f, 0.40f}}));
    p.add(circle(-0.98f, -0.48f, 0.11f));
    p.add(circle(-0.30f, -0.68f, 0.11f));
    p.add(circle(0.30f, -0.68f, 0.11f));
    p.add(circle(0.98f, -0.48f, 0.11f));
    p.add(circle(0.0f, -0.80f, 0.13f));
    // The centre spike is a separate piece: the body has a valley at (0, -0.12), and this reaches
    // from just below it up into the middle ball.
    p.add(positive({{-0.12f, -0.70f}, {0.12f, -0.70f}, {0.06f, -0.10f}, {-0.06f, -0.10f}}));
    p.add(round_rect(-0.86f, 0.36f, 1.72f, 0.36f, 0.06f));
    return p;
}

Path tiara_shape() {
    Path p;
    // A curved band with three rounded arches and pearls.
    Path band;
    band.move(-0.92f, 0.30f);
    band.quad(0, 0.10f, 0.92f, 0.30f);
    band.line(0.86f, 0.62f);
    band.quad(0, 0.44f, -0.86f, 0.62f);
    band.close();
    p.add(band);
    Path arches;
    arches.move(-0.90f, 0.32f);
    arches.cubic(-0.92f, -0.10f, -0.62f, -0.30f, -0.46f, -0.06f);
    arches.cubic(-0.40f, -0.55f, -0.16f, -0.72f, 0.0f, -0.74f);
    arches.cubic(0.16f, -0.72f, 0.40f, -0.55f, 0.46f, -0.06f);
    arches.cubic(0.62f, -0.30f, 0.92f, -0.10f, 0.90f, 0.32f);
    arches.quad(0, 0.12f, -0.90f, 0.32f);
    arches.close();
    p.add(arches);
    p.add(circle(0, -0.86f, 0.12f));
    p.add(circle(-0.50f, -0.26f, 0.08f));
    p.add(circle(0.50f, -0.26f, 0.08f));
    p.add(circle(-0.90f, 0.0f, 0.08f));
    p.add(circle(0.90f, 0.0f, 0.08f));
    return p;
}

Path shield_shape() {
    Path p;
    p.move(-0.78f, -0.80f);
    p.quad(0, -0.62f, 0.78f, -0.80f);
    p.line(0.78f, -0.05f);
    p.cubic(0.78f, 0.45f, 0.40f, 0.75f, 0.0f, 0.95f);
    p.cubic(-0.40f, 0.75f, -0.78f, 0.45f, -0.78f, -0.05f);
    p.close();
    return p;
}

// The feet of all three points end at y = 0.46, inside the brim that starts at 0.42. Mirroring the
// left point flips its winding, hence the reversal of the right one.
Path jester_hat() {
    Path p;
    // Brim band.
    p.add(round_rect(-0.78f, 0.42f, 1.56f, 0.30f, 0.10f));
    // Left point drooping outwards.
    Path l;
    l.move(-0.74f, 0.46f);
    l.cubic(-0.80f, 0.00f, -0.96f, -0.30f, -1.00f, -0.10f);
    l.cubic(-0.85f, -0.62f, -0.45f, -0.40f, -0.22f, 0.46f);
    l.close();
    p.add(l);
    Path r = l.transformed(Affine::scale(-1, 1)).reversed();
    p.add(r);
    Path c;
    c.move(-0.34f, 0.46f);
    c.cubic(-0.36f, -0.20f, -0.20f, -0.74f, 0.10f, -0.86f);
    c.cubic(0.00f, -0.50f, 0.30f, -0.10f, 0.34f, 0.46f);
    c.close();
    p.add(c);
    return p;
}

// Each centre sits 0.04 above the tip of its point in jester_hat(), so the two must be changed
// together.
std::vector<V2> jester_bells() { return {{-1.00f, -0.14f}, {0.10f, -0.90f}, {1.00f, -0.14f}}; }

Path arrow_up() {
    return positive({{0, -0.95f},
                     {0.80f, -0.05f},
                     {0.30f, -0.05f},
                     {0.30f, 0.90f},
                     {-0.30f, 0.90f},
                     {-0.30f, -0.05f},
                     {-0.80f, -0.05f}});
}

}  // namespace art
