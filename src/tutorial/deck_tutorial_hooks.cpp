// Tutorial readiness after the first flip. Empty until the tutorial is built.
#include "board/deck.hpp"

void deck::Set_tutorial_readiness() {}
