// Obstacle, booster and wild-card steps that drawing and the match rules call. Empty until
// those parts are built, except the snake search, whose answer the move search and the knife
// tap need now.
#include "board/card.hpp"
#include "board/deck.hpp"

using namespace pellavo;

void deck::UndoRunningPadlockCards() {}
void deck::Deselect_all_bonus_buttons() {}
Routine deck::Take_card_from_wild_deck(bool) { co_return; }
Routine deck::TakeCardFromTargetKillOnBoard() { co_return; }
Routine deck::Take_clone_card_from_padlock(bool) { co_return; }
void deck::Damage_all_free_royal_padlocks() {}
void deck::Repair_last_royal_padlocks_damaged() {}

int deck::FoundSnakeCard() {
    for (int i = 0; i < static_cast<int>(cards_on_board.size()); ++i) {
        card* c = cards_on_board[static_cast<std::size_t>(i)].get();
        if (c && c->card_type_selected == card_class::card_type::SnakeCard && c->This_card_is_free())
            return i;
    }
    return -1;
}

void card::Damage_padlock(bool) {}
void card::KillTheSnakeCard(int) {}
void card::CallTargetDeckToKillMe() {}
