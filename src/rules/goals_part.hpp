#pragma once
// Goals and win conditions of a board and the goals window (rules/goals_part.cpp). Empty until
// the goals are built.
#include "board/deck_part.hpp"

class goals_part : public deck_part<goals_part> {
  public:
    // The goals window is on screen (the goals code opens and closes it).
    bool goals_window_is_open = false;

    void create_goal_arrays();
    void restart_goals();
    void restart_win_conditions();
    void update_target_score_slider();
    void Setup_goals_window();
    void board_cleared_goals();
    void warn_if_no_gold_cards();  // first card: a gold-card goal with no gold card on the board
};
