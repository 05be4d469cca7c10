// Goals: the early win, the goals window opening on a goal and at board start, its lines, and
// the goal texts.
#include <cctype>

#include "platform/log.hpp"
#include "rules/goals_part.hpp"
#include "rules_support.hpp"

using namespace rules_test;

namespace {

// Gives the label of each slot in goal order. A slot whose line is not built yet, or that has no
// name text, reads "(none)", so a comparison shows which line is missing instead of following a
// null pointer.
std::vector<std::string> line_texts(const deck& d) {
    std::vector<std::string> out;
    for (const auto& l : d.goal_toggle_list) out.push_back(l && l->my_name ? l->my_name->text : "(none)");
    return out;
}

// A line that does not exist counts as not ticked, so a false answer alone does not show that the
// line is there; the tests compare line_texts() first.
bool ticked(const deck& d, int j) {
    const auto& l = d.goal_toggle_list.at(static_cast<std::size_t>(j));
    return l && l->is_done();
}

// Four same-rank pairs and a card that pairs with nothing, all free.
std::vector<card_plan> four_pairs() {
    // In list order, cards 2n and 2n + 1 share a rank: 0 and 1 have rank 1, 6 and 7 have rank 4.
    // The tests tap pairs by these positions, so a changed order breaks them. The rank 11 cards
    // that the tests put in the stock match nothing here.
    return {at(0, 0, 1), at(1, 1, 1), at(2, 0, 2), at(3, 1, 2),   at(4, 0, 3),
            at(5, 1, 3), at(6, 0, 4), at(7, 1, 4), at(0, 2, 9, 1)};
}

struct ComboGoalCase {
    const char* name;
    win_conditions_indispensable needed;
    bool play_until_no_more_cards;
    bool window_opens;  // false: the board ends at once instead
    // The window opened once before the goal was met, so its lines exist and are only re-ticked.
    bool lines_built_first = false;
};

class ComboGoal : public RulesTest, public ::testing::WithParamInterface<ComboGoalCase> {};

// Nine cards are dealt, so three pairs removed leave 9 - 6 = 3 cards, and four pairs leave 9 - 8 =
// 1, where the window must stay shut.
struct OneCardCase {
    const char* name;
    int pairs_first;  // pairs removed before the goal is tested
    bool opens;
};
class OneCardLeft : public RulesTest, public ::testing::WithParamInterface<OneCardCase> {};

struct StartCase {
    const char* name;
    show_goals_window_at_start at_start;
    int board;
    bool opens;
};
class WindowAtStart : public RulesTest, public ::testing::WithParamInterface<StartCase> {};

// GoogleTest accepts only letters, digits and underscores in a parameterised test's name, so
// "always, board 2" becomes "always__board_2". Names in a suite must still differ after this
// change. The cast matters because isalnum is undefined for a negative char.
std::string case_name(const char* n) {
    std::string out;
    for (const char* p = n; *p; ++p) out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
}

}  // namespace

// Two pairs bring the combo to 2, and the third reaches the target of 3. The goal then either ends
// the board without a window, or opens the window first and ticks its line after the delay.
TEST_P(ComboGoal, EndsTheBoardAtOnceOrOpensTheWindowAndTicksAfterTheDelay) {
    const ComboGoalCase& c = GetParam();
    {
        play(deck::main_rule::matchSameRank, four_pairs(), {{3, 11}, {2, 11}}, [&](deck& dk) {
            dk.win_condition_selected = {win_condition::collect_all_cards,
                                         win_condition::reach_this_combo_length};
            dk.number_of_win_conditions = 2;
            dk.reach_this_combo_length_target = 3;
            dk.win_conditions_indispensable_selected = c.needed;
            dk.play_until_no_more_cards_then_check_win_condition = c.play_until_no_more_cards;
            dk.show_goal_window_at_each_win_condition_satisfied = true;
            // The checks below sit on both sides of this half second: at 0.3 s the line must still
            // be unticked, at 0.3 + 0.4 = 0.7 s it must be ticked.
            dk.show_win_or_lose_screen_after_delay = 0.5f;
            dk.create_goal_arrays();  // the goals are design values: sized as at creation
        });
        // Runs the window's routine once with no goal met, which fills the goal list, then closes
        // it. The later opening finds its lines in place and has to re-tick them rather than build
        // them.
        if (c.lines_built_first) {
            start_routine(*d, d->Update_goals_window(-1));
            settle();
            ASSERT_NE(d->goal_toggle_list[1].get(), nullptr);
            d->Goals_window_ok_button();
        }
        for (int pair = 0; pair < 2; ++pair) {
            tap_card(2 * pair);
            tap_card(2 * pair + 1);
            settle();
        }
        EXPECT_FALSE(d->win_conditions_satisfied[1]) << "two pairs are not a combo of three";

        // The capture covers just the taps of the third pair, so a message logged during the first
        // two pairs cannot satisfy the check.
        pellavo::start_log_capture();
        tap_card(4);
        tap_card(5);  // the third pair of the combo
        const auto log = pellavo::stop_log_capture();
        EXPECT_TRUE(d->win_conditions_satisfied[1]);
        // Six of the nine cards are gone, so clearing the board is still unmet. This separates the
        // rows: under just_one the combo is enough, under all it is not.
        EXPECT_FALSE(d->win_conditions_satisfied[0]);
        // Only a goal that may finish the board asks for the early win.
        EXPECT_EQ(std::find(log.begin(), log.end(), "debug: Check_if_show_win_screen_now") != log.end(),
                  c.needed == win_conditions_indispensable::just_one);
        EXPECT_EQ(d->goals_window_is_open, c.window_opens);
        if (!c.window_opens) {
            EXPECT_FALSE(d->goals_screen->active_self());
            return;
        }
        ASSERT_TRUE(d->goals_screen->active_in_hierarchy());
        EXPECT_EQ(line_texts(*d), (std::vector<std::string>{"Collect all cards", "Reach this combo: 3"}));
        advance(0.3);
        EXPECT_FALSE(ticked(*d, 1)) << "the tick waits for the delay";
        advance(0.4);
        EXPECT_TRUE(ticked(*d, 1));
        EXPECT_FALSE(ticked(*d, 0));
        settle();
        // The move stays blocked even when the tick is shown and all motion has settled. OK has to
        // close the window and also release the player.
        EXPECT_FALSE(d->player_can_move) << "the window waits for OK";
        d->Goals_window_ok_button();
        EXPECT_FALSE(d->goals_window_is_open);
        EXPECT_FALSE(d->goals_screen->active_self());
        EXPECT_TRUE(d->player_can_move);
    }
}

// The first two rows differ in play_until_no_more_cards, which turns an immediate end into a
// window. The last two differ in lines_built_first, so built and re-ticked lines must behave
// alike.
INSTANTIATE_TEST_SUITE_P(
    Goals, ComboGoal,
    ::testing::Values(
        ComboGoalCase{"just_one ends the board", win_conditions_indispensable::just_one, false, false},
        ComboGoalCase{"just_one playing on", win_conditions_indispensable::just_one, true, true},
        ComboGoalCase{"all with cards to clear", win_conditions_indispensable::all, false, true},
        ComboGoalCase{"all, the lines built at an earlier opening", win_conditions_indispensable::all, false,
                      true, true}),
    [](const auto& info) { return case_name(info.param.name); });

// The goal is met in both rows, and the number of cards left decides about the window. The sum is
// reported by a direct call, so the pairs played before it serve to lower the card count.
TEST_P(OneCardLeft, AGoalOpensTheWindowOnlyWithTwoCardsOrMoreLeft) {
    const OneCardCase& c = GetParam();
    {
        play(deck::main_rule::matchSameRank, four_pairs(), {{3, 11}, {2, 11}}, [](deck& dk) {
            dk.win_condition_selected = {win_condition::collect_all_cards,
                                         win_condition::reach_this_combo_sum};
            dk.number_of_win_conditions = 2;
            dk.reach_this_combo_sum_target = 1;
            dk.min_combo_lenght_to_trigger_the_sum = 100;  // the pairs alone never reach it
            dk.show_goal_window_at_each_win_condition_satisfied = true;
            dk.create_goal_arrays();
        });
        for (int pair = 0; pair < c.pairs_first; ++pair) {
            tap_card(2 * pair);
            tap_card(2 * pair + 1);
            settle();
        }
        ASSERT_EQ(d->current_total_card_on_board, 9 - 2 * c.pairs_first);
        d->Check_win_condition(win_condition::reach_this_combo_sum, 1, 1);
        EXPECT_TRUE(d->win_conditions_satisfied[1]);
        step();
        EXPECT_EQ(d->goals_window_is_open, c.opens);
        EXPECT_EQ(d->goals_screen->active_self(), c.opens);
    }
}

INSTANTIATE_TEST_SUITE_P(Goals, OneCardLeft,
                         ::testing::Values(OneCardCase{"three cards left", 3, true},
                                           OneCardCase{"one card left", 4, false}),
                         [](const auto& info) { return case_name(info.param.name); });

// Round 0 builds the lines; round 1 deals again and must find the same objects. In both, an open
// window delays the first flip until OK is pressed.
TEST_P(WindowAtStart, BuildsItsLinesOnceAndTakesOverTheFirstFlip) {
    const StartCase& c = GetParam();
    {
        // Summed goals keep their flags over a replay, so the second opening shows the tick.
        play(deck::main_rule::matchSameRank, four_pairs(), {{3, 11}, {2, 11}}, [](deck& dk) {
            dk.win_condition_selected = {win_condition::collect_all_cards,
                                         win_condition::collect_n_gold_cards,
                                         win_condition::reach_this_combo_multiplier};
            dk.number_of_win_conditions = 3;
            dk.collect_n_gold_cards_target = 1250;
            dk.reach_this_combo_multiplier_target = 2.5f;
            dk.win_condition_must_be_reach_selected =
                win_condition_must_be_reach::as_sum_of_all_boards_into_array;
            dk.create_goal_arrays();
        });
        // play() has already dealt a board by now, so these values are meant for the redeals in
        // the loop, where Restart(true) has to act on them.
        d->show_goals_window_at_start_selected = c.at_start;
        d->current_board = c.board;
        d->This_win_condition_is_satisfied(win_condition::collect_n_gold_cards);
        std::vector<const goal_toggle*> first;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            d->Restart(true);
            // Steps until the dealt cards land, but for at most 5 simulated seconds, so a deal
            // that never lands cannot hang the test. The extra second leaves time for the window
            // or the first flip.
            for (double t = 0; t < 5 && !d->first_landing_done(); t += pellavo::kFixedStep) step();
            advance(1.0);
            EXPECT_EQ(d->goals_window_is_open, c.opens);
            EXPECT_EQ(d->game_started, !c.opens) << "an open window holds the first flip back";
            if (!c.opens) {
                EXPECT_EQ(d->goal_toggle_list[0].get(), nullptr) << "no window, no lines";
                continue;
            }
            EXPECT_EQ(line_texts(*d),
                      (std::vector<std::string>{"Collect all cards", "Collect 1,250 gold cards",
                                                "Reach this combo multiplier: 2.5"}));
            EXPECT_FALSE(ticked(*d, 0));
            EXPECT_TRUE(ticked(*d, 1));
            std::vector<const goal_toggle*> now;
            for (const auto& l : d->goal_toggle_list) now.push_back(l.get());
            if (round == 0)
                first = now;
            else
                EXPECT_EQ(now, first) << "the same lines, only re-ticked";
            // If the second round built its three lines again beside the old ones, this count
            // would be 7.
            EXPECT_EQ(d->goals_screen_list->child_count(), 4) << "the template and one line per goal";
            d->Goals_window_ok_button();
            settle_until_can_move();
            EXPECT_TRUE(d->game_started) << "OK flips the first card";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Goals, WindowAtStart,
    ::testing::Values(StartCase{"only on the first board, board 0",
                                show_goals_window_at_start::only_on_first_board, 0, true},
                      StartCase{"only on the first board, board 1",
                                show_goals_window_at_start::only_on_first_board, 1, false},
                      StartCase{"always, board 2", show_goals_window_at_start::always, 2, true},
                      StartCase{"never", show_goals_window_at_start::no, 0, false}),
    [](const auto& info) { return case_name(info.param.name); });

TEST_F(RulesTest, GoalTextsNameTheirTargets) {
    play(deck::main_rule::chain, {at(0, 0, 4)}, {{1, 8}, {3, 9}});
    // The eight targets all have different values, so a text that took its number from the wrong
    // field would not match.
    d->collect_all_cards_in_n_boards_target = 3;
    d->collect_all_gold_cards_in_n_boards_target = 2;
    d->collect_n_gold_cards_target = 12;
    d->win_target_score = 25000;
    d->reach_this_combo_multiplier_target = 1.75f;
    d->reach_this_combo_length_target = 4;
    d->reach_this_combo_sum_target = 1000;
    d->target_star_score_sum = 9;
    const std::pair<win_condition, const char*> texts[] = {
        {win_condition::collect_all_cards, "Collect all cards"},
        {win_condition::collect_all_cards_in_n_boards, "Collect all cards in 3 boards"},
        {win_condition::collect_all_gold_cards, "Collect all gold cards"},
        {win_condition::collect_all_gold_cards_in_n_boards, "Collect all gold cards in 2 boards"},
        {win_condition::collect_n_gold_cards, "Collect 12 gold cards"},
        {win_condition::reach_target_score, "Reach this score: 25,000"},
        {win_condition::reach_this_combo_multiplier, "Reach this combo multiplier: 1.75"},
        {win_condition::reach_this_combo_length, "Reach this combo: 4"},
        {win_condition::reach_this_combo_sum, "Reach this combo sum: 1,000"},
        {win_condition::reach_this_star_score_sum, "Gain 9 stars"},
    };
    for (const auto& [goal, text] : texts) {
        d->win_condition_selected = {goal};
        EXPECT_EQ(d->goal_text(0), text);
    }
}
