#pragma once
// The coin fly: a burst of coins from a rectangle to the coin icon, each on its own slightly
// scattered curve, leaving one after another. The result screen, the bonus dialog and the coin
// shop each call it with their own holder, template and icon.
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace frontend {

// segments + 1 points on the quadratic curve from origin through control to destination, in the
// plane z = 0 (the inputs' z is ignored). t is stepped by adding 1 / segments, so the points
// match the curve the coins have always flown.
std::vector<pellavo::Vec3> GenerateBezierPoints(pellavo::Vec3 origin, pellavo::Vec3 control,
                                                pellavo::Vec3 destination, int segments);

// Seconds each coin takes between two layout points: 0.25 s per 100 units, from 0.8 to 1.
float fly_coin_seconds(pellavo::Vec2 from, pellavo::Vec2 to);

inline constexpr int kFlyCoinCount = 30;

// Plays the coin sound and sends kFlyCoinCount copies of `flyGold` (an object with a rectangle
// and an image) from the centre of `from` to the centre of `iconGold`, as children of `holder`
// (whose rectangle should cover the screen, as a dialog's backdrop does). Each coin destroys
// itself when it lands. Returns the coins made, for callers that watch them.
std::vector<pellavo::Ref<pellavo::GameObject>> FlyCoins(pellavo::GameObject& holder,
                                                        const pellavo::GameObject& flyGold,
                                                        const pellavo::RectTransform& from,
                                                        const pellavo::RectTransform& iconGold);

}  // namespace frontend
