// The progress keeper and the skin chooser as the board controller uses them. No keeper exists
// until progress is built, so every call is skipped.
#include "board/deck.hpp"

bool deck::Keeper_exists() const { return false; }
void deck::Keeper_store_win_condition_count() {}
bool deck::Apply_keeper_skin() { return false; }
void deck::Load_from_gamemaster() {}
void deck::Keeper_save_at_start() {}
void deck::Keeper_show_game_screen() {}
