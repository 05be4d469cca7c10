#pragma once
// The straight flight of a card image between two board places, used by the knife, the
// pile-kill and their undo (obstacles/flight.cpp).
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/routine.hpp"

namespace obstacles {

// Moves `image` from `from` to `to` over `seconds` along the straight line between their
// current positions, turning from `from`'s rotation to `to`'s (tilted forward by an eighth of a
// turn when `tilt`, as a blade or a card striking). At least one step always runs; the flight
// ends on the first frame that starts at or past the end. It stops early if `image` is gone.
pellavo::Routine fly_image(pellavo::Ref<pellavo::Transform> image, pellavo::Ref<pellavo::Transform> from,
                           pellavo::Ref<pellavo::Transform> to, bool tilt, float seconds);

// A copy of the ghost card under the same parent, placed on `at` and shown.
pellavo::GameObject* ghost_copy(pellavo::Transform& ghost, const pellavo::Transform& at);

}  // namespace obstacles
