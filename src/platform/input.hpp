#pragma once
// Pointer input. Hosts feed pointer events in reference-screen points (origin top-left, y down);
// the engine turns them into taps: a press on a world collider taps that object at once, a
// release over a UI element taps it (UI gets the tap before world colliders under it).
#include "platform/math.hpp"
#include "platform/object.hpp"

namespace pellavo {

struct InputState {
    int touch_count = 0;
    bool pointer_down = false;  // held now
    bool pointer_pressed_this_frame = false;
    bool pointer_released_this_frame = false;
    Vec2 pointer_position{};  // reference-screen point
};

const InputState& input();

// Host side.
void input_pointer_down(Vec2 screen_point);
void input_pointer_move(Vec2 screen_point);
void input_pointer_up(Vec2 screen_point);

// A whole tap at a point, as a finger would make it (press and release within one frame).
void tap_point(Vec2 screen_point);
// Taps this object directly, as if the finger landed on it: buttons click, toggles flip, and
// every component's on_tap runs. Returns false when the object is not active.
bool tap_object(GameObject& obj);
// Whether an object takes taps (a button, toggle, slider, or collider).
bool takes_taps(const GameObject& obj);

namespace detail {
void input_begin_frame();  // delivers queued events
void input_end_frame();
void input_reset();
bool input_pending();  // events wait for the next frame
}  // namespace detail

}  // namespace pellavo
