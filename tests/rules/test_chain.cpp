// Playing board cards onto the pile under chain: the streak's scores, refusals, wild and
// suit-only cards, and the selection following the current card.
#include <numeric>

#include "rules_support.hpp"

using namespace rules_test;

TEST_F(RulesTest, TwelveCardsInARowAfterADrawPay204) {
    // An Ace on the pile and the twelve ranks above it, free, side by side.
    std::vector<card_plan> cards;
    for (int r = 1; r <= 12; ++r) cards.push_back(at((r - 1) % 6, r % 4, r, (r - 1) / 6));
    // A 6 that never fits keeps the board from being cleared, so the draw below still plays.
    cards.push_back(at(0, 2, 5, 2));
    play(deck::main_rule::chain, cards, {{0, 0}, {1, 5}});
    ASSERT_EQ(d->current_deck_card->rank, 0);
    for (int n = 0; n < 12; ++n) {
        tap_card(n);
        settle_until_can_move();
    }
    settle();
    EXPECT_EQ(scores, (std::vector<int>{4, 6, 7, 9, 11, 14, 17, 21, 25, 30, 30, 30}));
    EXPECT_EQ(std::accumulate(scores.begin(), scores.end(), 0), 204);
    EXPECT_EQ(d->current_total_card_on_board, 1);
    EXPECT_EQ(d->current_deck_card->rank, 12);
    EXPECT_EQ(d->selected_card, d->current_deck_card) << "under chain the selection is the current card";
    EXPECT_EQ(d->target_deck_cards.size(), 13u);

    // A draw starts the streak again.
    draw();
    EXPECT_EQ(DataManager::Streak, 0);
}

TEST_F(RulesTest, ChainRefusesWhatIsNotNextAndPlaysWildAndSuitOnlyCards) {
    card_plan wild = at(2, 0, 7);
    wild.type = card_type::WildCard;
    card_plan suit_only = at(3, 2, 0);
    suit_only.type = card_type::SuitOnlyCard;
    card_plan covered = at(4, 0, 4);
    play(deck::main_rule::chain, {at(0, 1, 4), at(1, 3, 7), wild, suit_only, covered, over(4, 1, 9)},
         {{2, 5}, {3, 9}});
    ASSERT_EQ(d->current_deck_card->rank, 5);

    // A 5 on a 6 plays; an 8 on a 5 is refused with the sound and a shake.
    const int wrong = plays_of("SoundOgg/soundWrongCard");
    tap_card(1);
    step(3);
    EXPECT_EQ(plays_of("SoundOgg/soundWrongCard"), wrong + 1);
    EXPECT_GT(
        pellavo::angle_between(planned_card(1).transform().rotation(), planned_card(1).my_start_rotation),
        0.5f)
        << "the refused card shakes";
    settle();
    EXPECT_LT(
        pellavo::angle_between(planned_card(1).transform().rotation(), planned_card(1).my_start_rotation),
        0.01f)
        << "and comes back to rest";
    EXPECT_TRUE(active(1));

    // A covered card is not judged at all: no sound.
    tap_card(4);
    EXPECT_EQ(plays_of("SoundOgg/soundWrongCard"), wrong + 1);
    EXPECT_TRUE(active(4));

    tap_card(0);
    settle();
    EXPECT_FALSE(active(0));
    EXPECT_EQ(d->current_deck_card->rank, 4);

    // The suit-only card asks for its suit: the diamond wants a diamond current card.
    tap_card(3);
    settle();
    EXPECT_TRUE(active(3));
    // The wild card plays on anything, and then lets the suit-only card through.
    tap_card(2);
    settle();
    EXPECT_FALSE(active(2));
    EXPECT_EQ(d->current_deck_card->card_type_selected, card_type::WildCard);
    tap_card(3);
    settle();
    EXPECT_FALSE(active(3));
}

TEST_F(RulesTest, AWildCardPlaysOntoThePileUnderThePairingRules) {
    for (auto rule : {deck::main_rule::sum13, deck::main_rule::matchSameRank}) {
        SCOPED_TRACE(static_cast<int>(rule));
        card_plan wild = at(0, 0, 3);
        wild.type = card_type::WildCard;
        play(rule, {wild, at(1, 1, 9)}, {{2, 5}, {3, 9}});
        tap_card(0);
        settle();
        EXPECT_FALSE(active(0));
        EXPECT_EQ(d->current_deck_card->card_type_selected, card_type::WildCard);
        EXPECT_EQ(d->target_deck_cards.size(), 2u);
        TearDown();
        SetUp();
        scores.clear();
        seen_texts.clear();
    }
}
