#pragma once
// The board's layer of the input router (board/board_input.cpp): its cards, pile, boosters,
// wild cards, undo button and keys take input only while the board takes moves, from the first
// flip to the end of the board.
#include <string>

#include "board/deck_part.hpp"
#include "platform/input_router.hpp"

class input_part : public deck_part<input_part> {
  public:
    pellavo::InputLayerId board_layer = 0;
    void join_input_router();
    bool takes_moves() const;
    // The board's stand-in for the stock and the pile when the router refuses them: the layer
    // in the way, or "" when a tap would reach them.
    std::string input_refused_by() const;
};
