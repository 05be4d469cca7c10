// Obstacles, boosters and the wild-card row as the board's life, drawing and the match rules
// call them, and the card's own obstacle steps. Empty until the obstacles are built, except the
// snake search, whose answer the move search and the knife tap need now.
#include "obstacles/obstacle_part.hpp"

#include "board/card.hpp"
#include "board/deck.hpp"

using namespace pellavo;

void obstacle_part::RunningPadlockCards() {}
void obstacle_part::UndoRunningPadlockCards() {}
Routine obstacle_part::TakeCardFromTargetKillOnBoard() { co_return; }
Routine obstacle_part::Take_clone_card_from_padlock(bool) { co_return; }
void obstacle_part::Damage_all_free_royal_padlocks() {}
void obstacle_part::Repair_last_royal_padlocks_damaged() {}

int obstacle_part::FoundSnakeCard() {
    const auto& cards_on_board = self().cards_on_board;
    for (int i = 0; i < static_cast<int>(cards_on_board.size()); ++i) {
        card* c = cards_on_board[static_cast<std::size_t>(i)].get();
        if (c && c->card_type_selected == card_class::card_type::SnakeCard && c->This_card_is_free())
            return i;
    }
    return -1;
}

void card::Padlock_setup() {}
void card::ResetCardBomb() {}
void card::bomb_countdown_step() {}
void card::Damage_padlock(bool) {}
void card::KillTheSnakeCard(int) {}
void card::CallTargetDeckToKillMe() {}
