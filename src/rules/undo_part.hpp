#pragma once
// Undo: the history of moves and the undo button (rules/undo_part.cpp). Empty until undo is
// built; every move already pushes its record here.
#include "board/board_enums.hpp"
#include "board/deck_part.hpp"

class card;

class undo_part : public deck_part<undo_part> {
  public:
    // Score of the move being undone; a play onto the pile clears it.
    int undo_previous_score = 0;

    void create_undo_state();
    void restart_undo(bool after_reset);
    // Pushes one undo record (kind, the board card acted on or null, streak before the move).
    void push_move(board::last_move kind, card* last_card, int streak);
    void Update_undo_button(bool can_undo);
    // Empties the history (`last_Moves`): a bought wild card cannot be taken back, nor anything
    // before it.
    void clear_undo_history();
};
