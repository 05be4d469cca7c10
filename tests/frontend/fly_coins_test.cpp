// The coin fly's curve and timing.
#include "frontend/fly_coins.hpp"

#include <gtest/gtest.h>

using frontend::fly_coin_seconds;
using frontend::GenerateBezierPoints;
using pellavo::Vec3;

// Sixteen segments need seventeen points. The inputs have z values 5, -7 and 9, yet every point
// comes out at z 0.
TEST(FlyCoins, TheCurveRunsFromOriginToDestinationInThePlane) {
    const Vec3 origin{10, 20, 5}, control{100, 300, -7}, destination{400, 50, 9};
    const auto pts = GenerateBezierPoints(origin, control, destination, 16);
    ASSERT_EQ(pts.size(), 17u);
    EXPECT_FLOAT_EQ(pts[0].x, 10);
    EXPECT_FLOAT_EQ(pts[0].y, 20);
    EXPECT_EQ(pts[16].x, 400);
    EXPECT_EQ(pts[16].y, 50);
    for (const Vec3& p : pts) EXPECT_EQ(p.z, 0);
    // Halfway: a quarter of each end and half the control point.
    EXPECT_NEAR(pts[8].x, 0.25f * 10 + 0.5f * 100 + 0.25f * 400, 1e-3);
    // 5 + 150 + 12.5 = 167.5.
    EXPECT_NEAR(pts[8].y, 0.25f * 20 + 0.5f * 300 + 0.25f * 50, 1e-3);
}

// The cases fit distance / 400 held between 0.8 and 1: 360 gives 0.9, 200 would give 0.5 and is
// raised to 0.8, and 10000 is cut to 1.
TEST(FlyCoins, AFlightTakesFromPointEightToOneSecond) {
    const struct {
        float apart, seconds;
    } cases[] = {{0, 0.8f}, {200, 0.8f}, {360, 0.9f}, {400, 1.0f}, {10000, 1.0f}};
    for (auto c : cases) EXPECT_FLOAT_EQ(fly_coin_seconds({0, 0}, {c.apart, 0}), c.seconds) << c.apart;
}
