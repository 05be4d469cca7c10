// Steps of the board's life that belong to drawing from the stock. Empty until the drawing code
// fills them (it may move them into its own file).
#include "board/deck.hpp"

void deck::Ask_new_card(bool) {}
void deck::SetNewCurrentCard(card_record) {}
void deck::NewCurrentDeckCard(last_move, bool) {}
void deck::Apply_draw_settings(const LevelScript&) {}
void deck::Restart_draw_state() {}
void deck::Restart_stock_display() {}
void deck::Update_stock_display_skin() {}
