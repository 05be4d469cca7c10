#pragma once
// Pointer input. Hosts feed pointer events in reference-screen points (origin top-left, y down);
// the engine turns them into taps: a press on a world collider taps that object at once, a
// release over a UI element taps it (UI gets the tap before world colliders under it). Every
// press, release, key, wheel turn and drag passes the input router (input_router.hpp) first:
// what lies under the top modal layer gets nothing.
//
// Drags: once a held pointer has moved more than kDragThreshold from its press, the press taps
// nothing any more, and the drag goes to the nearest DragHandler on the UI element the press
// landed on or its ancestors (on_begin_drag at the press point, on_drag per move, on_end_drag at
// the release). A wheel turn goes to the nearest WheelHandler above the topmost UI element under
// the pointer. Both act only where their component is the topmost UI: a dialog's backdrop over
// a list takes the press and the wheel itself.
//
// World drags: a press on the collider of an object that carries a WorldDragHandler which says
// the object may be picked up taps nothing at once. A release before the pointer moved past
// kDragThreshold taps the object then (a click); past it the drag goes to that handler, in world
// points, until the release drops it. Whenever the router stops letting input reach the object
// (a dialog opened, the board ended) the drag is cancelled and its release taps nothing.
//
// A driver (a test, the headless host) makes a drag as a press, moves in later frames, and a
// release; a move the same frame as its press is fine too, it just carries no speed.
#include <string>

#include "platform/math.hpp"
#include "platform/object.hpp"

namespace pellavo {

struct InputState {
    int touch_count = 0;
    bool pointer_down = false;  // held now
    bool pointer_pressed_this_frame = false;
    bool pointer_released_this_frame = false;
    Vec2 pointer_position{};              // reference-screen point
    bool key_pressed_this_frame = false;  // any key (screens that any key skips read this)
    bool dragging = false;                // the held pointer has moved past kDragThreshold
    bool carrying = false;                // ... and carries a world object (WorldDragHandler)
    float wheel_steps_this_frame = 0;
};

// A key that went down (not a repeat), by name: "escape", "enter", "space", "tab", "left",
// "right", "up", "down", "pageup", "pagedown", "backspace", "f11", or a lower-case letter or
// digit ("z", "u", "1").
struct KeyPress {
    std::string name;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

// How far (reference-screen units) a held pointer moves before its press becomes a drag.
constexpr float kDragThreshold = 16;

// Mixins for components that follow drags or the wheel (see above). Points are layout points.
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void on_begin_drag(Vec2 press_point) = 0;
    virtual void on_drag(Vec2 point) = 0;
    virtual void on_end_drag(Vec2 point) = 0;
};

// Components that answer keys. Each key goes to the enabled handlers on active objects that the
// input router lets it reach (input_router.hpp: the top modal layer's objects, or the scene's and
// a taking board's when no modal layer is up), the newest object first, until one returns true.
// To take keys, a screen puts a KeyHandler on an object of its own layer (a dialog's, a window's)
// or of the scene, and returns true only for the keys it acted on; it needs no check of what else
// is on screen.
class KeyHandler {
  public:
    virtual ~KeyHandler() = default;
    virtual bool on_key(const KeyPress& key) = 0;
};

// A world object that can be picked up and moved (see above). Points are world points.
class WorldDragHandler {
  public:
    virtual ~WorldDragHandler() = default;
    // Whether a press on the object now may become a drag; false: the press taps at once.
    virtual bool can_pick_up() = 0;
    virtual void on_pick_up(Vec2 press_point) = 0;
    virtual void on_carry(Vec2 point) = 0;
    virtual void on_drop(Vec2 point) = 0;
    // The router took the pointer away mid-drag (or the object went): put it back.
    virtual void on_drag_cancelled() = 0;
};

class WheelHandler {
  public:
    virtual ~WheelHandler() = default;
    // steps > 0: towards the end (down or right), one step per notch.
    virtual void on_wheel(Vec2 point, float steps) = 0;
};

const InputState& input();

// Host side.
void input_pointer_down(Vec2 screen_point);
void input_pointer_move(Vec2 screen_point);
void input_pointer_up(Vec2 screen_point);
// A key went down (not a repeat); with no name it only counts as "some key".
void input_key_down();
void input_key(KeyPress key);
void input_wheel(Vec2 screen_point, float steps);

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
