#pragma once
// Goals (win conditions) of a board, the early win, the goals window with one line per goal, and
// the target-score bar (rules/goals_part.cpp, the window's objects in frontend/goals_window.cpp).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/deck_part.hpp"
#include "platform/content_read.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

enum class win_condition : std::int32_t {
    collect_all_cards = 0,
    collect_all_cards_in_n_boards = 1,
    collect_all_gold_cards = 2,
    collect_all_gold_cards_in_n_boards = 3,
    collect_n_gold_cards = 4,
    reach_target_score = 5,
    reach_this_combo_multiplier = 6,
    reach_this_combo_length = 7,
    reach_this_combo_sum = 8,
    reach_this_star_score_sum = 9,
};
enum class win_conditions_indispensable : std::int32_t { all = 0, just_one = 1 };
enum class win_condition_must_be_reach : std::int32_t {
    independently_in_each_board = 0,
    as_sum_of_all_boards_into_array = 1,
};
enum class show_goals_window_at_start : std::int32_t { no = 0, only_on_first_board = 1, always = 2 };

// One line of the goals window: the goal's text and a tick (a star when stars are counted).
class goal_toggle : public pellavo::Component {
  public:
    pellavo::Ref<pellavo::Text> my_name;
    pellavo::Ref<pellavo::Toggle> my_toggle;
    pellavo::Ref<pellavo::Image> image_on;   // shown while the goal is met
    pellavo::Ref<pellavo::Image> image_off;  // the empty box (or star) behind it
    pellavo::Sprite toggle_on, toggle_off, star_on, star_off;

    void Setup(const std::string& name, bool done, bool use_star);
    void Done(bool done);
    bool is_done() const;
    void remap(const std::function<pellavo::GameObject*(pellavo::GameObject*)>& map) override;
    std::unique_ptr<pellavo::Component> clone() const override {
        return std::make_unique<goal_toggle>(*this);
    }
};

// The scene's design values of the goals (read by the scene content, see read_design below).
struct goals_design {
    // The goals, in window order.
    std::vector<win_condition> win_condition_selected{win_condition::collect_all_cards};
    int number_of_win_conditions = 1;
    win_conditions_indispensable win_conditions_indispensable_selected = win_conditions_indispensable::all;
    win_condition_must_be_reach win_condition_must_be_reach_selected =
        win_condition_must_be_reach::independently_in_each_board;
    // Reaching the goals never ends the board early.
    bool play_until_no_more_cards_then_check_win_condition = false;
    int collect_all_cards_in_n_boards_target = 0;
    int collect_all_gold_cards_in_n_boards_target = 0;
    int collect_n_gold_cards_target = 0;
    int win_target_score = 0;
    float reach_this_combo_multiplier_target = 0;
    int reach_this_combo_length_target = 0;
    int reach_this_combo_sum_target = 0;
    int target_star_score_sum = 0;
    show_goals_window_at_start show_goals_window_at_start_selected =
        show_goals_window_at_start::only_on_first_board;
    bool show_goal_window_at_each_win_condition_satisfied = false;
    // Seconds the window waits before ticking a goal just reached.
    float show_win_or_lose_screen_after_delay = 0;
};

class goals_part : public goals_design, public deck_part<goals_part> {
  public:
    std::vector<bool> win_conditions_satisfied;               // one per goal
    std::vector<bool> win_condition_satisfied_in_this_board;  // one per goal, renewed each board

    int collect_all_cards_in_n_boards_current_count = 0;
    int collect_all_gold_cards_in_n_boards_current_count = 0;
    int total_gold_cards_taken_in_all_boards = 0;
    int gold_cards_taken = 0;                             // this board
    int total_gold_cards = 0;                             // this board
    std::vector<bool> all_cards_collected_in_this_board;  // one per board of the level
    bool all_gold_cards_collected_in_this_board = false;

    // The goals window: made by the part when the scene gives none.
    pellavo::Ref<pellavo::GameObject> goals_screen;
    bool goals_window_is_open = false;
    std::vector<pellavo::Ref<::goal_toggle>> goal_toggle_list;  // the window's lines, built once
    pellavo::Ref<pellavo::Transform> goals_screen_list;         // parent of the lines
    pellavo::Ref<pellavo::GameObject> goal_toggle;              // template of one line
    pellavo::Ref<pellavo::Button> goals_ok_button;
    pellavo::Ref<pellavo::Slider> target_score_slider;
    pellavo::Ref<pellavo::Text> target_score_text;

    bool This_win_conditon_is_active(win_condition condition) const;
    int Get_condition_ID(win_condition condition) const;
    void This_win_condition_is_satisfied(win_condition condition);
    int How_many_win_conditons_are_satisfied() const;
    bool All_win_condition_are_satisfied() const;
    // The goal test: marks the goal met when current reaches target, then ends the board early
    // or opens the window as the settings say.
    void Check_win_condition(win_condition condition, float current_value, float target_value);
    // Ends the board as won when the goals allow it now; false when play goes on.
    bool Check_if_show_win_screen_now();
    void Update_gold_cards_count();
    void Check_how_many_gold_card_remain_on_board();

    void Setup_goals_window();
    void Goals_window_ok_button();
    pellavo::Routine Update_goals_window(int id);
    // The window's text for goal j.
    std::string goal_text(int j) const;

    // Hooks of the board's life.
    void create_goal_arrays();  // creation
    // A board with goals of its own replaces the scene's (the scene keeps how they count over
    // boards); the goal arrays follow the new list.
    void apply_board_goals(const goals_design& goals);
    void restart_goals();           // board start: per-board flags, window closed
    void restart_win_conditions();  // board start: satisfied flags unless summed over boards
    void update_target_score_slider();
    void board_cleared_goals();
    void warn_if_no_gold_cards();  // first card: a gold-card goal with no gold card on the board

  private:
    bool may_finish() const;
    bool satisfied(int id) const;
    // Builds the lines once (line `pending` starts unticked: its tick is still to come).
    void build_goal_lines(int pending = -1);
    void show_goals_screen(bool show);
    void make_goals_screen();
    void make_target_score_bar();
    int goals_count() const;
    int window_generation_ = 0;  // a window closed or a board restarted drops a pending tick
};

namespace board {
// The goals section of a scene's "deck" object (docs/content.md).
void read_design(pellavo::content::object_reader& deck, goals_design& out);
// A board template's own "goals" object: the same fields, less the scene's way of counting over
// boards, and only goals this board can meet (`board_cards` cards on it).
goals_design read_board_goals(pellavo::content::object_reader& goals, int board_cards);
// Goals that only pairs can meet: never under the chain rule.
bool needs_pairs(win_condition condition);
}  // namespace board
