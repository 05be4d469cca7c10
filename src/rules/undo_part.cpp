// Undo history and charges at creation and board start, and the record every move pushes.
// Empty until undo is built.
#include "rules/undo_part.hpp"

void undo_part::create_undo_state() {}
void undo_part::restart_undo(bool) {}
void undo_part::push_move(board::last_move, card*, int) {}
void undo_part::Update_undo_button(bool) {}
void undo_part::clear_undo_history() {}
