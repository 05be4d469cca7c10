// Drawing from the stock: the useless-draw count and the useful-card guarantees, the same-rank
// rule, and the first card.
#include "rules_support.hpp"

using namespace rules_test;

namespace {

// Aces all the way: none of them plays on a board of 6s.
std::vector<std::pair<int, int>> aces(int n) {
    std::vector<std::pair<int, int>> s;
    for (int i = 0; i < n; ++i) s.push_back({i % 4, 0});
    return s;
}

}  // namespace

TEST_F(RulesTest, ThreeUselessDrawsMakeTheFourthUseful) {
    play(deck::main_rule::chain, {at(0, 0, 5), at(1, 1, 5), at(2, 2, 5), at(3, 3, 5)}, aces(8),
         [](deck& d) { d.give_an_useful_card_not_less_than_n_new_card_from_the_deck = 3; });
    EXPECT_EQ(d->Unused_card_count(), 0) << "the first card is not counted";
    for (int n = 1; n <= 3; ++n) {
        draw();
        EXPECT_EQ(d->current_deck_card->rank, 0) << "draw " << n << " stays as it was";
        EXPECT_EQ(d->Unused_card_count(), n);
    }
    draw();
    const int rank = d->current_deck_card->rank;
    EXPECT_TRUE(rank == 4 || rank == 6) << "the fourth draw fits a free 6, got rank " << rank;
    EXPECT_EQ(d->current_deck_card->suit, 0) << "the rank change keeps the drawn card's suit";
    // The rank change clears the count; the covered Ace had no use, which counts once more.
    EXPECT_EQ(d->Unused_card_count(), 1);
    EXPECT_EQ(plays_of("SoundOgg/soundMissCard"), 0);
}

TEST_F(RulesTest, WithAtMostTwoFreeCardsTheThresholdHalves) {
    struct Case {
        int n;
        bool few_free;    // two free cards, the rest covered
        int useful_draw;  // the first draw that is made useful
    };
    const Case cases[] = {{3, false, 4}, {3, true, 2}, {1, true, 1}, {1, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("N=" + std::to_string(c.n) +
                     (c.few_free ? " with two free cards" : " with four free cards"));
        std::vector<card_plan> board = {at(0, 0, 9), over(0, 0, 5), at(1, 1, 9), over(1, 1, 5)};
        if (!c.few_free) {
            board.push_back(at(2, 2, 5));
            board.push_back(at(3, 3, 5));
        }
        play(deck::main_rule::chain, board, aces(8),
             [&](deck& d) { d.give_an_useful_card_not_less_than_n_new_card_from_the_deck = c.n; });
        int first_useful = 0;
        for (int k = 1; k <= 5 && !first_useful; ++k) {
            draw();
            if (d->current_deck_card->rank != 0) first_useful = k;
        }
        EXPECT_EQ(first_useful, c.useful_draw);
        TearDown();
        SetUp();
    }
}

TEST_F(RulesTest, TheHonestSwapFiresAgainUntilACardLeaves) {
    // Four free 6s; the stock holds useless 10s with a 7 and a 5 further down.
    play(deck::main_rule::chain, {at(0, 0, 5), at(1, 1, 5), at(2, 2, 5), at(3, 3, 5)},
         {{0, 12}, {1, 9}, {2, 9}, {3, 9}, {0, 9}, {1, 6}, {2, 4}, {3, 9}, {0, 9}, {1, 9}}, [](deck& d) {
             d.give_an_useful_card_not_less_than_n_new_card_from_the_deck = 1;
             d.useMinimumAmountOfDecksToFillBoardAndBottomDeck = true;
         });
    draw();  // covers the King, which had no use: counted
    EXPECT_EQ(d->current_deck_card->rank, 9);
    EXPECT_EQ(d->Unused_card_count(), 1);

    draw();  // the guarantee swaps the 7 in from further down
    EXPECT_EQ(d->current_deck_card->rank, 6);
    EXPECT_EQ(d->current_deck_card->suit, 1) << "a true exchange: the 7 of spades itself";
    EXPECT_EQ(d->deck_cards[5]->rank, 9) << "the 10 went where the 7 was";
    EXPECT_EQ(d->Unused_card_count(), 2) << "the honest swap does not clear the count";

    draw();  // no card left the board: it fires again and brings the 5
    EXPECT_EQ(d->current_deck_card->rank, 4);
    EXPECT_EQ(d->Unused_card_count(), 2) << "the covered 7 was playable: not counted";
    EXPECT_EQ(plays_of("SoundOgg/soundMissCard"), 1);

    tap_card(0);  // a 6 on the 5: a card leaves the board
    settle();
    EXPECT_EQ(d->Unused_card_count(), 0);

    draw();  // below the threshold again: the stock's own card
    EXPECT_EQ(d->current_deck_card->rank, 9);
}

TEST_F(RulesTest, AnUpKingCountsAsAnAceForBothGuarantees) {
    for (bool composed : {false, true}) {
        SCOPED_TRACE(composed ? "honest swap" : "rank change");
        card_plan up_king = at(0, 1, 12);
        up_king.padlock = card::padlock_model::up;
        play(deck::main_rule::matchSameRank, {up_king}, {{2, 7}, {3, 9}, {1, 5}, {3, 0}, {0, 12}},
             [&](deck& d) {
                 d.first_card_is_always_useful = true;
                 d.allowCheatWhenGiveANewCard = !composed;  // the honest way must find the Ace itself
                 d.useMinimumAmountOfDecksToFillBoardAndBottomDeck = composed;
             });
        EXPECT_EQ(d->current_deck_card->rank, 0);
        EXPECT_EQ(d->current_deck_card->suit, composed ? 3 : 2);
        TearDown();
        SetUp();
    }
}

TEST_F(RulesTest, TheSameRankRuleLooksForAnAceFirstThenAQueen) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> tail;  // after the two Kings
        bool cheat;
        std::vector<int> allowed;  // rank of the second card drawn
    };
    const Case cases[] = {
        {"Queen first in the stock, Ace further down", {{0, 11}, {1, 5}, {2, 0}}, true, {0}},
        {"only a Queen", {{0, 11}, {1, 5}, {2, 5}}, true, {11}},
        {"neither: the rank moves by one", {{0, 5}, {1, 5}, {2, 5}}, true, {0, 11}},
        {"neither and no rank change allowed", {{0, 5}, {1, 5}, {2, 5}}, false, {12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<int, int>> stock = {{0, 12}, {3, 12}};
        stock.insert(stock.end(), c.tail.begin(), c.tail.end());
        play(deck::main_rule::chain, {at(0, 0, 5), at(1, 1, 5)}, stock, [&](deck& d) {
            d.never_give_same_card_rank_twice_in_a_row = true;
            d.allowCheatWhenGiveANewCard = c.cheat;
            d.useMinimumAmountOfDecksToFillBoardAndBottomDeck = true;
        });
        ASSERT_EQ(d->current_deck_card->rank, 12) << "the first card is never changed";
        draw();
        const int rank = d->current_deck_card->rank;
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), rank), c.allowed.end())
            << "got rank " << rank;
        TearDown();
        SetUp();
    }
}

TEST_F(RulesTest, AnEmptyStockTapLeavesNoCard) {
    play(deck::main_rule::chain, {at(0, 0, 5)}, {{0, 9}});
    ASSERT_EQ(d->deck_card_left, 1);
    pellavo::tap_object(d->game_object());
    step();
    EXPECT_TRUE(d->current_deck_card->is_empty());
    EXPECT_TRUE(d->selected_card->is_empty());
    EXPECT_EQ(d->deck_card_left, 1);
}
