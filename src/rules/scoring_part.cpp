// Scoring and combos: the board-start reset, and the steps the match rules and drawing call
// (empty until scoring is built).
#include "rules/scoring_part.hpp"

#include "profile/data_manager.hpp"
#include "profile/number_format.hpp"

// A new board pays from zero: no score, no streak, the counter shows the balance as it stands,
// and both fees go back to this level's first price.
void scoring_part::restart_score() {
    current_score = 0;
    DataManager::Streak = 0;
    if (pellavo::Text* t = score_text.get()) t->text = profile::format_n0(DataManager::Data.Golds);
    DataManager::UndoFee = 0;
    DataManager::CalculateUndoFee();
    DataManager::MoreCardFee = 0;
    DataManager::CalculateMoreCardFee();
}

// The balance moves at once and the counter shows it; the counter's count-up comes with the
// scoring.
void scoring_part::UpdateCoins(int coins) {
    if (coins == 0) return;
    current_score += coins;
    DataManager::Data.Golds += coins;
    DataManager::Save();
    if (pellavo::Text* t = score_text.get()) t->text = profile::format_n0(DataManager::Data.Golds);
}

void scoring_part::Update_combo_text() {}
void scoring_part::CalculateNewScore(int) {}
void scoring_part::Update_score_match(const card_class&, const card_class&) {}
void scoring_part::Update_score_multiplier() {}
void scoring_part::Undo_score() {}
void scoring_part::end_of_combo() {}

// Minimal until scoring is built (then it is CalculateNewScore): the award goes into the board
// score and the balance, is saved, and the counter shows it.
void scoring_part::Update_score(int add_to_score) {
    if (add_to_score == 0) return;
    current_score += add_to_score;
    DataManager::Data.Golds += add_to_score;
    DataManager::Save();
    if (pellavo::Text* t = score_text.get()) t->text = profile::format_n0(DataManager::Data.Golds);
}
