#pragma once
// Scoring and combos: the coins of the board and the coin counter (rules/scoring_part.cpp).
#include "board/card.hpp"
#include "board/deck_part.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

class scoring_part : public deck_part<scoring_part> {
  public:
    // Coins gained on this board; 0 at every board start.
    int current_score = 0;
    // The play screen's coin counter: the player's balance, "N0" (made by the play scene's top bar).
    pellavo::Ref<pellavo::Text> score_text;

    void restart_score();
    void Update_combo_text();
    void CalculateNewScore(int add_to_score);
    // The result screen's award; the same as CalculateNewScore.
    void Update_score(int add_to_score);
    void Update_score_match(const card_class& cardA, const card_class& cardB);
    void Update_score_multiplier();
    void Undo_score();
    void end_of_combo();  // a drawn card landing ends the combo
};
