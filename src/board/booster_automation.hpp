#pragma once
// Boosters and wild cards as the automation protocol sees them, read from the live objects, and
// the taps a finger would make on them.
#include <nlohmann/json.hpp>

class deck;

namespace board {

// Adds "bonus", "wild_row" and "wild_card" to the board section.
void add_booster_state(nlohmann::json& board, const deck& d);
// tap_bonus, tap_wild_card, tap_wild_row.
void register_booster_commands();

}  // namespace board
