// Coins, the coin counter, pair scores and their classification, the combo text and sum, and
// taking a move's coins back.
#include <fstream>
#include <iterator>

#include "platform/log.hpp"
#include "profile/number_format.hpp"
#include "profile/save/profile_codec.hpp"
#include "rules_support.hpp"

using namespace rules_test;

namespace {

// The balance the save file holds now, or -1 when there is no save.
int saved_golds(const fs::path& dir) {
    // Both a missing file and one that does not decode give -1, but only the second also fails the
    // test. EXPECT is used because gtest's ASSERT macros need a function that returns void.
    std::ifstream in(dir / "gamesave.save", std::ios::binary);
    if (!in) return -1;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto info = profile_codec::decode(bytes, error);
    EXPECT_TRUE(info.has_value()) << error;
    return info ? info->Golds : -1;
}

// Makes a card record that lies neither on the board nor on the pile, for calling the scoring
// directly. The joker type is set separately from the suit, so a joker needs both, such as suit
// 101 with joker_type::red.
card_record rec(int suit, int rank, joker_type joker = joker_type::none) {
    auto r = new_card_class(suit, rank);
    r->joker_type_selected = joker;
    return r;
}

// The messages that the classification test picks out of the log. Their order here has no meaning;
// the order that is checked is the one in which the deck logged them.
const std::vector<std::string>& classification_lines() {
    static const std::vector<std::string> lines{
        "same suit match", "same suit match combo!", "same color match combo!", "red match",
        "black match",     "no suit or color match"};
    return lines;
}

}  // namespace

TEST_F(RulesTest, TwelveChainCardsPay204IntoTheBalanceTheSaveAndTheCounter) {
    std::vector<card_plan> cards;
    // The first flip shows rank 0 and the cards carry ranks 1 to 12 in tapping order, so each
    // plays on the one before it. No draw is needed in between, which would end the streak and
    // lower the total.
    for (int r = 1; r <= 12; ++r) cards.push_back(at((r - 1) % 6, r % 4, r, (r - 1) / 6));
    cards.push_back(at(0, 0, 5, 2));  // stays, so the board is not cleared
    play(deck::main_rule::chain, cards, {{0, 0}, {1, 5}});
    const int before = DataManager::Data.Golds;
    ASSERT_EQ(d->score_text->text, profile::format_n0(before));
    for (int n = 0; n < 12; ++n) {
        tap_card(n);
        // Each tap waits only until control is back. The counter's animation gets its time once,
        // in the settle after the loop.
        settle_until_can_move();
    }
    settle();
    EXPECT_EQ(DataManager::Data.Golds, before + 204);
    EXPECT_EQ(d->current_score, 204);
    EXPECT_EQ(saved_golds(dir), before + 204) << "every coin update is saved";
    EXPECT_EQ(d->score_text->text, profile::format_n0(before + 204)) << "the counter has counted up";
    EXPECT_FLOAT_EQ(d->score_text->transform().local_scale().x, 1.0f);
}

TEST_F(RulesTest, PairsPayTheStreakForBoardCardsAndAFixedValueForThePileCard) {
    // sum13: 5 + 8 and 4 + 9 on the board; the pile's 9 pairs with the board's 4 of hearts.
    play(deck::main_rule::sum13, {at(0, 0, 4), at(1, 2, 7), at(2, 3, 3), at(3, 1, 9)}, {{1, 8}, {3, 9}},
         [](deck& dk) { dk.target_deck_card_score = 5; });
    const int before = DataManager::Data.Golds;

    tap_card(0);
    tap_card(1);
    settle();
    // The two cards of a pair are paid one after the other, each raising the streak, so the second
    // earns more than the first. The pair still counts as a single combo step.
    EXPECT_EQ(DataManager::Data.Golds, before + 10) << "4 + 6: the first two cards after a draw";
    EXPECT_EQ(DataManager::Streak, 2);
    EXPECT_EQ(d->combo_count, 1);

    tap_card(2);
    tap_pile();
    settle();
    // The pile card pays the target_deck_card_score of 5 set above, whatever the streak is. With
    // the first pair this makes 10 + 7 + 5 = 22, the current_score checked below.
    EXPECT_EQ(DataManager::Data.Golds, before + 10 + 7 + 5) << "the third card's 7 and the pile card's 5";
    EXPECT_EQ(DataManager::Streak, 3) << "the pile card does not raise the streak";
    EXPECT_EQ(d->combo_count, 2);
    EXPECT_EQ(d->current_score, 22);
}

// One call of Update_score_match: the match that came before, the two cards, the messages expected
// in order, and what happens to the two combo counters. A delta of 0 leaves a counter as it was,
// which is not the same as -1, the reset.
struct ClassCase {
    const char* name;
    match_combo before;
    int a_suit;
    joker_type a_joker;
    int b_suit;
    joker_type b_joker;
    std::vector<std::string> lines;
    int suit_delta;   // -1: reset to 0
    int color_delta;  // -1: reset to 0
    match_combo after;
};

// Equal suits are settled first, so two hearts never log "red match". A suit pair raises both
// counters, but only after a pair of that same suit: hearts after diamonds raises neither, though
// both are red. A mixed pair of one colour raises the colour counter alone, after a match of that
// colour or of a suit in it. Two colours reset both counters and leave none as the previous match.
TEST_F(RulesTest, PairsAreClassifiedBySuitThenColourWithTheirDebugLines) {
    using J = joker_type;
    const std::vector<ClassCase> cases{
        {"hearts after hearts",
         match_combo::hearts,
         3,
         J::none,
         3,
         J::none,
         {"same suit match", "same suit match combo!", "same color match combo!"},
         1,
         1,
         match_combo::hearts},
        {"hearts after diamonds",
         match_combo::diamonds,
         3,
         J::none,
         3,
         J::none,
         {"same suit match"},
         0,
         0,
         match_combo::hearts},
        {"diamond and heart after red",
         match_combo::red,
         2,
         J::none,
         3,
         J::none,
         {"red match", "same color match combo!"},
         0,
         1,
         match_combo::red},
        {"diamond and heart after hearts",
         match_combo::hearts,
         2,
         J::none,
         3,
         J::none,
         {"red match", "same color match combo!"},
         0,
         1,
         match_combo::red},
        {"diamond and heart after black",
         match_combo::black,
         2,
         J::none,
         3,
         J::none,
         {"red match"},
         0,
         0,
         match_combo::red},
        {"red joker and heart",
         match_combo::none,
         101,
         J::red,
         3,
         J::none,
         {"red match"},
         0,
         0,
         match_combo::red},
        {"spade and heart",
         match_combo::spades,
         1,
         J::none,
         3,
         J::none,
         {"no suit or color match"},
         -1,
         -1,
         match_combo::none},
        {"black joker and diamond",
         match_combo::black,
         102,
         J::black,
         2,
         J::none,
         {"no suit or color match"},
         -1,
         -1,
         match_combo::none},
        {"club and spade after spades",
         match_combo::spades,
         0,
         J::none,
         1,
         J::none,
         {"black match", "same color match combo!"},
         0,
         1,
         match_combo::black},
        {"normal joker and spade",
         match_combo::none,
         100,
         J::normal,
         1,
         J::none,
         {"black match"},
         0,
         0,
         match_combo::black},
    };
    play(deck::main_rule::matchSameRank, {at(0, 0, 4), at(1, 1, 4)}, {{1, 8}, {3, 9}});
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded again for every case, because the call writes these same fields. The counters
        // start above zero and apart, so a reset, an unchanged value and a step look different: 3
        // becomes 0, 3 or 4, and 5 becomes 0, 5 or 6.
        d->previous_match_combo = c.before;
        d->same_suit_combo = 3;
        d->same_color_combo = 5;
        pellavo::start_log_capture();
        d->Update_score_match(*rec(c.a_suit, 6, c.a_joker), *rec(c.b_suit, 6, c.b_joker));
        const auto log = pellavo::stop_log_capture();
        std::vector<std::string> lines;
        // Other log lines are dropped, since the call may log more than its classification. The
        // outer loop runs over the log, which keeps the messages in the order they were written.
        for (const auto& l : log)
            for (const auto& name : classification_lines())
                if (l == "debug: " + name) lines.push_back(name);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(d->same_suit_combo, c.suit_delta < 0 ? 0 : 3 + c.suit_delta);
        EXPECT_EQ(d->same_color_combo, c.color_delta < 0 ? 0 : 5 + c.color_delta);
        EXPECT_EQ(d->previous_match_combo, c.after);
    }
}

// Each pair adds 8 coins and raises the sum by one. The second reaches the target of 2, so the
// score becomes 16 + 500 = 516; the third passes it and adds only its 8, because the bonus has
// already been obtained.
TEST_F(RulesTest, TheComboSumBonusIsPaidOnceAndOnlyIntoTheBoardScore) {
    play(deck::main_rule::matchSameRank, {at(0, 0, 4), at(1, 1, 4)}, {{1, 8}, {3, 9}}, [](deck& dk) {
        dk.target_deck_card_score = 4;
        dk.min_combo_lenght_to_trigger_the_sum = 1;
        dk.combo_sum_target_to_trigger_the_score_bonus = 2;
        dk.give_this_score_bonus_when_reach_the_combo_sum = 500;
    });
    const int before = DataManager::Data.Golds;
    struct Step {
        int sum;
        bool bonus;
        int score;
    };
    // Each pile-valued pair pays 4 + 4.
    const Step steps[] = {{1, false, 8}, {2, true, 516}, {3, true, 524}};
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.sum);
        // These cards are not on the board, so each is paid the fixed pile value and not by the
        // streak. That keeps every step at the same 8.
        d->Update_score_match(*rec(0, 6), *rec(1, 6));
        ++n;
        EXPECT_EQ(d->total_combo_sum, s.sum);
        EXPECT_EQ(d->combo_sum_bonus_obtained, s.bonus);
        EXPECT_EQ(d->current_score, s.score);
        EXPECT_EQ(DataManager::Data.Golds, before + 8 * n) << "the bonus is no coins";
    }
    EXPECT_EQ(saved_golds(dir), before + 24);
}

TEST_F(RulesTest, ZeroCoinsNeitherSaveNorAnimateAndOtherAmountsDoBoth) {
    play(deck::main_rule::chain, {at(0, 0, 4)}, {{1, 8}, {3, 9}});
    pellavo::Text* counter = d->score_text.get();
    ASSERT_NE(counter, nullptr);
    const int before = DataManager::Data.Golds;
    const std::string shown = counter->text;
    // With the old save out of the way, a file found later can only have been written by
    // UpdateCoins.
    fs::remove(dir / "gamesave.save");

    d->UpdateCoins(0);
    // The same wait as after the fee below, where the swell is plain to see by then; an unchanged
    // scale here means that no animation began.
    advance(0.15);
    EXPECT_FALSE(fs::exists(dir / "gamesave.save"));
    EXPECT_FLOAT_EQ(counter->transform().local_scale().x, 1.0f);
    EXPECT_EQ(counter->text, shown);
    EXPECT_EQ(DataManager::Data.Golds, before);
    EXPECT_EQ(d->current_score, 0);

    // A fee takes the same way down: saved at once, the counter swells and counts.
    d->UpdateCoins(-1500);
    // Read before any time passes: the save does not wait for the counter's animation.
    EXPECT_EQ(saved_golds(dir), before - 1500);
    advance(0.15);
    EXPECT_GT(counter->transform().local_scale().x, 1.05f);
    EXPECT_EQ(counter->text, shown) << "the count starts after the swell";
    // 0.75 seconds after the fee the text is between the two balances; the further second below
    // lets it finish and the scale return to 1.
    advance(0.6);
    EXPECT_NE(counter->text, shown);
    EXPECT_NE(counter->text, profile::format_n0(before - 1500)) << "still counting";
    advance(1.0);
    EXPECT_EQ(counter->text, profile::format_n0(before - 1500));
    EXPECT_FLOAT_EQ(counter->transform().local_scale().x, 1.0f);
    // The board score follows the fee below zero; it is not held at 0.
    EXPECT_EQ(d->current_score, -1500);
}

TEST_F(RulesTest, TheComboTextShowsFromTheFirstPairAndADrawEndsTheCombo) {
    play(deck::main_rule::matchSameRank, {at(0, 0, 4), at(1, 1, 4), at(2, 0, 9), at(3, 1, 9), at(4, 2, 2)},
         {{1, 8}, {3, 11}, {2, 11}});
    pellavo::Text* combo = d->combo_text.get();
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->game_object().active_in_hierarchy()) << "combo 0 is below the default length 1";

    // Pair 1 taps cards 0 and 1, pair 2 taps cards 2 and 3. Card 4 stays, so the board is not
    // cleared before the draw.
    for (int pair = 1; pair <= 2; ++pair) {
        tap_card(2 * pair - 2);
        tap_card(2 * pair - 1);
        settle();
        EXPECT_TRUE(combo->game_object().active_in_hierarchy());
        EXPECT_EQ(combo->text, "Combo: " + std::to_string(pair));
    }
    EXPECT_EQ(d->best_combo, 2);
    // The first pair has no match before it to continue, so two pairs make one colour step.
    EXPECT_EQ(d->same_color_combo, 1) << "two black pairs in a row";

    // Set by hand to a value other than 0, so that the reset by the draw can be seen.
    d->score_multiplier = 3;
    draw();
    // The draw clears the running counts but keeps the ended combo's length in
    // previous_combo_count, and best_combo stays at 2.
    EXPECT_EQ(d->combo_count, 0);
    EXPECT_EQ(d->previous_combo_count, 2);
    EXPECT_EQ(d->same_color_combo, 0);
    EXPECT_EQ(d->same_suit_combo, 0);
    EXPECT_EQ(d->score_multiplier, 0);
    EXPECT_EQ(d->best_combo, 2);
    EXPECT_FALSE(combo->game_object().active_in_hierarchy());
}

TEST_F(RulesTest, UndoScoreTakesTheCoinsBackAndRestoresTheStreak) {
    play(deck::main_rule::chain, {at(0, 0, 4)}, {{1, 8}, {3, 9}});
    const int before = DataManager::Data.Golds;
    // Stands in for a played move: it earned 14 coins and raised the streak from 5 to 6.
    // Undo_score has only these two fields to go by, as no card was tapped.
    d->undo_previous_score = 14;
    d->undo_previous_streak = 5;
    DataManager::Streak = 6;
    pellavo::start_log_capture();
    d->Undo_score();
    const auto log = pellavo::stop_log_capture();
    EXPECT_EQ(DataManager::Data.Golds, before - 14);
    EXPECT_EQ(DataManager::Streak, 5);
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& l) { return l.find("Undo_score()") != std::string::npos; }),
              log.end());
    // Paying with an empty undo history pays and records nothing (no record to write to).
    d->CalculateNewScore(3);
    // The 3 coins come on top of the balance after the undo: -14 + 3 = -11.
    EXPECT_EQ(DataManager::Data.Golds, before - 11);
}
