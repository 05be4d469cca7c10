// The random reward offer check at board start. Empty until the offer is built.
#include "board/deck.hpp"

void deck::Check_reward_offer() {}
