#pragma once
// Boosters and wild cards as the automation protocol sees them, read from the live objects, and
// the taps a finger would make on them.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/object.hpp"

class deck;

namespace board {

// Adds "bonus", "wild_row" and "wild_card" to the board section.
void add_booster_state(nlohmann::json& board, const deck& d);
// tap_bonus, tap_wild_card, tap_wild_row.
void register_booster_commands();

// A driver's tap on a part of the board, through the input router as a finger's, then one frame.
// Refused (a layer over the board, or a board that takes no moves), it does nothing and answers
// {"ok":true,"taken":false,"layer":NAME}; taken, {"ok":true,"taken":true}. A missing or hidden
// object is an error naming `what`.
nlohmann::json routed_tap_and_step(const deck& d, pellavo::GameObject* g, const std::string& what);

}  // namespace board
