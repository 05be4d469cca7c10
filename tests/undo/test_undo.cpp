// The undo button on small hand-made boards: when it is offered, its price, the fee, and each
// kind of move taken back.
#include "platform/analytics.hpp"
#include "platform/input.hpp"
#include "rules/rules_support.hpp"
#include "rules/undo_part.hpp"
#include "services/analytics_events.hpp"

using namespace rules_test;

namespace {

// A balance far above the fees paid here, 250 and then 500, so an undo is refused for lack of
// coins only where a test lowers it.
constexpr int kRich = 100000;

// Shared ground for the undo tests: it starts a board at a known level and balance, and presses
// the real button rather than calling the undo directly.
class Undo : public RulesTest {
  protected:
    // Level 5 (the first area): undo is offered, and costs 250 and then 500.
    deck* start(deck::main_rule rule, const std::vector<card_plan>& cards,
                const std::vector<std::pair<int, int>>& stock, int level = 5) {
        // Level and coins are set before the board is built, so the game starts with them and a
        // test can state balances as kRich less the fees.
        DataManager::Data.CurrentLevel = level;
        DataManager::Data.Golds = kRich;
        return play(rule, cards, stock);
    }
    // The null check comes first, so a board without an undo button counts as not offering it.
    bool offered() const { return d->undo_button && d->undo_button->interactable; }
    // Taps the button even when it is switched off, which lets tests prove that such a tap does
    // nothing. It runs only one step, so a caller can look at the state in mid-flight before it
    // calls settle.
    void tap_undo() {
        pellavo::tap_object(d->undo_button->game_object());
        step();
    }
};

}  // namespace

TEST_F(Undo, TheFirstLevelNeverOffersIt) {
    start(deck::main_rule::chain, {at(0, 0, 6), at(1, 1, 9)}, {{0, 5}, {1, 2}, {2, 3}}, 1);
    // The panel's resting height is taken from the board itself, so the later check means it has
    // not moved since the start.
    const float y = d->undoBox->anchored_position.y;
    tap_card(0);
    settle();
    draw();
    settle();
    EXPECT_EQ(d->last_Moves.size(), 2u) << "the moves are still recorded";
    EXPECT_FALSE(offered());
    EXPECT_FLOAT_EQ(d->undoBox->anchored_position.y, y);
    // A tap on the switched-off button must leave both records, the play and the draw, in place.
    tap_undo();
    settle();
    EXPECT_EQ(d->last_Moves.size(), 2u);
}

TEST_F(Undo, PriceLabelAndSlidingPanel) {
    // Zero and negative prices read as "Free"; larger ones get a comma between groups of three
    // digits.
    EXPECT_EQ(undo_part::undo_price_label(0), "Free");
    EXPECT_EQ(undo_part::undo_price_label(-5), "Free");
    EXPECT_EQ(undo_part::undo_price_label(1000), "1,000");
    EXPECT_EQ(undo_part::undo_price_label(1234567), "1,234,567");

    start(deck::main_rule::chain, {at(0, 0, 6), at(1, 1, 9)}, {{0, 5}, {1, 2}, {2, 3}}, 2);
    EXPECT_FALSE(offered()) << "nothing to take back after the first flip";
    EXPECT_FLOAT_EQ(d->undoBox->anchored_position.y, undo_part::kHiddenY);
    // The price is set before the draw because the draw is what refreshes the button, and its
    // label must pick up the new fee.
    DataManager::UndoFee = 0;
    draw();
    EXPECT_TRUE(offered());
    EXPECT_EQ(d->undo_count_text->text, "Free");
    // The panel slides over time, so its height is compared only after 0.6 seconds have been
    // played.
    advance(0.6);
    EXPECT_FLOAT_EQ(d->undoBox->anchored_position.y, undo_part::kShownY);
    DataManager::UndoFee = 1000;
    d->Update_undo_button(true);
    EXPECT_EQ(d->undo_count_text->text, "1,000");
    // A move without undo switches it off and the panel slides away.
    d->Update_undo_button(false);
    // The button goes dead at once, while the panel still needs time to slide out.
    EXPECT_FALSE(offered());
    advance(0.6);
    EXPECT_FLOAT_EQ(d->undoBox->anchored_position.y, undo_part::kHiddenY);
}

TEST_F(Undo, APlayFliesBackWithItsCoinsAndStreak) {
    start(deck::main_rule::chain, {at(0, 0, 6), over(0, 1, 7), at(2, 2, 9)}, {{0, 8}, {1, 2}, {2, 3}});
    tap_card(1);  // the 7 on the 8
    settle();
    tap_card(0);  // then the 6 it covered
    settle();
    ASSERT_FALSE(active(0));
    ASSERT_EQ(DataManager::Streak, 2);
    // The pile now holds 8, 7 and 6, and the undo should lift only the 6.
    ASSERT_EQ(d->target_deck_cards.size(), 3u);
    // Read after both plays, so it already contains the 6 coins that the undo has to take back.
    const int coins = DataManager::Data.Golds;
    ASSERT_EQ(d->last_Moves.back().LastScore, 6) << "the second card of the streak";
    const pellavo::Vec3 place = planned_card(0).transform().position();

    // No settle yet: the next checks look at the middle of the undo. The fee is gone and the pile
    // already counts the 7 as its top, but the 6 coins and the card's return are checked only
    // after landing.
    tap_undo();
    EXPECT_EQ(DataManager::Data.Golds, coins - 250) << "the fee is taken at once";
    EXPECT_TRUE(d->ghost_card->game_object().active_self()) << "the card flies back";
    EXPECT_FALSE(active(0)) << "and lands before it shows";
    EXPECT_EQ(d->current_deck_card->rank, 7);
    settle();
    EXPECT_TRUE(active(0));
    EXPECT_FLOAT_EQ(planned_card(0).transform().position().x, place.x);
    EXPECT_TRUE(planned_card(0).face_up) << "nothing covers it: the 7 is still on the pile";
    EXPECT_EQ(d->current_total_card_on_board, 2);
    EXPECT_EQ(d->target_deck_cards.size(), 2u);
    // The picture on the pile must follow the card the rules use, or the player would match
    // against the wrong face.
    EXPECT_EQ(d->target_new_card->sprite, d->Assign_the_sprite_of_this_card(*d->current_deck_card));
    // Each paid undo raises the next price, here from 250 to 500.
    EXPECT_EQ(DataManager::UndoFee, 500);
    EXPECT_EQ(DataManager::Data.Golds, coins - 250 - 6);
    EXPECT_EQ(DataManager::Streak, 1);
}

TEST_F(Undo, ADrawGoesBackWithTheStockCountAndTheCombo) {
    start(deck::main_rule::matchSameRank, {at(0, 0, 6), at(1, 1, 9)}, {{0, 5}, {1, 2}, {2, 3}});
    // Set by hand to a value other than zero, so that restoring it from the record can be told
    // apart from simply leaving it reset.
    d->combo_count = 3;
    const int left = d->deck_card_left;
    // The label is kept as well as the number, since the undo has to refresh the text on screen
    // too.
    const std::string label = d->deck_card_left_text->text;
    draw();
    ASSERT_EQ(d->combo_count, 0) << "the draw ends the combo";
    ASSERT_EQ(d->current_deck_card->rank, 2);
    ASSERT_EQ(d->deck_card_left, left - 1);

    tap_undo();
    settle();
    EXPECT_EQ(d->current_deck_card->rank, 5);
    EXPECT_EQ(d->target_deck_cards.size(), 1u);
    EXPECT_EQ(d->deck_card_left, left);
    EXPECT_EQ(d->deck_card_left_text->text, label);
    EXPECT_EQ(d->combo_count, 3);
    EXPECT_TRUE(d->last_Moves.empty());
    EXPECT_FALSE(offered());
    // The same card is drawn again.
    draw();
    // The 2 went back on top of the stock; had the stock position not been rewound, this draw
    // would give the 3.
    EXPECT_EQ(d->current_deck_card->rank, 2);
}

TEST_F(Undo, TwoUndosCostTheFeeAndThenTheRaisedFee) {
    // One stock card is turned up at the start, so the two draws put the 2 and the 3 on the 5 and
    // leave two records to undo.
    start(deck::main_rule::chain, {at(0, 0, 6)}, {{0, 5}, {1, 2}, {2, 3}, {3, 11}});
    draw();
    draw();
    ASSERT_EQ(DataManager::UndoFee, 250);
    tap_undo();
    settle();
    EXPECT_EQ(DataManager::Data.Golds, kRich - 250);
    EXPECT_EQ(DataManager::UndoFee, 500);
    EXPECT_EQ(d->undo_count_text->text, "500");
    // The second undo pays the raised fee: 100000 - 250 = 99750, then 99750 - 500 = 99250.
    tap_undo();
    settle();
    EXPECT_EQ(DataManager::Data.Golds, kRich - 250 - 500);
    EXPECT_EQ(d->current_deck_card->rank, 5);
    EXPECT_EQ(d->undo_charges, -2) << "charges count down, nothing stops at zero";
}

TEST_F(Undo, TooFewCoinsChangeNothing) {
    start(deck::main_rule::chain, {at(0, 0, 6)}, {{0, 5}, {1, 2}, {2, 3}});
    draw();
    // One coin below the first fee of 250.
    DataManager::Data.Golds = 249;
    AnalyticsEvents::Init();
    step();
    ASSERT_TRUE(AnalyticsEvents::analyticsReady);
    // Empties the queue of events sent so far, so that what is read after the tap comes from the
    // refused undo alone.
    pellavo::analytics_service().take_sent();
    tap_undo();
    settle();
    const auto sent = pellavo::analytics_service().take_sent();
    // Analytics is switched back off before the checks, so a failed one cannot leave it running
    // for the next test.
    AnalyticsEvents::reset();
    // An assert, not an expect, because the next check reads the first event and needs it to
    // exist.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(
        pellavo::to_json(sent[0]).dump(),
        R"({"name":"track_dialog","parameters":[{"name":"Category","type":"string","value":"scene_menu"},)"
        R"({"name":"Level","type":"int64","value":5},{"name":"DialogName","type":"string","value":"NotEnoughCoin"},)"
        R"({"name":"Label","type":"string","value":"Undo"}]})");
    EXPECT_EQ(DataManager::Data.Golds, 249);
    EXPECT_EQ(DataManager::UndoFee, 250);
    EXPECT_EQ(d->last_Moves.size(), 1u);
    EXPECT_EQ(d->current_deck_card->rank, 2);
    // The button stays live after a refusal, so the player can try again once there are enough
    // coins.
    EXPECT_TRUE(offered());
}

// The undo takes the fee and the coins the move paid: a balance short of both refuses it, so
// the game never leaves it below zero; exactly both is enough and leaves zero.
TEST_F(Undo, ABalanceShortOfTheFeeAndTheMovesCoinsRefusesTheUndo) {
    start(deck::main_rule::chain, {at(0, 0, 6), over(0, 1, 7), at(2, 2, 9)}, {{0, 8}, {1, 2}, {2, 3}});
    tap_card(1);
    settle();
    // Exactly both is enough, and leaves zero.
    int paid = d->last_Moves.back().LastScore;
    ASSERT_GT(paid, 0);
    // The first play pays 4, so the balance becomes 250 + 4 = 254 and the undo brings it to
    // exactly zero.
    DataManager::Data.Golds = DataManager::UndoFee + paid;
    tap_undo();
    settle();
    EXPECT_EQ(DataManager::Data.Golds, 0);
    EXPECT_TRUE(d->last_Moves.empty());
    // One coin short of both: refused, nothing changes.
    tap_card(1);
    settle();
    paid = d->last_Moves.back().LastScore;
    ASSERT_GT(paid, 0);
    // The fee is now 500, so with a play worth 4 the balance is 503. That covers the fee alone,
    // which shows that the refusal counts the move's coins as well.
    const int short_by_one = DataManager::UndoFee + paid - 1;
    DataManager::Data.Golds = short_by_one;
    tap_undo();
    settle();
    EXPECT_EQ(DataManager::Data.Golds, short_by_one);
    EXPECT_EQ(d->last_Moves.size(), 1u);
    EXPECT_EQ(d->current_deck_card->rank, 7) << "the 7 stays on the pile";
    EXPECT_TRUE(DataManager::IsShowDialog) << "the not-enough-coins message";
}

TEST_F(Undo, ATapWhileAMoveAnimatesIsIgnored) {
    // The scene's own rule (the switch off): a tap during a flight is dropped, not queued.
    model_part::set_drives_input(false);
    start(deck::main_rule::chain, {at(0, 0, 6), at(1, 1, 9)}, {{0, 5}, {1, 2}, {2, 3}});
    tap_card(0);
    // There is no settle after the tap, so the card is still flying; without this the test would
    // not reach the case it is about.
    ASSERT_FALSE(d->player_can_move);
    // The button still looks live, so the tap is dropped because of the flight and not because
    // undo is off.
    ASSERT_TRUE(offered());
    tap_undo();
    settle();
    EXPECT_FALSE(active(0));
    EXPECT_EQ(d->last_Moves.size(), 1u);
    // Only the play's coins were added, which proves that no fee was charged for the dropped tap.
    EXPECT_EQ(DataManager::Data.Golds, kRich + d->last_Moves.back().LastScore);
    // The switch outlives the board, so it is put back for the tests that follow.
    model_part::reset_drives_input();
}

// With the board's model taking the inputs, the same undo is never dropped: the model takes the
// play back at once, and the scene shows it once the play's flight has landed.
TEST_F(Undo, WithTheModelATapWhileAMoveAnimatesIsShownOnceItLands) {
    model_part::set_drives_input(true);
    start(deck::main_rule::chain, {at(0, 0, 6), at(1, 1, 9)}, {{0, 5}, {1, 2}, {2, 3}});
    tap_card(0);
    ASSERT_FALSE(d->player_can_move);
    tap_undo();
    // Checked before settle, while the model is ahead of the scene: its history is already empty
    // and its card active, though the play is still in flight.
    EXPECT_TRUE(d->truth.history.empty()) << "the model took it back at once";
    EXPECT_TRUE(d->truth.board.cards[static_cast<std::size_t>(index_of(0))].active);
    settle();
    EXPECT_TRUE(active(0)) << "the scene showed the undo after the flight";
    EXPECT_TRUE(d->last_Moves.empty());
    EXPECT_EQ(d->divergences, 0);
    model_part::reset_drives_input();
}

// With the model, undoing a draw onto an empty pile leaves the pile empty again, and the pair
// before it stays undoable.
TEST_F(Undo, WithTheModelADrawOntoAnEmptyPileIsUndoneAndTheHistoryStays) {
    model_part::set_drives_input(true);
    // The 5 turned up at the start pairs with the 5 on the board, and removing both leaves the
    // pile with no card at all.
    start(deck::main_rule::matchSameRank, {at(0, 0, 5), at(1, 2, 9)}, {{3, 5}, {2, 2}, {1, 7}});
    tap_card(0);
    tap_pile();
    settle();
    ASSERT_TRUE(d->target_deck_cards.empty());
    draw();
    settle();
    // The pair and the draw each have a record, so the first undo below takes back the draw and
    // the second the pair.
    EXPECT_EQ(d->last_Moves.size(), 2u);
    tap_undo();
    settle();
    EXPECT_TRUE(d->target_deck_cards.empty()) << "the pile is empty again";
    tap_undo();
    settle();
    EXPECT_TRUE(active(0)) << "the pair below it comes back";
    // The pair's undo returns its pile card too, so the pile is back to the single card it started
    // with.
    EXPECT_EQ(d->target_deck_cards.size(), 1u);
    EXPECT_EQ(d->divergences, 0);
    model_part::reset_drives_input();
}

TEST_F(Undo, TheKeyboardPressesTheButton) {
    start(deck::main_rule::chain, {at(0, 0, 6)}, {{0, 5}, {1, 2}, {2, 3}, {3, 4}});
    // Two draws give each working shortcut, z with its flag set and then plain u, a record of its
    // own to take back.
    draw();
    draw();
    pellavo::input_key({"z"});  // z alone is not the shortcut
    step();
    settle();
    EXPECT_EQ(d->last_Moves.size(), 2u);
    pellavo::input_key({"z", true});
    step();
    settle();
    EXPECT_EQ(d->last_Moves.size(), 1u);
    pellavo::input_key({"u"});
    step();
    settle();
    EXPECT_TRUE(d->last_Moves.empty());
}

namespace {

// One removal to make and undo: the board, the taps that make it, and what it should pay and take
// away.
struct PairUndoCase {
    const char* name;
    deck::main_rule rule;
    std::vector<card_plan> cards;
    std::vector<std::pair<int, int>> stock;
    std::vector<int> taps;   // plan entries tapped; -1 is the pile
    std::vector<int> leave;  // plan entries that leave the board
    // Also tells the test to draw first, so that the matching card lies on the pile before the
    // taps.
    bool pile_card_leaves;
    int coins;   // what the removal pays: each board card its streak value, the pile's card 4
    int streak;  // the streak after it
};

// Ranks count from zero, with 12 as the King, so ranks 7 and 4 are the 8 and the 5 that add up to
// 13. A board pair pays 4 for the first card and 6 for the second.
const PairUndoCase kPairUndoCases[] = {
    // The 8 covers the 4; the pair 8 + 5 uncovers it, and the undo covers it again.
    {"sum13_board_pair",
     deck::main_rule::sum13,
     {at(0, 0, 3), over(0, 1, 7), at(2, 2, 4), at(3, 3, 9)},
     {{0, 10}, {1, 1}, {2, 2}},
     {1, 2},
     {1, 2},
     false,
     4 + 6,
     2},
    {"matchSameRank_board_pair",
     deck::main_rule::matchSameRank,
     {at(0, 0, 5), at(1, 2, 5), at(2, 1, 9)},
     {{0, 10}, {1, 1}, {2, 2}},
     {0, 1},
     {0, 1},
     false,
     4 + 6,
     2},
    {"matchSameRank_with_pile",
     deck::main_rule::matchSameRank,
     {at(0, 0, 5), at(1, 2, 9)},
     {{0, 10}, {3, 5}, {2, 2}},
     {0, -1},
     {0},
     true,
     4 + 4,
     1},
    {"sum13_lone_king",
     deck::main_rule::sum13,
     {at(0, 0, 12), at(1, 2, 9)},
     {{0, 10}, {1, 1}},
     {0},
     {0},
     false,
     4,
     1},
};

// Joins the Undo helpers with a test parameter, so one test body can run over the whole table.
class PairUndo : public Undo, public ::testing::WithParamInterface<PairUndoCase> {};

}  // namespace

// Notes the board, pile, coins, streak and combo, makes the removal and checks what it did, then
// undoes it and compares with the notes. Only the fee may differ at the end.
TEST_P(PairUndo, TheRemovalComesBackWhole) {
    const PairUndoCase& pc = GetParam();
    start(pc.rule, pc.cards, pc.stock);
    // Puts the 5 on top of the starting card so the board's 5 can pair with it. The draw leaves
    // its own record, hence the two records expected after the taps.
    if (pc.pile_card_leaves) draw();
    d->combo_count = 2;
    // A copy of the list, because the removal and the undo both change the deck's own one.
    const auto pile_before = d->target_deck_cards;
    const int cards_before = d->current_total_card_on_board;
    struct Shown {
        pellavo::Vec3 at;
        bool face_up;
    };
    // Indexed by plan entry, so each card is later compared with its own earlier place and side.
    std::vector<Shown> before;
    for (std::size_t n = 0; n < pc.cards.size(); ++n)
        before.push_back({planned_card(static_cast<int>(n)).transform().position(),
                          planned_card(static_cast<int>(n)).face_up});
    const int coins_before = DataManager::Data.Golds;
    const int streak_before = DataManager::Streak;

    for (int n : pc.taps) n < 0 ? tap_pile() : tap_card(n);
    // The record exists as soon as the taps are done, before the animation ends, and a pair taken
    // with two taps makes a single one.
    ASSERT_EQ(d->last_Moves.size(), pc.pile_card_leaves ? 2u : 1u);
    settle();
    EXPECT_EQ(d->last_Moves.back().LastScore, pc.coins);
    EXPECT_EQ(DataManager::Streak, pc.streak);
    EXPECT_EQ(d->combo_count, pc.taps.size() > 1 ? 3 : 2) << "a pair extends the combo, a lone King does not";
    for (int n : pc.leave) ASSERT_FALSE(active(n)) << pc.name << " card " << n;
    ASSERT_EQ(d->current_total_card_on_board, cards_before - static_cast<int>(pc.leave.size()));
    ASSERT_EQ(DataManager::Data.Golds, coins_before + pc.coins);

    tap_undo();
    settle();
    // Goes through the whole plan, not just the cards that left: in the sum13 pair, card 0 was
    // uncovered by the removal and must be covered and turned back as before.
    for (std::size_t n = 0; n < pc.cards.size(); ++n) {
        card& c = planned_card(static_cast<int>(n));
        EXPECT_TRUE(c.game_object().active_self()) << "card " << n;
        EXPECT_FLOAT_EQ(c.transform().position().x, before[n].at.x);
        EXPECT_FLOAT_EQ(c.transform().position().y, before[n].at.y);
        EXPECT_FLOAT_EQ(c.transform().local_scale().x, 1.0f);
        EXPECT_EQ(c.face_up, before[n].face_up) << "card " << n;
    }
    EXPECT_EQ(d->current_total_card_on_board, cards_before);
    // The sizes must agree first, since the loop below reads both lists by the same index.
    ASSERT_EQ(d->target_deck_cards.size(), pile_before.size());
    for (std::size_t i = 0; i < pile_before.size(); ++i)
        EXPECT_EQ(d->target_deck_cards[i]->rank, pile_before[i]->rank);
    EXPECT_EQ(d->current_deck_card->rank, pile_before.back()->rank);
    EXPECT_TRUE(d->target_deck_scrip->garbage_cards.empty());
    // For a board pair: 100000 + 10 for the removal, then - 250 - 10 for the undo, which ends at
    // 99750.
    EXPECT_EQ(DataManager::Data.Golds, coins_before - 250) << "the fee stays paid, the removal's coins go";
    EXPECT_EQ(DataManager::Streak, streak_before);
    EXPECT_EQ(d->combo_count, 2);
    EXPECT_TRUE(d->player_can_move);
}

INSTANTIATE_TEST_SUITE_P(Removals, PairUndo, ::testing::ValuesIn(kPairUndoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With and without the board's model taking the inputs.
class KingUndo : public Undo, public ::testing::WithParamInterface<bool> {
  protected:
    // The base fixture is set up first and the switch set after it, before the test starts its
    // board; TearDown undoes the two in the opposite order.
    void SetUp() override {
        Undo::SetUp();
        model_part::set_drives_input(GetParam());
    }
    void TearDown() override {
        model_part::reset_drives_input();
        Undo::TearDown();
    }
};

// Draws a King onto the starting card and takes it off with one tap, then undoes both moves. Each
// undo must restore the pile that its own move found.
TEST_P(KingUndo, AKingTakenOffThePileKeepsTheHistoryAndItsUndoPutsItBack) {
    // Its own record brings the King back onto the pile, and the draw before it is still taken
    // back onto the right card.
    start(deck::main_rule::sum13, {at(0, 0, 3)}, {{1, 4}, {2, 12}, {3, 9}});
    // Counted after the first card has been turned up, so it is the number the stock must return
    // to once the draw is undone.
    const int left = d->deck_card_left;
    draw();
    ASSERT_EQ(d->last_Moves.size(), 1u);
    ASSERT_EQ(d->current_deck_card->rank, 12);
    tap_pile();
    settle();
    EXPECT_EQ(d->last_Moves.size(), 2u);
    EXPECT_TRUE(offered());
    // Only the starting card of rank 4 is left, so the undo has to place the King on top of it.
    ASSERT_EQ(d->target_deck_cards.size(), 1u);
    tap_undo();
    settle();
    ASSERT_EQ(d->target_deck_cards.size(), 2u) << "the King is back on the pile";
    EXPECT_EQ(d->current_deck_card->rank, 12);
    EXPECT_EQ(d->last_Moves.size(), 1u);
    tap_undo();
    settle();
    ASSERT_EQ(d->target_deck_cards.size(), 1u);
    EXPECT_EQ(d->current_deck_card->rank, 4) << "the draw goes back onto the card below it";
    EXPECT_EQ(d->deck_card_left, left);
    EXPECT_EQ(d->divergences, 0);
}

// Runs the same test twice, with the rules driven by the model and by the scene, since both must
// give the same result.
INSTANTIATE_TEST_SUITE_P(BoardModel, KingUndo, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "model" : "scene"; });

TEST_F(Undo, ADrawOntoAnEmptyPileForgetsTheHistory) {
    // The scene's own rule (the switch off): it cannot rewind the stock past this draw, so it
    // forgets; the model undoes it (the test with the model above).
    model_part::set_drives_input(false);
    start(deck::main_rule::matchSameRank, {at(0, 0, 5), at(1, 2, 9)}, {{3, 5}, {2, 2}, {1, 7}});
    tap_card(0);
    tap_pile();
    settle();
    ASSERT_TRUE(d->target_deck_cards.empty());
    // The one record is the pair; the draw that follows must remove it as well as leave none of
    // its own.
    ASSERT_EQ(d->last_Moves.size(), 1u);
    draw();
    // Checked without a settle, so the history must be gone as soon as the draw is made, before
    // the player could tap undo.
    EXPECT_TRUE(d->last_Moves.empty()) << "the pair below it would rewind the stock past this draw";
    EXPECT_FALSE(offered());
    model_part::reset_drives_input();
}

TEST_F(Undo, AWildCardPlayedOntoAnEmptyPileGoesBackAndLeavesItEmpty) {
    // Only the type is changed after the plan entry is made. A wild card needs no match, so it can
    // be played even with nothing on the pile.
    card_plan wild = at(2, 1, 3);
    wild.type = card_type::WildCard;
    start(deck::main_rule::matchSameRank, {at(0, 0, 5), at(1, 2, 9), wild}, {{3, 5}, {2, 2}, {1, 7}});
    tap_card(0);
    tap_pile();
    settle();
    ASSERT_TRUE(d->target_deck_cards.empty());
    tap_card(2);
    settle();
    ASSERT_FALSE(active(2));
    ASSERT_EQ(d->target_deck_cards.size(), 1u);
    ASSERT_EQ(d->last_Moves.size(), 2u);

    // Takes back only the wild card. The pair stays removed, so the board counts two cards, the 9
    // and the wild one, and the pile is empty.
    tap_undo();
    settle();
    EXPECT_TRUE(active(2));
    EXPECT_TRUE(d->target_deck_cards.empty());
    // The current card has to be cleared too; a stale one would still be matched against although
    // the pile looks empty.
    EXPECT_TRUE(d->current_deck_card->is_empty());
    EXPECT_FALSE(d->target_new_card->enabled()) << "an empty pile shows no face";
    EXPECT_EQ(d->current_total_card_on_board, 2);
}

TEST_F(Undo, FiveBoughtCardsStayPaidWhenThePlayBeforeThemIsTakenBack) {
    // The 5 fits the last drawn 6, and then nothing fits: the offers come with the play newest.
    start(deck::main_rule::chain, {at(0, 0, 5), at(1, 1, 2)}, {{0, 0}, {1, 9}, {2, 6}});
    // The two draws use up the stock and leave the 6 on top. After the 5 is played, the 2 left on
    // the board does not fit it.
    draw();
    draw();
    tap_card(0);
    settle();
    ASSERT_TRUE(offers_shown());
    ASSERT_EQ(d->last_Moves.back().LastScore, 4);
    const int coins = DataManager::Data.Golds;
    // Read before the click, so the check uses the price that was actually charged even if buying
    // changes it.
    const int fee = DataManager::MoreCardFee;
    // Buys the cards while the play is the newest record, so the undo that follows takes back the
    // play and not the purchase.
    d->freeFiveCardButton->Click_me();
    ASSERT_EQ(DataManager::Data.Golds, coins - fee);
    EXPECT_EQ(d->last_Moves.back().LastScore, 4) << "the fee is no part of the play's coins";

    tap_undo();
    settle();
    EXPECT_TRUE(active(0));
    // The balance loses three separate sums: the price of the cards, the undo fee of 250 and the 4
    // coins the play had paid.
    EXPECT_EQ(DataManager::Data.Golds, coins - fee - 250 - 4)
        << "the play's coins go back, the fee stays paid";
}
