// Goals and win conditions: the goal test, the early win, the board-cleared and gold-card goals,
// the goals window's opening, ticks and OK button, and the target-score bar.
#include "rules/goals_part.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "board/board_template.hpp"
#include "board/deck.hpp"
#include "platform/log.hpp"
#include "profile/number_format.hpp"

using namespace pellavo;

// ---- Goal lookup ----

int goals_part::goals_count() const {
    // Clamped so that loops over the flags stay inside the array, even if the number is negative
    // or larger than the flags that were made. With a number of 5 and 3 flags, the result is 3.
    return std::clamp(number_of_win_conditions, 0, static_cast<int>(win_conditions_satisfied.size()));
}

bool goals_part::This_win_conditon_is_active(win_condition condition) const {
    return Get_condition_ID(condition) >= 0;
}

// Gives the goal's place in the list, or -1 when it is not active. Just the first
// number_of_win_conditions entries count: with three goals listed and a number of 2, the third is
// never found. The place is also the index of the goal's flag and of its line in the window.
int goals_part::Get_condition_ID(win_condition condition) const {
    const int n = std::min(number_of_win_conditions, static_cast<int>(win_condition_selected.size()));
    for (int j = 0; j < n; ++j)
        if (win_condition_selected[static_cast<std::size_t>(j)] == condition) return j;
    return -1;
}

// Any id outside the flags, including the -1 from Get_condition_ID, reads as not satisfied.
bool goals_part::satisfied(int id) const {
    return id >= 0 && id < static_cast<int>(win_conditions_satisfied.size()) &&
           win_conditions_satisfied[static_cast<std::size_t>(id)];
}

// Sets the flags and nothing else: no window is opened and no win is tested, so the caller does
// that if it is wanted. Unlike Get_condition_ID it doesn't stop at the first match, so a goal
// listed twice gets both flags. The loop stays within the shorter of the two arrays.
void goals_part::This_win_condition_is_satisfied(win_condition condition) {
    const std::size_t n = std::min(win_condition_selected.size(), win_conditions_satisfied.size());
    for (std::size_t j = 0; j < n; ++j) {
        if (win_condition_selected[j] != condition) continue;
        win_conditions_satisfied[j] = true;
        if (j < win_condition_satisfied_in_this_board.size()) win_condition_satisfied_in_this_board[j] = true;
    }
}

int goals_part::How_many_win_conditons_are_satisfied() const {
    int count = 0;
    for (int j = 0; j < goals_count(); ++j)
        if (win_conditions_satisfied[static_cast<std::size_t>(j)]) ++count;
    return count;
}

bool goals_part::All_win_condition_are_satisfied() const {
    const int count = How_many_win_conditons_are_satisfied();
    log_debug("All_win_condition_are_satisfied: " + std::to_string(count) + "/" +
              std::to_string(number_of_win_conditions));
    // With no goals at all, 0 == 0 holds and the list counts as met. That is why read_board_goals
    // insists on at least one goal.
    return count == number_of_win_conditions;
}

// The rule for being allowed to win: with `all`, the count must equal the number of goals;
// otherwise one met goal is enough. Of three goals with one met, the first rule says no and the
// second says yes.
bool goals_part::may_finish() const {
    if (win_conditions_indispensable_selected == win_conditions_indispensable::all)
        return All_win_condition_are_satisfied();
    return How_many_win_conditons_are_satisfied() > 0;
}

// ---- The goal test and the early win ----

void goals_part::Check_win_condition(win_condition condition, float current_value, float target_value) {
    const int id = Get_condition_ID(condition);
    // Reaching the target exactly is enough: with a target of 5, a value of 4 stops here and 5
    // goes on. A goal that is already satisfied stops here too, so a later 6 doesn't announce it a
    // second time.
    if (current_value < target_value || id < 0 || satisfied(id)) return;
    This_win_condition_is_satisfied(condition);
    deck& d = self();
    if (may_finish()) {
        // The result screen comes before the goals window, so the two are not opened for the same
        // goal. The window is used when the win can't be shown yet, because the game has ended or
        // the board is to be played to its last card.
        if (Check_if_show_win_screen_now()) return;
        if (show_goal_window_at_each_win_condition_satisfied) start_routine(d, Update_goals_window(id));
    } else {
        log_debug(std::to_string(d.current_total_card_on_board));
        // With fewer than two cards left the board is nearly over, so the window is not opened.
        // Update_goals_window makes the same test for its other callers.
        if (d.current_total_card_on_board >= 2 && show_goal_window_at_each_win_condition_satisfied)
            start_routine(d, Update_goals_window(id));
    }
}

// Returns true just when it has called for the result screen, and callers then skip their goals
// window. Boards that are played until no cards are left get false here even with their goals met,
// as the outcome is decided at the end.
bool goals_part::Check_if_show_win_screen_now() {
    log_debug("Check_if_show_win_screen_now");
    deck& d = self();
    if (d.game_end || play_until_no_more_cards_then_check_win_condition) return false;
    if (!may_finish()) return false;
    // The result screen decides won or lost from the goals met.
    d.Show_end_screen(true);
    return true;
}

// ---- Board cleared and gold cards ----

void goals_part::board_cleared_goals() {
    deck& d = self();
    // A negative board number has no entry to mark, but the cleared board is still counted below.
    if (d.current_board >= 0) {
        const auto at = static_cast<std::size_t>(d.current_board);
        // Grows the list when the board lies beyond it: board 2 with a list of one makes it three
        // long, and the new entries start as false.
        if (at >= all_cards_collected_in_this_board.size()) all_cards_collected_in_this_board.resize(at + 1);
        all_cards_collected_in_this_board[at] = true;
    }
    // Counted before the test, so the board just cleared is included: with a target of 3, the
    // third cleared board meets the goal.
    collect_all_cards_in_n_boards_current_count += 1;
    if (This_win_conditon_is_active(win_condition::collect_all_cards_in_n_boards))
        Check_win_condition(win_condition::collect_all_cards_in_n_boards,
                            static_cast<float>(collect_all_cards_in_n_boards_current_count),
                            static_cast<float>(collect_all_cards_in_n_boards_target));
    // When boards are counted one by one, or just the current one is played, clearing this board
    // is enough. The flag is set directly and not through Check_win_condition, so this goal opens
    // neither the goals window nor an early result.
    if (d.boards_to_use_selected == deck::boards_to_use::current_only ||
        win_condition_must_be_reach_selected == win_condition_must_be_reach::independently_in_each_board) {
        if (This_win_conditon_is_active(win_condition::collect_all_cards))
            This_win_condition_is_satisfied(win_condition::collect_all_cards);
    } else if (d.current_board + 1 == d.board_array_length &&
               collect_all_cards_in_n_boards_current_count >= d.board_array_length) {
        // Over a series, the goal is met on the last board, and just if each one was cleared. With
        // three boards, arriving at the last with one cleared gives a count of 2 and leaves the
        // goal unmet.
        This_win_condition_is_satisfied(win_condition::collect_all_cards);
    }
    // The board then calls the result screen, which decides won or lost.
}

void goals_part::Update_gold_cards_count() {
    // Before the game starts both gold counts can still be 0, and 0 taken of 0 would pass as
    // having taken them all.
    if (!self().game_started) return;
    Check_how_many_gold_card_remain_on_board();
}

void goals_part::Check_how_many_gold_card_remain_on_board() {
    deck& d = self();
    // This goal runs on the total over all boards, so it is tested before the return below, which
    // depends on this board's cards alone.
    Check_win_condition(win_condition::collect_n_gold_cards,
                        static_cast<float>(total_gold_cards_taken_in_all_boards),
                        static_cast<float>(collect_n_gold_cards_target));
    // From here on, the board's last gold card has been taken; with 2 of 3 taken, the method ends
    // here.
    if (gold_cards_taken != total_gold_cards) return;
    all_gold_cards_collected_in_this_board = true;
    collect_all_gold_cards_in_n_boards_current_count += 1;
    if (This_win_conditon_is_active(win_condition::collect_all_gold_cards_in_n_boards))
        Check_win_condition(win_condition::collect_all_gold_cards_in_n_boards,
                            static_cast<float>(collect_all_gold_cards_in_n_boards_current_count),
                            static_cast<float>(collect_all_gold_cards_in_n_boards_target));
    if (!This_win_conditon_is_active(win_condition::collect_all_gold_cards)) return;
    const bool per_board =
        win_condition_must_be_reach_selected == win_condition_must_be_reach::independently_in_each_board;
    // Board numbers start at 0, so the last of three is 2, and 2 + 1 == 3. The count was raised
    // above, so it already includes this board, and it has to reach 3 as well.
    const bool last_of_level = d.current_board + 1 == d.board_array_length &&
                               collect_all_gold_cards_in_n_boards_current_count >= d.board_array_length;
    if (!per_board && !last_of_level) return;
    This_win_condition_is_satisfied(win_condition::collect_all_gold_cards);
    // The same order as in Check_win_condition: the result screen if the board may finish now,
    // else the goals window with this goal's line. The goal has no target number to compare, so it
    // is handled here.
    if (Check_if_show_win_screen_now()) return;
    if (show_goal_window_at_each_win_condition_satisfied)
        start_routine(d, Update_goals_window(Get_condition_ID(win_condition::collect_all_gold_cards)));
}

// Just a log message for whoever sets up the scene; play goes on, and no goal or flag is changed.
void goals_part::warn_if_no_gold_cards() {
    if (total_gold_cards == 0 && This_win_conditon_is_active(win_condition::collect_all_gold_cards))
        log_warning(
            "win condition is *collect_all_gold_cards*, but you don't have any gold card on board. Click on "
            "at "
            "least one card on board, select manual, and *card type* = gold");
}

// ---- Board life ----

void goals_part::create_goal_arrays() {
    deck& d = self();
    // A negative number of goals is taken as 0, since the cast to an unsigned size would otherwise
    // ask for an enormous array.
    const auto n = static_cast<std::size_t>(std::max(number_of_win_conditions, 0));
    win_conditions_satisfied.assign(n, false);
    win_condition_satisfied_in_this_board.assign(n, false);
    goal_toggle_list.assign(n, {});
    // At least one entry is kept even when the board list is empty, so that the lists for each
    // board have a place 0.
    const std::size_t boards = std::max<std::size_t>(d.board_array.size(), 1);
    d.current_star_score.assign(boards, 0);
    all_cards_collected_in_this_board.assign(boards, false);
    d.total_star_score = 0;
    d.best_combo = 0;
    make_goals_screen();
}

// Replaces the scene's goals with the board's own. The assignment copies the whole goals_design
// base, so the scene's way of counting over boards is put aside first and restored after it.
// read_board_goals refuses that field, so `goals` has no setting of its own for it.
void goals_part::apply_board_goals(const goals_design& goals) {
    const win_condition_must_be_reach counting = win_condition_must_be_reach_selected;
    static_cast<goals_design&>(*this) = goals;
    win_condition_must_be_reach_selected = counting;
    // The flags go by position in the list, so they are made anew for the new goals; an old flag
    // would tick a goal that happens to stand at the same place.
    const auto n = static_cast<std::size_t>(std::max(number_of_win_conditions, 0));
    win_conditions_satisfied.assign(n, false);
    win_condition_satisfied_in_this_board.assign(n, false);
    // Lines built for the scene's goals would name the wrong ones.
    for (auto& line : goal_toggle_list)
        if (::goal_toggle* t = line.get()) GameObject::destroy(&t->game_object());
    // Leaves one empty reference for each new goal, so no reference to a destroyed line stays in
    // the list.
    goal_toggle_list.assign(n, {});
}

// Clears what belongs to a single board. The flags that decide the win, win_conditions_satisfied,
// are kept here, since goals can add up over several boards; restart_win_conditions decides when
// those are cleared.
void goals_part::restart_goals() {
    win_condition_satisfied_in_this_board.assign(win_conditions_satisfied.size(), false);
    all_gold_cards_collected_in_this_board = false;
    total_gold_cards = 0;
    // A board starts with its window closed; a tick still waiting belongs to the old board.
    ++window_generation_;
    goals_window_is_open = false;
    show_goals_screen(false);
}

void goals_part::restart_win_conditions() {
    const deck& d = self();
    // The flags are cleared on each call when boards count independently. Otherwise they are kept
    // until the board number has gone past the last one: with three boards, at 0, 1 and 2 they
    // stay, and at 3 they are cleared.
    if (win_condition_must_be_reach_selected == win_condition_must_be_reach::independently_in_each_board ||
        d.current_board == d.board_array_length)
        win_conditions_satisfied.assign(win_conditions_satisfied.size(), false);
}

void goals_part::update_target_score_slider() {
    const bool shown = This_win_conditon_is_active(win_condition::reach_target_score);
    // The bar is made just when the goal is active. The slider is read after this call, so that a
    // bar made a moment ago is found.
    if (shown) make_target_score_bar();
    Slider* s = target_score_slider.get();
    if (!s) return;
    // Also hides a bar that is there from before when the current goals don't include the score.
    s->game_object().set_active(shown);
    if (!shown) return;
    // The range runs from 0 to the target and is set before the value, so the score is measured
    // against this board's target: 500 of 1000 stands half way.
    s->min_value = 0;
    s->max_value = static_cast<float>(win_target_score);
    s->set_value(static_cast<float>(self().current_score));
    if (Text* t = target_score_text.get()) t->text = "Target = " + profile::format_n0(win_target_score);
}

// ---- The goals window ----

std::string goals_part::goal_text(int j) const {
    // An index outside the list gives an empty text instead of reading past the end.
    if (j < 0 || j >= static_cast<int>(win_condition_selected.size())) return {};
    auto n0 = [](int v) { return profile::format_n0(v); };
    // There is no default case, so a compiler that checks enum switches can point out a new goal
    // that has no text here. A value without a case falls through to the empty text at the end.
    switch (win_condition_selected[static_cast<std::size_t>(j)]) {
        case win_condition::collect_all_cards:
            return "Collect all cards";
        case win_condition::collect_all_cards_in_n_boards:
            return "Collect all cards in " + n0(collect_all_cards_in_n_boards_target) + " boards";
        case win_condition::collect_all_gold_cards:
            return "Collect all gold cards";
        case win_condition::collect_all_gold_cards_in_n_boards:
            return "Collect all gold cards in " + n0(collect_all_gold_cards_in_n_boards_target) + " boards";
        case win_condition::collect_n_gold_cards:
            return "Collect " + n0(collect_n_gold_cards_target) + " gold cards";
        case win_condition::reach_target_score:
            return "Reach this score: " + n0(win_target_score);
        case win_condition::reach_this_combo_multiplier: {
            // The general float format: as short as it reads back, no trailing zeros.
            std::ostringstream s;
            // Prints a multiplier of 3 as "3" and one of 2.5 as "2.5".
            s << reach_this_combo_multiplier_target;
            return "Reach this combo multiplier: " + s.str();
        }
        case win_condition::reach_this_combo_length:
            return "Reach this combo: " + n0(reach_this_combo_length_target);
        case win_condition::reach_this_combo_sum:
            return "Reach this combo sum: " + n0(reach_this_combo_sum_target);
        case win_condition::reach_this_star_score_sum:
            return "Gain " + n0(target_star_score_sum) + " stars";
    }
    return {};
}

void goals_part::Setup_goals_window() {
    const deck& d = self();
    const bool open =
        show_goals_window_at_start_selected == show_goals_window_at_start::always ||
        (show_goals_window_at_start_selected == show_goals_window_at_start::only_on_first_board &&
         d.current_board == 0);
    // The lines are built before the screen is shown, so it opens with the current goals. With the
    // setting `no`, or on a later board with only_on_first_board, they are not built and the
    // screen is closed.
    if (open) build_goal_lines();
    goals_window_is_open = open;
    show_goals_screen(open);
}

void goals_part::Goals_window_ok_button() {
    // A tick that is still waiting in Update_goals_window sees the changed number and gives up, so
    // it doesn't touch a window that has been closed.
    ++window_generation_;
    show_goals_screen(false);
    goals_window_is_open = false;
    deck& d = self();
    // The button has two meanings. Before the game has started, it turns the first card and begins
    // the board. During play, it gives back the moves that Update_goals_window took away when it
    // opened the window.
    if (!d.game_started) {
        d.Ask_new_card(false);
        // This OK is the board's first flip: the hints start from here, as after the automatic one.
        d.set_tutorial_readiness();
    } else
        d.player_can_move = true;
}

// Shows the window during play and ticks the goal's line after a pause. Moves stay blocked after
// the routine ends; the OK button is what allows them again.
Routine goals_part::Update_goals_window(int id) {
    deck& d = self();
    // This must come before moves are blocked: with at most one card left no window opens, so
    // there would be no OK button to unblock them.
    if (d.current_total_card_on_board <= 1) co_return;
    d.player_can_move = false;
    build_goal_lines(id);
    show_goals_screen(true);
    goals_window_is_open = true;
    // Remembers which opening this wait belongs to. If the number becomes 5 here and OK or a
    // restart makes it 6 during the wait, 5 no longer matches and the tick is dropped.
    const int generation = ++window_generation_;
    co_await wait_seconds(show_win_or_lose_screen_after_delay);
    // Closed or restarted meanwhile: the tick shows the next time the window is set up.
    if (generation != window_generation_) co_return;
    // Checked after the wait, because the list can be replaced and a line destroyed in the
    // meantime. An id of -1 ticks nothing.
    if (id >= 0 && id < static_cast<int>(goal_toggle_list.size()))
        if (::goal_toggle* line = goal_toggle_list[static_cast<std::size_t>(id)].get()) line->Done(true);
}

// ---- Scene content ----

namespace board {

// Lays the content's fields over the values already in `out`: a field that is absent keeps what
// was there, so the caller's defaults stand. The checks count on `fail` not returning, as the code
// after them uses the value that was just tested.
void read_design(content::object_reader& d, goals_design& out) {
    using content::enum_name;
    static const std::initializer_list<enum_name<win_condition>> kGoals{
        {"collect_all_cards", win_condition::collect_all_cards},
        {"collect_all_cards_in_n_boards", win_condition::collect_all_cards_in_n_boards},
        {"collect_all_gold_cards", win_condition::collect_all_gold_cards},
        {"collect_all_gold_cards_in_n_boards", win_condition::collect_all_gold_cards_in_n_boards},
        {"collect_n_gold_cards", win_condition::collect_n_gold_cards},
        {"reach_target_score", win_condition::reach_target_score},
        {"reach_this_combo_multiplier", win_condition::reach_this_combo_multiplier},
        {"reach_this_combo_length", win_condition::reach_this_combo_length},
        {"reach_this_combo_sum", win_condition::reach_this_combo_sum},
        {"reach_this_star_score_sum", win_condition::reach_this_star_score_sum}};
    static const std::initializer_list<enum_name<win_conditions_indispensable>> kNeeded{
        {"all", win_conditions_indispensable::all}, {"just_one", win_conditions_indispensable::just_one}};
    static const std::initializer_list<enum_name<win_condition_must_be_reach>> kReach{
        {"independently_in_each_board", win_condition_must_be_reach::independently_in_each_board},
        {"as_sum_of_all_boards_into_array", win_condition_must_be_reach::as_sum_of_all_boards_into_array}};
    static const std::initializer_list<enum_name<show_goals_window_at_start>> kAtStart{
        {"no", show_goals_window_at_start::no},
        {"only_on_first_board", show_goals_window_at_start::only_on_first_board},
        {"always", show_goals_window_at_start::always}};

    // The window has room for this many lines, and the stage record keeps at most as many goals.
    constexpr int kMaxGoals = 10;
    // Without this key the goals already in `out` stay. With it, the old list is replaced as a
    // whole and not added to.
    if (d.has("win_condition_selected")) {
        const content::json& list = d.raw("win_condition_selected");
        if (!list.is_array())
            d.fail("win_condition_selected",
                   std::string("expected a list of goal names, got ") + content::type_name(list));
        if (list.size() > static_cast<std::size_t>(kMaxGoals))
            d.fail("win_condition_selected",
                   "at most " + std::to_string(kMaxGoals) + " goals, got " + std::to_string(list.size()));
        // The accepted names joined by commas, so that an error can tell the writer of the content
        // what would have been valid.
        std::string known;
        for (auto& g : kGoals) known += (known.empty() ? "" : ", ") + std::string(g.name);
        out.win_condition_selected.clear();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string field = "win_condition_selected[" + std::to_string(i) + "]";
            // The type is tested before the value is read as a string, so the error names the
            // exact entry, such as win_condition_selected[2].
            if (!list[i].is_string())
                d.fail(field, "expected one of " + known + " (a string), got " + content::type_name(list[i]));
            const std::string name = list[i].get<std::string>();
            auto it =
                std::find_if(kGoals.begin(), kGoals.end(), [&](const auto& g) { return name == g.name; });
            if (it == kGoals.end()) d.fail(field, "unknown value \"" + name + "\" (known: " + known + ")");
            out.win_condition_selected.push_back(it->value);
        }
        // A new list makes all its goals active unless the content gives a number itself, which is
        // read next.
        out.number_of_win_conditions = static_cast<int>(out.win_condition_selected.size());
    }
    // The number can't be larger than the list, so each active goal has a name. Three names with a
    // number of 2 leave the third listed but inactive.
    const int listed = static_cast<int>(out.win_condition_selected.size());
    out.number_of_win_conditions =
        d.integer_or("number_of_win_conditions", out.number_of_win_conditions, 0, listed);

    out.win_conditions_indispensable_selected = d.enumeration_or(
        "win_conditions_indispensable_selected", out.win_conditions_indispensable_selected, kNeeded);
    out.win_condition_must_be_reach_selected = d.enumeration_or(
        "win_condition_must_be_reach_selected", out.win_condition_must_be_reach_selected, kReach);
    out.play_until_no_more_cards_then_check_win_condition =
        d.boolean_or("play_until_no_more_cards_then_check_win_condition",
                     out.play_until_no_more_cards_then_check_win_condition);
    // Targets are whole numbers from 0 to 1000000. The combo multiplier is read apart from them
    // because it may have a fraction.
    auto target = [&](const char* key, int& v) { v = d.integer_or(key, v, 0, 1000000); };
    target("collect_all_cards_in_n_boards_target", out.collect_all_cards_in_n_boards_target);
    target("collect_all_gold_cards_in_n_boards_target", out.collect_all_gold_cards_in_n_boards_target);
    target("collect_n_gold_cards_target", out.collect_n_gold_cards_target);
    target("win_target_score", out.win_target_score);
    out.reach_this_combo_multiplier_target =
        d.number_or("reach_this_combo_multiplier_target", out.reach_this_combo_multiplier_target, 0, 1000000);
    target("reach_this_combo_length_target", out.reach_this_combo_length_target);
    target("reach_this_combo_sum_target", out.reach_this_combo_sum_target);
    target("target_star_score_sum", out.target_star_score_sum);
    out.show_goals_window_at_start_selected = d.enumeration_or(
        "show_goals_window_at_start_selected", out.show_goals_window_at_start_selected, kAtStart);
    out.show_goal_window_at_each_win_condition_satisfied =
        d.boolean_or("show_goal_window_at_each_win_condition_satisfied",
                     out.show_goal_window_at_each_win_condition_satisfied);
    // In seconds. Update_goals_window also uses it as the pause before a goal's line is ticked.
    out.show_win_or_lose_screen_after_delay =
        d.number_or("show_win_or_lose_screen_after_delay", out.show_win_or_lose_screen_after_delay, 0, 60);
}

}  // namespace board

namespace board {

// True for the two combo goals, whose targets read_board_goals limits by the number of cards on
// the board.
bool needs_pairs(win_condition condition) {
    return condition == win_condition::reach_this_combo_length ||
           condition == win_condition::reach_this_combo_sum;
}

goals_design read_board_goals(content::object_reader& g, int board_cards) {
    // How goals add up over several boards belongs to the scene that plays them.
    if (g.has("win_condition_must_be_reach_selected"))
        g.fail("win_condition_must_be_reach_selected",
               "is set by the scene: a board's own goals count on that board");
    if (!g.has("win_condition_selected")) g.fail("win_condition_selected", "missing: the board's goals");
    // Starts from the defaults of goals_design and not from the scene's goals, so a target the
    // board leaves out is not taken from the scene.
    goals_design out;
    read_design(g, out);
    g.finish();
    // The list can have names and still fail here, since the content may set the number to 0.
    if (out.number_of_win_conditions < 1)
        g.fail("number_of_win_conditions", "a board needs at least one goal, or every ending would win");
    // Checks the active goals one by one. Names listed beyond the number are not looked at, as
    // they play no part in the win.
    for (int j = 0; j < out.number_of_win_conditions; ++j) {
        const win_condition c = out.win_condition_selected[static_cast<std::size_t>(j)];
        const std::string field = "win_condition_selected[" + std::to_string(j) + "]";
        // Compares with the earlier goals, so the error is reported at the repeat and points back
        // to the first: for A, B, A it names entry 2 and refers to entry 0. A repeat would be of
        // no use, as Get_condition_ID finds just the first.
        for (int k = 0; k < j; ++k)
            if (out.win_condition_selected[static_cast<std::size_t>(k)] == c)
                g.fail(field, "the same goal as win_condition_selected[" + std::to_string(k) + "]");
        auto target_in = [&](const char* key, int value, int lo, int hi, const std::string& why) {
            if (value < lo || value > hi)
                g.fail(key, "must be from " + std::to_string(lo) + " to " + std::to_string(hi) + " (" + why +
                                "), got " + std::to_string(value));
        };
        switch (c) {
            case win_condition::collect_all_cards:
                break;
            case win_condition::collect_all_cards_in_n_boards:
                // The lowest and highest values are both 1: a board that counts for itself alone
                // can clear just one board, so a target of 2 could not be reached.
                target_in("collect_all_cards_in_n_boards_target", out.collect_all_cards_in_n_boards_target, 1,
                          1, "a board's own goals count on this board alone");
                break;
            case win_condition::collect_all_gold_cards:
            case win_condition::collect_all_gold_cards_in_n_boards:
            case win_condition::collect_n_gold_cards:
                // There is no break after this or the next `fail`: the call has to leave the
                // function, or the gold goals would run on into the case below.
                g.fail(field, "needs gold cards, and this board has none");
            case win_condition::reach_target_score:
            case win_condition::reach_this_combo_multiplier:
            case win_condition::reach_this_star_score_sum:
                g.fail(field, "is never met in play, so it could never win the board");
            case win_condition::reach_this_combo_length:
                // On a board of 20 cards, targets from 1 to 20 pass. A target of 0 would be met
                // without a single pair, and 21 could never be reached.
                target_in("reach_this_combo_length_target", out.reach_this_combo_length_target, 1,
                          board_cards, "pairs in one combo, at most one per card of the board");
                break;
            case win_condition::reach_this_combo_sum:
                target_in("reach_this_combo_sum_target", out.reach_this_combo_sum_target, 1, board_cards,
                          "at most one per card of the board");
                break;
        }
    }
    return out;
}

}  // namespace board
