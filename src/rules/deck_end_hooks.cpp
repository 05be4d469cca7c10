// The result screen at board start and board clear. Empty until the end of board is built (the
// offers are hidden with the stalemate check, board/deck_moves.cpp).
#include "board/deck.hpp"

void deck::Hide_end_screen() {}
void deck::Open_end_screen() {}
