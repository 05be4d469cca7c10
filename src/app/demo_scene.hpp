#pragma once
// The demo scene ("demo"): five cards deal in from a stock with a spin, turn face up, and turn
// over again with a small jump when tapped. It exercises drawing, tweens, taps and UI end to end.
//
// Layout (world units, camera at the origin): the stock (two cards face down) at (-6.6, -0.2);
// the dealt cards at x = -3.3 + 2.25 i (i = 0..4), y = -0.2, all face up about 2 s after the load.
// tests/sdl reads the screenshot at these places.

namespace pellavo::app {

inline constexpr const char* kDemoScene = "demo";

void register_demo_scene();

}  // namespace pellavo::app
