// Goals and win conditions at creation, board start, first landing and board clear. Empty until
// the goals are built.
#include "board/deck.hpp"

void deck::Create_goal_arrays() {}
void deck::Restart_goals() {}
void deck::Restart_win_conditions() {}
void deck::Update_target_score_slider() {}
void deck::Setup_goals_window() {}
void deck::Board_cleared_goals() {}
