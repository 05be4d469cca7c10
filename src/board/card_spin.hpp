#pragma once
// The spin of a card image leaving (it turns about its face and shrinks to nothing) or coming
// back (it turns the other way and grows to full size): board cards, the pile's top and a web's
// shard all spin the same (board/card_spin.cpp).
#include "platform/object.hpp"
#include "platform/routine.hpp"

namespace board {

enum class spin_way { out, back };

// Runs for half a second of scaled time, whether or not `image` is still there, so what follows
// the spin keeps its moment.
pellavo::Routine spin(pellavo::Ref<pellavo::Transform> image, spin_way way);

}  // namespace board
