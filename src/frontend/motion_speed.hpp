#pragma once
// The player's animation speed: normal (the design's timings) or fast, which halves card flights
// and the deal. Kept in the key-value store under a key of our own, never in the profile. Bombs
// count real seconds whatever the speed.
namespace frontend {

inline constexpr const char* kFastAnimationsKey = "pellavo.fast_animations";
// What fast multiplies the card motion's durations by.
inline constexpr float kFastMotionScale = 0.5f;

// Off unless the player turned it on.
bool fast_animations();
void set_fast_animations(bool on);
// 1 at normal speed, kFastMotionScale when fast.
float motion_scale();

}  // namespace frontend
