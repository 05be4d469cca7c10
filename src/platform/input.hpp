#pragma once
// Pointer input. Hosts feed pointer events in reference-screen points (origin top-left, y down);
// the engine turns them into taps: a press on a world collider taps that object at once, a
// release over a UI element taps it (UI gets the tap before world colliders under it).
// Key presses are kept for one frame; game code reads them and maps them to its own actions.
#include <cstdint>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"

namespace pellavo {

// Keys the game may map to actions; hosts translate their own key codes into these.
enum class Key : std::int32_t {
    unknown = 0,
    enter = 13,
    escape = 27,
    space = 32,
    a = 'a',
    b,
    c,
    d,
    e,
    f,
    g,
    h,
    i,
    j,
    k,
    l,
    m,
    n,
    o,
    p,
    q,
    r,
    s,
    t,
    u,
    v,
    w,
    x,
    y,
    z,
};

struct KeyPress {
    Key key = Key::unknown;
    bool ctrl = false;  // Control, or the command key where the host has one
    bool shift = false;
    bool alt = false;
    bool repeat = false;  // sent again by a held key
};

struct InputState {
    int touch_count = 0;
    bool pointer_down = false;  // held now
    bool pointer_pressed_this_frame = false;
    bool pointer_released_this_frame = false;
    Vec2 pointer_position{};                        // reference-screen point
    std::vector<KeyPress> keys_pressed_this_frame;  // oldest first
};

const InputState& input();

// Host side.
void input_pointer_down(Vec2 screen_point);
void input_pointer_move(Vec2 screen_point);
void input_pointer_up(Vec2 screen_point);
void input_key_down(KeyPress key);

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
}  // namespace detail

}  // namespace pellavo
