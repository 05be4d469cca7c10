#pragma once
// The demo scene ("demo"): five cards deal in from a stock with a spin, turn face up, and turn
// over again with a small jump when tapped. It exercises drawing, tweens, taps and UI end to end.
//
// Layout (world units, camera at the origin): the stock (two cards face down) at (-7.6, -0.4);
// the dealt cards at x = -4.4, -2.2, 0, 2.2, 4.4, y = -0.4, all face up about 2 s after the load.
// tests/sdl reads the screenshot at these places.

namespace pellavo::app {

inline constexpr const char* kDemoScene = "demo";

void register_demo_scene();

}  // namespace pellavo::app
