// Goals and win conditions at creation, board start, first landing and board clear. Empty until
// the goals are built.
#include "rules/goals_part.hpp"

void goals_part::create_goal_arrays() {}
void goals_part::restart_goals() {}
void goals_part::restart_win_conditions() {}
void goals_part::update_target_score_slider() {}
void goals_part::Setup_goals_window() {}
void goals_part::board_cleared_goals() {}
void goals_part::warn_if_no_gold_cards() {}
