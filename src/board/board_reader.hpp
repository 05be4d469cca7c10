#pragma once
// The live board read into the board model's value: what the scene's objects show right now.
// The controller reads it when its model starts and where the board changes outside the inputs.
#include "model/board_model.hpp"

class deck;

namespace board {

model::Board read_live_board(deck& d);

}  // namespace board
