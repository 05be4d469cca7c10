// Board-start steps of scoring and combos.
#include "board/deck.hpp"
#include "profile/data_manager.hpp"
#include "profile/number_format.hpp"

// A new board pays from zero: no score, no streak, the counter shows the balance as it stands,
// and both fees go back to this level's first price.
void deck::Restart_score() {
    current_score = 0;
    DataManager::Streak = 0;
    if (pellavo::Text* t = score_text.get()) t->text = profile::format_n0(DataManager::Data.Golds);
    DataManager::UndoFee = 0;
    DataManager::CalculateUndoFee();
    DataManager::MoreCardFee = 0;
    DataManager::CalculateMoreCardFee();
}

void deck::Update_combo_text() {}
