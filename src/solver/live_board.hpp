#pragma once
// The board model of the live board: what the board controller holds right now, as the model's
// value, for the solver and the hint.
#include "solver/search_moves.hpp"

class deck;

namespace solver {

// The live board as the model holds it (the pick, a marked pile and an armed booster included).
model::Board live_board(deck& d);

// The live board as it stands: the pick, a marked pile, an armed booster and a lesson's hold on
// the stock kept, no prefix.
Position as_it_stands(deck& d);

// The cards of the live board whose lesson markers hold the stock (tutorial/tutorial_script.hpp).
std::vector<int> held_cards(deck& d);

// The position after `p` drops its pick, unmarks its pile or disarms its booster (the taps that
// do it are its prefix, already played). `pile_picked`: the live board has the pile's card picked.
Position dropping(Position p, bool pile_picked = false);

// The position of the live board, after the taps that drop a pick or disarm a booster (listed in
// its prefix).
Position from_live(deck& d);

// The position the first draw will make from the live board just before it: the first card's
// guarantee and the card on the pile.
Position from_live_before_first_draw(deck& d);

}  // namespace solver
