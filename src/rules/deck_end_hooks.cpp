// The result screen and the end-of-board offers at board start and board clear. Empty until the
// end of board is built.
#include "board/deck.hpp"

void deck::Hide_end_game_offers() {}
void deck::Hide_end_screen() {}
void deck::Open_end_screen() {}
