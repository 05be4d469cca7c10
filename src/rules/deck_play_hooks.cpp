// Scoring, undo and goal steps that drawing and the match rules call. Empty until those parts
// are built.
#include "board/deck.hpp"

void deck::CalculateNewScore(int) {}
void deck::Update_score_match(const card_class&, const card_class&) {}
void deck::Update_score_multiplier() {}
void deck::Undo_score() {}
void deck::End_of_combo() {}
void deck::Push_move(last_move, card*, int) {}
void deck::Update_undo_button(bool) {}
void deck::Warn_if_no_gold_cards() {}
