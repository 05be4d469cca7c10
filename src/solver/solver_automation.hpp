#pragma once
// The solver's protocol commands, `solve` and `hint`, and the board's hint hook (H key, pause menu).
#include <nlohmann/json.hpp>

#include "solver/live_board.hpp"

namespace solver {
void register_solver_automation();

// The protocol command that makes a tap: `tap_card` with the index, `tap_stock`, `tap_pile`,
// `tap_bonus` with the kind, `tap_wild_card`, `tap_wild_row` with the slot.
nlohmann::json tap_command(const Tap& t);
// The same for a tap of a solver line as the protocol writes it (12, "stock", "bonus:shuffle",
// "wild_row:0", ...). An unknown form throws std::invalid_argument.
nlohmann::json tap_command(const nlohmann::json& line_tap);
}  // namespace solver
