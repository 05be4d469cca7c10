// The progress keeper and the skin chooser as the board controller uses them. No keeper exists
// until progress is built, so every call is skipped.
#include "progress/keeper_part.hpp"

bool keeper_part::keeper_exists() const { return false; }
void keeper_part::keeper_store_win_condition_count() {}
bool keeper_part::apply_keeper_skin() { return false; }
void keeper_part::Load_from_gamemaster() {}
void keeper_part::keeper_save_at_start() {}
void keeper_part::keeper_show_game_screen() {}
