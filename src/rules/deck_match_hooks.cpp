// Board-start steps of the pile and the tap feedback. Empty until the match rules fill them.
#include "board/deck.hpp"

void deck::Find_target_deck() {}
void deck::Restart_pile() {}
void deck::Restart_feedback_templates() {}
