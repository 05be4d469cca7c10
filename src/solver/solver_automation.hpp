#pragma once
// The solver's protocol commands: `solve` and `hint`.
namespace solver {
void register_solver_automation();
}
