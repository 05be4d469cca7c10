// What the out-of-moves offers do when tapped. Empty until the end of the board is built.
#include "rules/end_game_offer.hpp"

void EndGame::Click_me() {}
