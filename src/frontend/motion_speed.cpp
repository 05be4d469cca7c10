#include "frontend/motion_speed.hpp"

#include "platform/kv_store.hpp"

namespace frontend {

// Stored as 1 (fast) or 2 (normal): a missing key reads 0, which keeps the design's timings.
bool fast_animations() { return pellavo::prefs().get_int(kFastAnimationsKey, 0) == 1; }
void set_fast_animations(bool on) { pellavo::prefs().set_int(kFastAnimationsKey, on ? 1 : 2); }
float motion_scale() { return fast_animations() ? kFastMotionScale : 1.0f; }

}  // namespace frontend
