// The stalemate check the board refresh ends with. Empty until the move-availability code fills it.
#include "board/deck.hpp"

void deck::CheckToShowEndGame() {}
