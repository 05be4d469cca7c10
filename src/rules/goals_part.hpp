#pragma once
// Goals and win conditions of a board and the goals window (rules/goals_part.cpp). Empty until
// the goals are built.
#include <cstdint>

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
    void warn_if_no_gold_cards();

    // Minimal until the goals are built: the one default goal, every card collected. The goals
    // work replaces these with the full goal list.
    enum class win_conditions_indispensable : std::int32_t { all = 0, just_one = 1 };
    win_conditions_indispensable win_conditions_indispensable_selected = win_conditions_indispensable::all;
    int How_many_win_conditons_are_satisfied();
    bool All_win_condition_are_satisfied();  // first card: a gold-card goal with no gold card on the board
};
