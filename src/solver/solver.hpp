#pragma once
// Depth-first search over the board model with a transposition table of positions already
// shown lost and the moves ordered best first (cards that free others, then draws, boosters and
// wild cards last). A board with boosters or wild cards is searched twice: first for a line that
// spends none (half the budget), then with them.
#include <cstdint>
#include <string>
#include <vector>

#include "solver/live_board.hpp"

namespace solver {

enum class Verdict { won, lost, unknown };
const char* verdict_name(Verdict v);

struct Budget {
    std::int64_t nodes = 2'000'000;
    double ms = 200.0;
};

struct Result {
    Verdict verdict = Verdict::unknown;
    std::vector<Tap> line;  // the winning taps from the position (prefix included)
    std::int64_t nodes = 0;
    double ms = 0;
};

Result solve(const Position& start, const Budget& budget = {});

}  // namespace solver
