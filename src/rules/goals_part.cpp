// Goals and win conditions at creation, board start, first landing and board clear. Empty until
// the goals are built.
#include "rules/goals_part.hpp"

#include "board/deck.hpp"

void goals_part::create_goal_arrays() {}
void goals_part::restart_goals() {}
void goals_part::restart_win_conditions() {}
void goals_part::update_target_score_slider() {}
void goals_part::Setup_goals_window() {}
void goals_part::board_cleared_goals() {}
void goals_part::warn_if_no_gold_cards() {}

// Minimal until the goals are built: the board is won when it was cleared.
int goals_part::How_many_win_conditons_are_satisfied() {
    const deck& d = self();
    return d.current_total_card_on_board + d.current_total_padlock_hp_on_board == 0 ? 1 : 0;
}
bool goals_part::All_win_condition_are_satisfied() { return How_many_win_conditons_are_satisfied() == 1; }
