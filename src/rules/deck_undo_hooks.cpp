// Undo history and charges at creation and board start. Empty until undo is built.
#include "board/deck.hpp"

void deck::Create_undo_state() {}
void deck::Restart_undo(bool) {}
