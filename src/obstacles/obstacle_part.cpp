// Obstacles, boosters and the wild-card row as the board's life, drawing and the match rules
// call them, and the card's own obstacle steps. Empty until the obstacles are built, except the
// snake search, whose answer the move search and the knife tap need now.
#include "obstacles/obstacle_part.hpp"

#include "board/card.hpp"
#include "board/deck.hpp"

using namespace pellavo;

void obstacle_part::RunningPadlockCards() {}
void obstacle_part::UndoRunningPadlockCards() {}
void obstacle_part::create_bonus_buttons() {}
void obstacle_part::Deselect_all_bonus_buttons() {}
void obstacle_part::setup_wild_card_row() {}
void obstacle_part::restart_wild_card_row() {}
void obstacle_part::update_wild_card_row_sprites() {}
Routine obstacle_part::Take_card_from_wild_deck(bool) { co_return; }
Routine obstacle_part::TakeCardFromTargetKillOnBoard() { co_return; }
Routine obstacle_part::Take_clone_card_from_padlock(bool) { co_return; }
void obstacle_part::Damage_all_free_royal_padlocks() {}
void obstacle_part::Repair_last_royal_padlocks_damaged() {}
void obstacle_part::UndoTargetDeckKillCardOnBoard(card*, card_record) {}
void obstacle_part::UndoKnifeCardKillSnakeCard(card*, card*) {}
void obstacle_part::undo_use_bonus() {}
void obstacle_part::undo_pair_padlock_hit(card*) {}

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
