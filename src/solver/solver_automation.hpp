#pragma once
// The solver's protocol commands, `solve` and `hint`, and the board's hint hook (H key, pause menu).
namespace solver {
void register_solver_automation();
}
