#pragma once
// Who may take input now. Every screen that covers another (a dialog, an advert, a window, a
// stage screen, the closing circle) pushes a layer for as long as it is on screen, and the board
// is a layer of its own over the scene. The scene itself is the bottom of the stack and has no
// entry.
//
// The top modal layer takes every press, release, key, wheel turn and drag; nothing below it
// gets any. A layer that is not modal (the board) leaves the scene beneath it reachable, and
// while it does not take input (a board that is dealing or has ended) its own objects get none.
// An object belongs to the highest layer one of whose roots is the object or an ancestor; an
// object in no layer belongs to the scene. A layer with no roots (the headless advert) covers
// everything and offers nothing.
//
// Counts and flags that used to be kept by hand (how many dialogs are up, whether any is) are
// read from here. Layers whose roots have all been destroyed drop out by themselves, so a scene
// change leaves no stale layer; a layer with no roots is popped by its owner.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/object.hpp"

namespace pellavo {

using InputLayerId = std::uint64_t;

enum class LayerKind {
    board,       // not modal; takes input only while it takes moves
    dialog,      // a dialog that slides in and out
    window,      // a window shown without a slide (goals window, gift window, waiting overlay)
    advert,      // an advert on screen
    screen,      // a full screen over the scene (a keeper screen)
    transition,  // the circle closing over a scene
};
const char* layer_kind_name(LayerKind kind);

struct InputLayerInfo {
    InputLayerId id = 0;
    std::string name;
    LayerKind kind = LayerKind::dialog;
    bool modal = true;
    bool taking = true;                 // a board layer: whether it takes input now
    bool closing = false;               // leaving the screen: still modal, no longer counted as up
    std::uint64_t opened_at_press = 0;  // press_serial() when pushed
};

// Pushes a layer on top. Roots may be added later (a window built after it is announced).
InputLayerId push_input_layer(const std::string& name, LayerKind kind, std::vector<GameObject*> roots = {});
void add_input_layer_root(InputLayerId id, GameObject* root);
// Removes the layer wherever it is in the stack; unknown or gone ids are ignored.
void pop_input_layer(InputLayerId id);
bool input_layer_up(InputLayerId id);
void set_input_layer_taking(InputLayerId id, bool taking);
// A layer whose owner knows best (the board: while it takes moves) answers through this, asked
// whenever an input is routed.
void set_input_layer_taking_check(InputLayerId id, std::function<bool()> check);
void set_input_layer_closing(InputLayerId id, bool closing);
// A layer whose end its owner cannot always announce (a slide-out tween that may be killed)
// drops out as soon as this answers false.
void set_input_layer_alive_check(InputLayerId id, std::function<bool()> alive);
std::optional<InputLayerInfo> input_layer(InputLayerId id);

// The stack, bottom first (the scene is not listed).
std::vector<InputLayerInfo> input_layers();
// The top modal layer, or null when the scene (and a taking board) takes input.
const InputLayerInfo* top_modal_layer();
// What a refused input met: the top modal layer's name, or the board's when it takes no input.
std::string refusing_layer_name(const GameObject& obj);
// How many layers of this kind are up and not closing.
int count_input_layers(LayerKind kind);
// Whether a modal layer other than a transition is up: a dialog, window, advert or screen.
bool modal_screen_up();

// Whether input reaches the object now (see above). Inactive objects take nothing either.
bool input_reaches(const GameObject& obj);

// Presses delivered since boot; a layer remembers the count when pushed, so the press that
// opened it is never taken for a press on it.
std::uint64_t press_serial();

// How a routed tap ended.
enum class RouteResult { taken, refused, not_shown };
// A tap on the object as a finger landing on it would make, checked by the router first: a
// driver's (automation's) way in. Refused taps do nothing.
RouteResult route_tap(GameObject& obj);

// The last named key delivered: whether a handler took it, and if not, what refused it (the top
// layer's name, "scene" when nothing answered).
struct KeyOutcome {
    bool delivered = false;  // a key was delivered since the last reset_key_outcome()
    bool taken = false;
    std::string layer;
};
const KeyOutcome& last_key_outcome();
void reset_key_outcome();

namespace detail {
void input_router_reset();
void input_router_count_press();
void input_router_note_key(bool taken, const std::string& layer);
}  // namespace detail

}  // namespace pellavo
