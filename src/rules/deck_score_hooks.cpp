// Board-start steps of scoring and combos. Empty until scoring is built.
#include "board/deck.hpp"

void deck::Restart_score() {}
void deck::Update_combo_text() {}
