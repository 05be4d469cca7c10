#pragma once
// What the search does to a position before it looks it up: folding away what can no longer
// change the game, so positions that play alike meet in the table, and a bound that proves a
// board lost without searching it. Both are exact: a folded position wins exactly when the
// original does, and the bound only answers for boards with nothing on them it cannot count.
#include "model/board_model.hpp"

namespace solver {

// Drops what no line can use again: the pile under a card that can never leave it, and, once no
// draw is left, the stock with the useless-draw count and the board stream.
void fold(model::Board& b);

// True when some card on the board can never leave it, whatever is played: under chain no card
// left on the board, on the pile's top or still to come is its neighbour; under the pairing rules
// its rank has no partner left to pair with it. Answers false for a board with boosters, wild
// cards, jokers, obstacles or special cards, and, while draws remain, for a stock whose ranks a
// draw may still rewrite.
bool hopeless(const model::Board& b);

}  // namespace solver
