#pragma once
// Undo: the history of moves and the undo button (rules/undo_part.cpp). Empty until undo is
// built; every move already pushes its record here.
#include <memory>

#include "board/board_enums.hpp"
#include "board/deck_part.hpp"

class card;
class card_class;

class undo_part : public deck_part<undo_part> {
  public:
    // Score of the move being undone; a play onto the pile clears it.
    int undo_previous_score = 0;

    void create_undo_state();
    void restart_undo(bool after_reset);
    // Pushes one undo record (kind, the board card acted on or null, streak before the move).
    void push_move(board::last_move kind, card* last_card, int streak);
    // The same for the moves that also name the card that left the pile (pile-kill) or the
    // snake card (knife).
    void push_move(board::last_move kind, card* last_card, int streak,
                   std::shared_ptr<card_class> last_deck_card, card* snake_card);
    void Update_undo_button(bool can_undo);
};
