// The stalemate: the offers come only with one card left in the stock and nothing to play,
// under chain by the adjacency test and under the pairing rules by what can still be paired.
#include "rules_support.hpp"

using namespace rules_test;

namespace {

bool stock_top_shown(deck& d) { return d.game_object().get_component<pellavo::SpriteRenderer>()->enabled(); }

}  // namespace

TEST_F(RulesTest, OffersOnlyWithOneCardLeftAndNothingToPlay) {
    play(deck::main_rule::chain, {at(0, 0, 5), at(1, 1, 2)}, {{0, 0}, {1, 9}, {2, 8}});
    draw();
    settle();
    EXPECT_EQ(d->deck_card_left, 2);
    EXPECT_FALSE(offers_shown()) << "two cards left: nothing is declared, however blocked";
    EXPECT_TRUE(stock_top_shown(*d));
    draw();
    EXPECT_EQ(d->deck_card_left, 1);
    EXPECT_FALSE(stock_top_shown(*d));
    EXPECT_TRUE(offers_shown());
    ASSERT_TRUE(d->freeThreeCardButton);
    EXPECT_TRUE(d->freeThreeCardButton->shown());

    // Without the three-card offer only two come.
    d->hide_end_game_offers();
    d->isShowFreeThreeCard = false;
    d->CheckToShowEndGame();
    EXPECT_TRUE(offers_shown());
    EXPECT_FALSE(d->freeThreeCardButton->shown());
}

TEST_F(RulesTest, APlayableCardHoldsTheOffersUntilItIsPlayed) {
    play(deck::main_rule::chain, {at(0, 0, 5), at(1, 1, 2)}, {{0, 0}, {1, 9}, {2, 6}});
    draw();
    draw();
    EXPECT_FALSE(stock_top_shown(*d));
    EXPECT_FALSE(offers_shown()) << "the 6 plays on the 7";
    tap_card(0);
    settle();
    EXPECT_TRUE(offers_shown()) << "after the last playable card and the board refresh";
}

TEST_F(RulesTest, AFreeWildCardBlocksTheStalemate) {
    card_plan wild = at(1, 0, 0);
    wild.type = card_type::WildCard;
    play(deck::main_rule::chain, {at(0, 0, 5), wild}, {{0, 0}, {2, 9}});
    draw();
    settle();
    EXPECT_FALSE(offers_shown());
    EXPECT_EQ(d->CheckAllAvaibleMoves(*d->selected_card), std::vector<int>{index_of(1)});
}

TEST_F(RulesTest, PairingStalemateLooksForPairs) {
    struct Case {
        const char* what;
        deck::main_rule rule;
        int a, b;  // ranks of the two free board cards
        int last;  // rank of the last stock card
        bool stalemate;
    };
    const Case cases[] = {
        {"sum13: a pair on the board", deck::main_rule::sum13, 4, 7, 0, false},
        {"sum13: a partner for the pile", deck::main_rule::sum13, 4, 9, 7, false},
        {"sum13: a King goes alone", deck::main_rule::sum13, 12, 9, 0, false},
        {"sum13: nothing pairs", deck::main_rule::sum13, 4, 9, 0, true},
        {"same rank: a pair on the board", deck::main_rule::matchSameRank, 6, 6, 0, false},
        {"same rank: a partner for the pile", deck::main_rule::matchSameRank, 6, 3, 3, false},
        {"same rank: nothing pairs", deck::main_rule::matchSameRank, 6, 3, 0, true},
        // The adjacency test alone would call these the other way round.
        {"same rank: neighbours are no pair", deck::main_rule::matchSameRank, 6, 1, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(c.rule, {at(0, 0, c.a), at(1, 2, c.b)}, {{3, 10}, {1, c.last}});
        draw();
        settle();
        EXPECT_EQ(offers_shown(), c.stalemate);
        EXPECT_EQ(d->CheckAllAvaibleMoves(*d->selected_card).empty(), c.stalemate);
        TearDown();
        SetUp();
    }
}

TEST_F(RulesTest, ThePairingMoveListCountsUselessDraws) {
    // A pair on the board: drawing past it is not a useless draw, so the guarantee does not fire.
    play(deck::main_rule::matchSameRank, {at(0, 0, 6), at(1, 2, 6), at(2, 1, 9)},
         {{3, 0}, {1, 1}, {2, 2}, {0, 3}},
         [](deck& d) { d.give_an_useful_card_not_less_than_n_new_card_from_the_deck = 1; });
    draw();
    draw();
    EXPECT_EQ(d->Unused_card_count(), 0);
    EXPECT_EQ(plays_of("SoundOgg/soundMissCard"), 2);
    EXPECT_EQ(d->current_deck_card->rank, 2) << "the stock stays as it was";
}
