#pragma once
// The hint: the next move of a winning line from the current position, marked on the board
// with a ring; with no winning line found, the board's message dialog says so. It never plays.
#include "solver/solver.hpp"

class deck;

namespace solver {

struct HintResult {
    bool found = false;
    Tap tap;
    Verdict verdict = Verdict::unknown;
};

// The solver's budget for a hint: short enough that the press answers at once.
inline constexpr double kHintBudgetMs = 150.0;

HintResult show_hint(deck& d);

}  // namespace solver
