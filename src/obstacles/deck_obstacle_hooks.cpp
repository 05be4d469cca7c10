// Obstacles, boosters and the wild-card row as the board's life calls them. Empty until the
// obstacles are built.
#include "board/deck.hpp"

void deck::RunningPadlockCards() {}
void deck::Create_bonus_buttons() {}
void deck::Setup_wild_card_row() {}
void deck::Restart_wild_card_row() {}
void deck::Update_wild_card_row_sprites() {}

void card::Padlock_setup() {}
void card::ResetCardBomb() {}
void card::Bomb_countdown_step() {}
