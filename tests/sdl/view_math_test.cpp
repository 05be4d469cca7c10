#include "platform/sdl/view_math.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace pellavo;
using namespace pellavo::sdl;

namespace {

// A 1.5 x 2.1 card quad turned by q about its centre at `at`, projected by the default camera.
std::array<Vec2, 4> projected_card(const Quat& q, Vec3 at = {}, const Camera& cam = Camera{}) {
    auto local = sprite_local_corners({1.5f, 2.1f}, {0.5f, 0.5f});
    std::array<Vec2, 4> out;
    for (int i = 0; i < 4; ++i) out[i] = project(cam, at + q * local[i]);
    return out;
}

}  // namespace

TEST(Letterbox, FitsTheReferenceScreenCentred) {
    struct Case {
        int w, h;
        float x, y, vw, vh, scale;
    };
    const Case cases[] = {
        {1920, 1080, 0, 0, 1920, 1080, 1},
        {1280, 720, 0, 0, 1280, 720, 2.f / 3},
        {1280, 800, 0, 40, 1280, 720, 2.f / 3},  // bars top and bottom
        {2560, 1080, 320, 0, 1920, 1080, 1},     // bars left and right
        {1000, 1000, 0, 218.75f, 1000, 562.5f, 1000.f / 1920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Viewport v = letterbox(c.w, c.h);
        EXPECT_NEAR(v.x, c.x, 1e-3);
        EXPECT_NEAR(v.y, c.y, 1e-3);
        EXPECT_NEAR(v.w, c.vw, 1e-3);
        EXPECT_NEAR(v.h, c.vh, 1e-3);
        EXPECT_NEAR(v.scale, c.scale, 1e-6);
    }
    // A minimised window draws nothing and still maps points without dividing by zero.
    Viewport empty = letterbox(0, 0);
    EXPECT_EQ(empty.w, 0);
    Vec2 p = empty.to_reference({10, 10});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(Letterbox, WindowPointsMapBackToReferencePoints) {
    Viewport v = letterbox(1280, 800);  // 40 px bar on top
    Vec2 r = window_to_reference(v, {640, 400});
    EXPECT_NEAR(r.x, 960, 1e-3);
    EXPECT_NEAR(r.y, 540, 1e-3);
    r = window_to_reference(v, {0, 40});
    EXPECT_NEAR(r.x, 0, 1e-3);
    EXPECT_NEAR(r.y, 0, 1e-3);
    // A click in the bar lands off the reference screen, not on its edge.
    EXPECT_LT(window_to_reference(v, {100, 10}).y, 0);
    // High-DPI: the window is measured in points, the renderer in twice as many pixels.
    Viewport hi = letterbox(2560, 1600);
    r = window_to_reference(hi, {640, 400}, 2);
    EXPECT_NEAR(r.x, 960, 1e-3);
    EXPECT_NEAR(r.y, 540, 1e-3);
    // to_pixels undoes to_reference.
    Vec2 px = v.to_pixels({123, 456});
    Vec2 back = v.to_reference(px);
    EXPECT_NEAR(back.x, 123, 1e-3);
    EXPECT_NEAR(back.y, 456, 1e-3);
}

TEST(Projection, OrthographicHundredPointsPerUnitYDown) {
    Camera cam;
    Vec2 c = project(cam, {0, 0, 0});
    EXPECT_NEAR(c.x, 960, 1e-4);
    EXPECT_NEAR(c.y, 540, 1e-4);
    Vec2 p = project(cam, {1, 1, 7});  // depth does not move a point
    EXPECT_NEAR(p.x, 1060, 1e-4);
    EXPECT_NEAR(p.y, 440, 1e-4);
    // The view is exactly the 19.2 x 10.8 unit rectangle around the camera.
    Vec2 corner = project(cam, {-9.6f, 5.4f, 0});
    EXPECT_NEAR(corner.x, 0, 1e-3);
    EXPECT_NEAR(corner.y, 0, 1e-3);
    cam.position = {2, -1};
    cam.half_height = 2.7f;  // zoomed in twice
    Vec2 q = project(cam, {3, -1, 0});
    EXPECT_NEAR(q.x, 960 + 200, 1e-3);
    EXPECT_NEAR(q.y, 540, 1e-3);
}

TEST(Culling, ACardShowsItsFaceOnlyFromTheFront) {
    struct Case {
        const char* what;
        Quat q;
        bool front;
    };
    const Case cases[] = {
        {"unturned", Quat::identity(), true},
        {"spun 90 about z", Quat::euler(0, 0, 90), true},
        {"spun 200 about z", Quat::euler(0, 0, 200), true},
        {"turned 180 about y", Quat::euler(0, 180, 0), false},
        {"turned 180 about x", Quat::euler(180, 0, 0), false},
        {"turned 80 about y", Quat::euler(0, 80, 0), true},
        {"turned 100 about y", Quat::euler(0, 100, 0), false},
        {"edge-on at 90 about y", Quat::euler(0, 90, 0), false},
        {"turned 180 about y twice (a back inside a turned card)",
         Quat::euler(0, 180, 0) * Quat::euler(0, 180, 0), true},
        {"face down and spun about z", Quat::euler(0, 0, 45) * Quat::euler(0, 180, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(front_facing(projected_card(c.q, {2, -1, 0})), c.front);
    }
}

TEST(Culling, FaceAndBackBackToBackShowExactlyOne) {
    for (float turn = 0; turn < 360; turn += 7.5f) {
        Quat card = Quat::euler(0, turn, 0);
        bool face = front_facing(projected_card(card));
        bool back = front_facing(projected_card(card * Quat::euler(0, 180, 0)));
        SCOPED_TRACE(turn);
        if (std::abs(turn - 90) < 1e-3 || std::abs(turn - 270) < 1e-3)
            EXPECT_FALSE(face || back);  // edge-on
        else
            EXPECT_NE(face, back);
    }
}

TEST(SpriteQuad, PivotAndFlipPlaceCornersAndTexture) {
    auto c = sprite_local_corners({2, 4}, {0.5f, 0});  // pivot at the bottom centre
    EXPECT_EQ(c[0], (Vec3{-1, 0, 0}));
    EXPECT_EQ(c[2], (Vec3{1, 4, 0}));
    auto uv = sprite_uvs(false, false);
    EXPECT_EQ(uv[0], (Vec2{0, 1}));  // bottom-left corner samples the last texture row
    EXPECT_EQ(uv[2], (Vec2{1, 0}));
    auto fx = sprite_uvs(true, false);
    EXPECT_EQ(fx[0], (Vec2{1, 1}));
    EXPECT_EQ(fx[1], (Vec2{0, 1}));
    auto fy = sprite_uvs(false, true);
    EXPECT_EQ(fy[0], (Vec2{0, 0}));
    EXPECT_EQ(fy[3], (Vec2{0, 1}));
}

TEST(DrawOrder, SortingOrderThenFartherFirstThenOlder) {
    std::vector<DrawKey> keys = {
        {1, 0.0f, 1},                  // higher sorting order: last, whatever its depth
        {0, -1.0f, 2},                 // nearest of order 0
        {0, 5.0f, 3},                  // farthest of order 0: first
        {0, 0.0f, 5},   {0, 0.0f, 4},  // same order and depth: older first
        {-3, -9.0f, 6},
    };
    std::sort(keys.begin(), keys.end(), draws_before);
    std::vector<std::uint64_t> order;
    for (auto& k : keys) order.push_back(k.creation);
    EXPECT_EQ(order, (std::vector<std::uint64_t>{6, 3, 4, 5, 2, 1}));
}

TEST(ImageLayout, LayoutRectsAreFlippedIntoTheViewport) {
    Viewport v = letterbox(1280, 800);
    ScreenRect r = layout_to_pixels(v, Rect{0, 0, 1920, 108});  // bottom tenth of the canvas
    EXPECT_NEAR(r.x, 0, 1e-3);
    EXPECT_NEAR(r.y, 40 + 648, 1e-3);
    EXPECT_NEAR(r.w, 1280, 1e-3);
    EXPECT_NEAR(r.h, 72, 1e-3);
}

TEST(ImageLayout, PreserveAspectCentresTheLargestFit) {
    ScreenRect wide = fit_aspect({0, 0, 400, 100}, 128, 128);
    EXPECT_EQ(wide, (ScreenRect{150, 0, 100, 100}));
    ScreenRect tall = fit_aspect({10, 10, 100, 400}, 256, 96);
    EXPECT_NEAR(tall.w, 100, 1e-4);
    EXPECT_NEAR(tall.h, 37.5f, 1e-4);
    EXPECT_NEAR(tall.y, 10 + (400 - 37.5f) / 2, 1e-4);
    EXPECT_EQ(fit_aspect({1, 2, 3, 4}, 0, 10), (ScreenRect{1, 2, 3, 4}));  // no image size: unchanged
}

TEST(ImageLayout, NineSliceKeepsBordersAndShrinksThemWhenTooSmall) {
    SliceAxis a = slice_axis(100, 300, 256, 40, 20);
    EXPECT_EQ(a.dst, (std::array<float, 4>{100, 120, 380, 400}));
    EXPECT_EQ(a.src, (std::array<float, 4>{0, 40, 216, 256}));
    // Narrower than both borders: they meet in the middle, the centre vanishes.
    SliceAxis s = slice_axis(0, 30, 256, 40, 40);
    EXPECT_EQ(s.dst, (std::array<float, 4>{0, 15, 15, 30}));
    // A border wider than half the image is cut to half.
    SliceAxis b = slice_axis(0, 500, 60, 40, 40);
    EXPECT_EQ(b.src, (std::array<float, 4>{0, 30, 30, 60}));
}

TEST(ImageLayout, LinearFillsFromLeftAndFromBottom) {
    ScreenRect r{10, 20, 200, 100};
    FillPart h = linear_fill(r, 0.25f, false);
    EXPECT_EQ(h.dst, (ScreenRect{10, 20, 50, 100}));
    EXPECT_FLOAT_EQ(h.u1, 0.25f);
    FillPart v = linear_fill(r, 0.25f, true);
    EXPECT_EQ(v.dst, (ScreenRect{10, 95, 200, 25}));  // bottom quarter (y down)
    EXPECT_FLOAT_EQ(v.v0, 0.75f);
    EXPECT_FLOAT_EQ(v.v1, 1);
    EXPECT_EQ(linear_fill(r, 3, false).dst, r);  // clamped
    EXPECT_EQ(linear_fill(r, -1, true).dst.h, 0);
}

TEST(ImageLayout, RadialFillRunsClockwiseFromTwelveAlongTheEdge) {
    EXPECT_TRUE(radial_fill_polygon(0).empty());
    auto quarter = radial_fill_polygon(0.25f);
    ASSERT_EQ(quarter.size(), 4u);
    EXPECT_EQ(quarter[0], (Vec2{0.5f, 0.5f}));  // centre
    EXPECT_NEAR(quarter[1].x, 0.5f, 1e-5);      // twelve o'clock
    EXPECT_NEAR(quarter[1].y, 0, 1e-5);
    EXPECT_NEAR(quarter[2].x, 1, 1e-5);  // top-right corner
    EXPECT_NEAR(quarter[2].y, 0, 1e-5);
    EXPECT_NEAR(quarter[3].x, 1, 1e-5);  // three o'clock
    EXPECT_NEAR(quarter[3].y, 0.5f, 1e-5);
    auto full = radial_fill_polygon(1);
    ASSERT_EQ(full.size(), 7u);  // centre, top, four corners, back to the top
    EXPECT_NEAR(full.back().x, 0.5f, 1e-5);
    EXPECT_NEAR(full.back().y, 0, 1e-5);
    for (auto& p : full) {
        EXPECT_GE(p.x, -1e-5);
        EXPECT_LE(p.x, 1 + 1e-5);
    }
}

namespace {
void expect_near(Vec2 a, Vec2 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}
}  // namespace

TEST(UiTurn, ARectTurnsAboutItsPivot) {
    // 100 x 50 with its pivot at the centre (50, 25), turned 30 degrees (y up, counter-clockwise).
    PlaneTurn t = PlaneTurn{}.nested({50, 25}, 30);
    const float c = std::cos(30 * kDeg2Rad), s = std::sin(30 * kDeg2Rad);
    auto turned = [&](Vec2 p) {
        return Vec2{50 + c * (p.x - 50) - s * (p.y - 25), 25 + s * (p.x - 50) + c * (p.y - 25)};
    };
    for (Vec2 corner : {Vec2{0, 0}, Vec2{100, 0}, Vec2{100, 50}, Vec2{0, 50}})
        expect_near(t.apply(corner), turned(corner));
    expect_near(t.apply({100, 25}), {50 + 50 * c, 25 + 50 * s});  // the right edge's middle rises
    expect_near(t.apply({50, 25}), {50, 25});                     // the pivot stays
    EXPECT_TRUE(t.rotates());
    // A pivot at the lower-left corner keeps that corner and swings the rest.
    PlaneTurn corner = PlaneTurn{}.nested({0, 0}, 90);
    expect_near(corner.apply({100, 0}), {0, 100});
    expect_near(corner.apply({100, 50}), {-50, 100});
}

TEST(UiTurn, AChildTurnsInsideItsTurnedParent) {
    // Parent turns 90 about the origin; the child turns another 90 about (10, 0), a point of the
    // unturned layout. (20, 0): child turn -> (10, 10), then the parent's -> (-10, 10).
    PlaneTurn parent = PlaneTurn{}.nested({0, 0}, 90);
    PlaneTurn child = parent.nested({10, 0}, 90);
    expect_near(child.apply({20, 0}), {-10, 10});
    EXPECT_NEAR(child.degrees, 180, 1e-4);
    // The child's pivot goes where the parent alone takes it.
    expect_near(child.apply({10, 0}), parent.apply({10, 0}));
    // Parent 20 + child 10 about the same pivot is one 30-degree turn.
    PlaneTurn both = PlaneTurn{}.nested({5, 5}, 20).nested({5, 5}, 10);
    PlaneTurn once = PlaneTurn{}.nested({5, 5}, 30);
    expect_near(both.apply({105, 55}), once.apply({105, 55}));
    // Turns that cancel about different pivots leave a plain shift: still upright, moved.
    PlaneTurn shift = PlaneTurn{}.nested({0, 0}, 90).nested({10, 0}, -90);
    EXPECT_FALSE(shift.rotates());
    expect_near(shift.apply({0, 0}), {-10, 10});  // (p - pivot) + parent-turned pivot
    // Unturned stays exact (the fast upright path).
    auto corners = turned_corners({10, 20, 30, 40}, PlaneTurn{});
    EXPECT_EQ(upright_rect(corners), (ScreenRect{10, 20, 30, 40}));
    EXPECT_FALSE(upright_rect(turned_corners({10, 20, 30, 40}, PlaneTurn{}.nested({25, 40}, 30))));
    // Half a turn is upside down, not an upright copy.
    EXPECT_FALSE(upright_rect(turned_corners({10, 20, 30, 40}, PlaneTurn{}.nested({25, 40}, 180))));
}

TEST(UiTurn, LayoutTurnsAreCounterClockwiseOnScreen) {
    // A 100 x 50 layout rect centred at (960, 540) in a 960 x 540 window (half scale).
    Viewport v = letterbox(960, 540);
    PlaneTurn t = pixel_turn_nested(v, PlaneTurn{}, {960, 540}, 30);
    ScreenRect px = layout_to_pixels(v, Rect{910, 515, 100, 50});
    auto c = turned_corners(px, t);
    // Its pivot is the window centre; the right edge's middle goes up (smaller y) on screen.
    Vec2 right_mid = t.apply({px.x + px.w, px.y + px.h / 2});
    expect_near(right_mid, {480 + 25 * std::cos(30 * kDeg2Rad), 270 - 25 * std::sin(30 * kDeg2Rad)});
    // Turning keeps the quad's winding, so it is not taken for a mirrored one.
    EXPECT_GT(signed_area_screen(c), 0);
    EXPECT_NEAR(signed_area_screen(c), 2 * 50 * 25, 1e-1);
}

TEST(TextWrap, BreaksAtTheLastFittingSpaceAndNewlines) {
    // Ten pixels a byte.
    auto measure = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"AB CD", 50, {"AB CD"}},  // exactly the width: one line
        {"AB CD", 49, {"AB", "CD"}},
        {"AB CD EF", 50, {"AB CD", "EF"}},
        {"AB\nCD", 1000, {"AB", "CD"}},
        {"AB CD", 0, {"AB CD"}},               // no width: newlines only
        {"ABCDEFG", 30, {"ABC", "DEF", "G"}},  // a word wider than the line is cut
        {"A ABCDEFG", 30, {"A", "ABC", "DEF", "G"}},
        {"AB\n\nCD", 100, {"AB", "", "CD"}},
        {"", 100, {""}},
        {"X", 1, {"X"}},  // at least one character a line, never an endless loop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.width));
        EXPECT_EQ(wrap_lines(c.text, c.width, measure), c.lines);
    }
    // Multi-byte characters are never split.
    auto lines = wrap_lines("\xC3\xA9\xC3\xA9\xC3\xA9", 40, measure);  // three 2-byte letters
    EXPECT_EQ(lines, (std::vector<std::string>{"\xC3\xA9\xC3\xA9", "\xC3\xA9"}));
}
