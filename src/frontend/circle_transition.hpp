#pragma once
// The circle transition of the menu and play scenes. Opening: the circle-in sound, the mask grows
// to 1000 x 1000 over 1 s with the default ease, then the scene's after-open step. Closing: the
// circle-out sound, the mask shrinks to 0 x 0 over 1 s, then the after-close step, which is the
// only place a scene loads the next one.
//
// From a closing's start the scene is on its way out: scene_closing() is true, so screens take
// no taps or keys, and a second close is refused. It ends with the scene (the owner object).
#include <functional>
#include <optional>
#include <string>

#include "platform/automation.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace frontend {

inline constexpr pellavo::Vec2 kCircleOpenSize{1000, 1000};
inline constexpr pellavo::Vec2 kCircleShutSize{0, 0};
inline constexpr float kCircleSeconds = 1.0f;

// Opens the circle. The sequence dies with owner; without a mask the wait is the same.
void open_circle(pellavo::GameObject& owner, pellavo::RectTransform* mask, std::function<void()> after_open);

// Closes the circle towards scene `to` (for reports; after_close does the load). Returns false,
// doing nothing, when owner's scene is already closing.
bool close_circle(pellavo::GameObject& owner, pellavo::RectTransform* mask, std::string to,
                  std::function<void()> after_close);

// The transition on screen, for the launcher's own variant too.
enum class TransitionPhase { opening, closing };
void note_transition(pellavo::GameObject& owner, pellavo::RectTransform* mask, TransitionPhase phase,
                     std::string to = {});
// The owner's transition has finished (an opening that ends; a closing ends with its scene).
void end_transition(pellavo::GameObject& owner);

// Whether the scene has begun closing (its owner still alive).
bool scene_closing();

// Automation: state["transition"], null or {"phase","mask":[w,h],"to"}.
pellavo::Json transition_state();

}  // namespace frontend
