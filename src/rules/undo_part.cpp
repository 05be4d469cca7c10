// Undo history and charges at creation and board start, and the record every move pushes.
// Empty until undo is built.
#include "rules/undo_part.hpp"

void undo_part::Create_undo_state() {}
void undo_part::Restart_undo(bool) {}
void undo_part::Push_move(board::last_move, card*, int) {}
void undo_part::Update_undo_button(bool) {}
