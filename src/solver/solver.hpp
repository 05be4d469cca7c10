#pragma once
// Depth-first search over the board model with a transposition table of positions already
// shown lost (at most 64 MB; a position found there counts as a node) and the moves ordered best
// first (cards that free others, then draws, boosters and wild cards last). Each position is
// folded first and a board some card can never leave is lost at once (solver/prune.hpp). A board
// with boosters or wild cards is searched twice, with one table: first for a line that spends
// none (half the budget), then with them. A lesson's hold on the stock is part of the position
// (solver/search_moves.hpp).
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "solver/live_board.hpp"

namespace solver {

enum class Verdict { won, lost, unknown };
const char* verdict_name(Verdict v);

// A search is bounded by the positions it visits, so a position gets the same answer on any
// machine under any load. A wall-clock bound can be added on top (the protocol's `solve` offers
// it); nothing in the game uses one.
inline constexpr std::int64_t kDefaultNodes = 100'000;

struct Budget {
    std::int64_t nodes = kDefaultNodes;
    double ms = std::numeric_limits<double>::infinity();
};

struct Result {
    Verdict verdict = Verdict::unknown;
    std::vector<Tap> line;  // the winning taps from the position (prefix included)
    std::int64_t nodes = 0;
    double ms = 0;
};

Result solve(const Position& start, const Budget& budget = {});

}  // namespace solver
