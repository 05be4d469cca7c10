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

// The next tap of a winning line from the live board as it stands. A line that spends a standing
// pick, marked pile or armed booster is looked for first (half the budget); then one that drops
// it first. Marks nothing.
HintResult next_tap(deck& d, const Budget& budget);

// The hint the player asked for: next_tap within the hint's budget, marked with a ring.
HintResult show_hint(deck& d);

}  // namespace solver
