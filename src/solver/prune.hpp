#pragma once
// What the search does to a position before it looks it up: folding away what can no longer
// change the game, so positions that play alike meet in the table; a bound that proves a board
// lost without searching it; and the moves that leave every other line open, made alone. All are
// exact: a folded position wins exactly when the original does, the bound only answers for
// boards with nothing on them it cannot count, and a forced move is one some winning line makes.
#include <vector>

#include "solver/search_moves.hpp"

namespace solver {

// Drops what no line can use again: the pile under a card that can never leave it, and, once no
// draw is left, the stock with the useless-draw count and the board stream.
void fold(model::Board& b);

// The key of a position in the table. With no draw left and only plain cards, a free card that
// lies on no card plays as any other free card of its rank that lies on none: such cards count
// by rank, not by place, so boards that are the same up to them meet.
std::uint64_t position_key(const model::Board& b);

// True when some card on the board can never leave it, whatever is played: under chain no card
// left on the board, on the pile's top or still to come is its neighbour; under the pairing rules
// its rank has no partner left to pair with it, or, with no draw left, its one partner lies under
// it (or it under its partner). Answers false for a board with boosters, wild
// cards, jokers, obstacles or special cards, and, while draws remain, for a stock whose ranks a
// draw may still rewrite.
bool hopeless(const model::Board& b);

// Under the pairing rules with no draw left and only plain cards: the move among `moves` that
// some winning line makes anyway and that takes nothing from any other (a free King under sum13,
// the pile's King, two cards that can only pair with each other, the one card that can take the
// pile's top), so the search makes it alone. Its index in `moves`, or -1.
int forced_move(const model::Board& b, const std::vector<Move>& moves);

}  // namespace solver
