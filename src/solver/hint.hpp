#pragma once
// The hint: the next move of a winning line from the current position, marked on the board
// with a ring; with no winning line found, the board's message dialog says so. On a board that
// has ended (or is cleared and about to) it shows nothing. It never plays.
#include "solver/solver.hpp"

class deck;

namespace solver {

struct HintResult {
    bool ended = false;  // nothing to hint: the board is over
    bool found = false;
    Tap tap;
    Verdict verdict = Verdict::unknown;
};

// Positions the solver may search for a hint: few enough that the press answers at once.
inline constexpr std::int64_t kHintBudgetNodes = 75'000;

// The next tap of a winning line from the live board as it stands. A line that spends a standing
// pick, marked pile or armed booster is looked for first (half the budget); then one that drops
// it first. On an ended board, `ended` and nothing else. Marks nothing.
HintResult next_tap(deck& d, const Budget& budget);

// The hint the player asked for: next_tap within the hint's budget, marked with a ring.
HintResult show_hint(deck& d);

}  // namespace solver
