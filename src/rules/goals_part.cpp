// Goals and win conditions at creation, board start, first landing and board clear. Empty until
// the goals are built.
#include "rules/goals_part.hpp"

void goals_part::Create_goal_arrays() {}
void goals_part::Restart_goals() {}
void goals_part::Restart_win_conditions() {}
void goals_part::Update_target_score_slider() {}
void goals_part::Setup_goals_window() {}
void goals_part::Board_cleared_goals() {}
void goals_part::Warn_if_no_gold_cards() {}
