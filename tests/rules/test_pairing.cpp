// Taps under the pairing rules: selecting, deselecting, comparing, webbed partners, the King
// alone, and the pile.
#include "rules_support.hpp"

using namespace rules_test;

namespace {

struct PairCase {
    const char* name;
    deck::main_rule rule;
    int a, b;   // ranks that pair
    int other;  // a rank that pairs with neither
};

const PairCase kPairCases[] = {
    {"sum13", deck::main_rule::sum13, 4, 7, 2},
    {"matchSameRank", deck::main_rule::matchSameRank, 6, 6, 3},
};

class Pairing : public RulesTest, public ::testing::WithParamInterface<PairCase> {};

}  // namespace

TEST_P(Pairing, SelectDeselectCompareAndRemove) {
    const PairCase& pc = GetParam();
    play(pc.rule, {at(0, 0, pc.a), at(1, 2, pc.b), at(2, 1, pc.other), at(3, 3, pc.other)},
         {{3, 9}, {3, 9}, {3, 9}});
    ASSERT_TRUE(d->selected_card->is_empty()) << "the board starts with nothing selected";

    // First tap selects and puts the marker on the card.
    tap_card(0);
    EXPECT_EQ(d->selected_card->board_card.get(), &planned_card(0));
    ASSERT_TRUE(d->ghost_card->game_object().active_self());
    EXPECT_FLOAT_EQ(d->ghost_card->position().x, planned_card(0).transform().position().x);

    // The same card again deselects.
    tap_card(0);
    EXPECT_TRUE(d->selected_card->is_empty());
    EXPECT_FALSE(d->ghost_card->game_object().active_self());

    // A card that does not pair is refused with the wrong-card sound; the selection empties.
    const int wrong_before = plays_of("SoundOgg/soundWrongCard");
    tap_card(0);
    tap_card(2);
    EXPECT_EQ(plays_of("SoundOgg/soundWrongCard"), wrong_before + 1);
    EXPECT_TRUE(d->selected_card->is_empty());
    EXPECT_TRUE(active(0));
    EXPECT_TRUE(active(2));
    settle();

    // A pair leaves together.
    tap_card(0);
    tap_card(1);
    settle();
    EXPECT_FALSE(active(0));
    EXPECT_FALSE(active(1));
    EXPECT_EQ(d->current_total_card_on_board, 2);
    EXPECT_EQ(d->previous_match_card_A->board_card.get(), &planned_card(0));
    EXPECT_EQ(d->previous_match_card_B->board_card.get(), &planned_card(1));
    EXPECT_TRUE(d->selected_card->is_empty());

    // The next tap is a first selection again.
    tap_card(3);
    EXPECT_EQ(d->selected_card->board_card.get(), &planned_card(3));
}

TEST_P(Pairing, AMatchedWebbedCardStaysWhileItsPartnerGoes) {
    const PairCase& pc = GetParam();
    card_plan webbed = at(1, 2, pc.b);
    webbed.padlock = card::padlock_model::web;
    play(pc.rule, {at(0, 0, pc.a), webbed, at(2, 1, pc.other)}, {{3, 9}, {3, 9}});
    planned_card(1).current_padlock_hp = 2;  // the web's hit points

    tap_card(1);  // a webbed card can be picked first
    EXPECT_EQ(d->selected_card->board_card.get(), &planned_card(1));
    tap_card(0);
    settle();
    EXPECT_FALSE(active(0)) << "the open partner leaves";
    EXPECT_TRUE(active(1)) << "the webbed card takes the hit and stays";
    EXPECT_EQ(d->current_total_card_on_board, 2);
    EXPECT_TRUE(d->selected_card->is_empty());
}

TEST_P(Pairing, ACardPairsWithThePile) {
    const PairCase& pc = GetParam();
    play(pc.rule, {at(0, 0, pc.a), at(1, 2, pc.other)}, {{3, pc.b}, {3, 9}});
    ASSERT_EQ(d->target_deck_cards.size(), 1u);
    tap_card(0);
    tap_pile();
    settle();
    EXPECT_FALSE(active(0));
    EXPECT_TRUE(d->target_deck_cards.empty()) << "the pile's card went with its partner";
    EXPECT_EQ(d->target_deck_scrip->garbage_cards.size(), 1u);
    EXPECT_TRUE(d->current_deck_card->is_empty());
}

TEST_P(Pairing, ThePileTappedFirstIsOnlyMarked) {
    const PairCase& pc = GetParam();
    play(pc.rule, {at(0, 0, pc.a), at(1, 2, pc.other)}, {{3, pc.b}, {3, 9}});
    tap_pile();
    EXPECT_TRUE(d->target_deck_scrip->is_selected());
    EXPECT_TRUE(d->selected_card->is_empty()) << "marking the pile does not enter the selection";
    EXPECT_EQ(d->target_deck_cards.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothRules, Pairing, ::testing::ValuesIn(kPairCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesTest, Sum13KingOnThePileIsTakenOffWithoutScore) {
    play(deck::main_rule::sum13, {at(0, 0, 3)}, {{1, 4}, {2, 12}, {3, 9}});
    draw();
    ASSERT_EQ(d->current_deck_card->rank, 12);
    ASSERT_EQ(d->target_deck_cards.size(), 2u);
    tap_card(0);  // a selection on the board does not matter to a King on the pile
    tap_pile();
    settle();
    EXPECT_EQ(d->target_deck_cards.size(), 1u);
    ASSERT_EQ(d->target_deck_scrip->garbage_cards.size(), 1u);
    EXPECT_EQ(d->target_deck_scrip->garbage_cards.back()->rank, 12);
    EXPECT_EQ(d->current_deck_card->rank, 4) << "the card below is current again";
    EXPECT_TRUE(d->selected_card->is_empty());
    EXPECT_TRUE(active(0));
    EXPECT_TRUE(scores.empty()) << "the King on the pile pays nothing";
    EXPECT_TRUE(d->player_can_move);
}

TEST_F(RulesTest, Sum13KingOnTheBoardGoesAloneAndScoresLikeOneCard) {
    card_plan webbed_king = at(1, 1, 12);
    webbed_king.padlock = card::padlock_model::web;
    play(deck::main_rule::sum13, {at(0, 0, 12), webbed_king, at(2, 2, 3)}, {{1, 4}, {3, 9}});
    planned_card(1).current_padlock_hp = 1;
    tap_card(0);
    settle();
    EXPECT_FALSE(active(0));
    EXPECT_EQ(scores, std::vector<int>{4});
    // A King under a web is refused.
    tap_card(1);
    settle();
    EXPECT_TRUE(active(1));
    EXPECT_EQ(d->current_total_card_on_board, 2);
}
