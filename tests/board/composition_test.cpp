// Composed decks, the stock, and the covered cards that start face up.
#include <map>
#include <set>

#include "board_support.hpp"
#include "platform/random.hpp"

using namespace board_test;

namespace {

// Switches composition on in the scene, which is enough by itself: boards from spread_board leave
// their own flag off unless asked.
void compose(board::scene_design& s) { s.useMinimumAmountOfDecksToFillBoardAndBottomDeck = true; }

// Counts cards by suit and rank over board and stock together, so a composed deck can be checked
// as a whole. Cards still in the bucket are not included.
std::map<std::pair<int, int>, int> census(const deck& d) {
    std::map<std::pair<int, int>, int> n;
    for (auto& r : d.cards_on_board) n[{r->my_suit, r->my_rank}]++;
    for (auto& c : d.deck_cards) n[{c->suit, c->rank}]++;
    return n;
}

}  // namespace

// 28 board cards and 24 in the stock use up one deck of 52. 52 different pairs, each counted once,
// mean that nothing is missing and nothing repeats.
TEST_F(BoardTest, ComposedBoardAndStockHoldEachCardOnce) {
    build_board(spread_board(28, 24), 24, compose);
    step();
    auto n = census(*d);
    EXPECT_EQ(n.size(), 52u);
    for (auto& [card, count] : n) EXPECT_EQ(count, 1) << card.first << "/" << card.second;
    EXPECT_TRUE(d->bucket_decks().empty());
}

// A card fixed by hand is removed once when the decks are built and costs another card when it is
// dealt. Board and stock need 52 in all, so the bucket runs dry one draw early.
TEST_F(BoardTest, ManualFixedCardIsTakenOutTwice) {
    auto b = spread_board(28, 24);
    b->cards[5].my_setup_selected = card::my_setup::manual;
    b->cards[5].card_suit_selected = card::card_suit::clubs;
    b->cards[5].card_rank_selected = card::card_rank::_A;
    b->cards[5].my_suit = 0;
    b->cards[5].my_rank = 0;
    // No frame has run yet, so the size checked next is 52 less the reserved Ace of clubs.
    build_board(b, 24, compose);
    EXPECT_EQ(d->bucket_decks().size(), 51u) << "reserved when the decks are built";
    step();
    card& fixed = named("c5");
    EXPECT_EQ(fixed.my_suit, 0);
    EXPECT_EQ(fixed.my_rank, 0);
    // 51 cards were left for 52 draws (the fixed card drew one too): the last came from a fresh deck.
    EXPECT_EQ(d->bucket_decks().size(), 51u);
}

// One board card and a stock of 51 share a deck of 52. The pair absent from the stock is therefore
// what the board card drew, and its rank must show on the card while the suit stays hearts
// whatever was drawn.
TEST_F(BoardTest, OnlyFixedSuitTakesTheRankOfTheDrawnCard) {
    auto b = spread_board(1, 51);
    b->cards[0].card_suit_selected = card::card_suit::hearts;
    b->cards[0].my_suit = 3;
    build_board(b, 51, compose);
    step();
    // The one card of the board's 52 that is missing from the stock is the rank it took.
    std::set<std::pair<int, int>> stock;
    for (auto& c : d->deck_cards) stock.insert({c->suit, c->rank});
    int missing_rank = -1;
    for (int s = 0; s < 4; ++s)
        for (int r = 0; r < 13; ++r)
            if (!stock.count({s, r})) missing_rank = r;
    EXPECT_EQ(d->cards_on_board[0]->my_suit, 3);
    EXPECT_EQ(d->cards_on_board[0]->my_rank, missing_rank);
}

// Under sum13 a King counts 13 alone. The rule is tried for both ways of making a stock, over ten
// seeds each, because a single shuffle could lack Kings by luck.
TEST_F(BoardTest, Sum13StockHasNoKingAtStartButAddedCardsMay) {
    for (bool composed : {false, true}) {
        for (std::uint64_t seed = 1; seed <= 10; ++seed) {
            pellavo::Engine::shutdown();
            SetUp();
            // Seeded after SetUp, which boots with a constant seed; in the other order the passes
            // could all draw the same cards.
            pellavo::random_seed(seed);
            build_board(spread_board(20, 32), 32, [&](board::scene_design& s) {
                s.main_rule_selected = deck::main_rule::sum13;
                s.useMinimumAmountOfDecksToFillBoardAndBottomDeck = composed;
            });
            step();
            for (auto& c : d->deck_cards)
                ASSERT_NE(c->rank, 12) << (composed ? "composed" : "free") << " seed " << seed;
        }
        const int before = d->deck_card_left;
        // Among 200 added cards a complete lack of Kings is practically impossible, so the check
        // below does not hang on the seed.
        d->AddMoreDeckCard(200);
        EXPECT_EQ(d->deck_card_left, before + 200);
        // The label shows one less than the number of cards left: with 32 before, 232 are left and
        // the text reads 231.
        EXPECT_EQ(d->deck_card_left_text->text, std::to_string(before + 199));
        bool king = false;
        for (auto& c : d->deck_cards) king = king || c->rank == 12;
        EXPECT_TRUE(king) << "more cards come with Kings under every rule";
    }
}

TEST_F(BoardTest, PickAvoidingKingsAddsADeckWhenOnlyKingsAreLeft) {
    // One board card and 12 in the stock need 13 cards, so the composed bucket is the first suit
    // alone. It is used before any frame has drawn from it.
    build_board(spread_board(1, 12), 12, compose);
    ASSERT_EQ(d->bucket_decks().size(), 13u);  // clubs Ace to King
    // Ranks 0 to 11 go, which leaves rank 12, the King.
    for (int r = 0; r < 12; ++r) d->RemoveCardFromBucketDecks(0, r);
    ASSERT_TRUE(d->OnlyKLeftInBucketDecks());
    auto c = d->PickRandomCardFromBucketDecks(true);
    ASSERT_TRUE(c);
    EXPECT_NE(c->rank, 12);
    // 1 King and 52 new cards less the one drawn make 52 again.
    EXPECT_EQ(d->bucket_decks().size(), 52u) << "one King and a fresh deck, less the card drawn";
    // A card that is not there removes nothing.
    d->RemoveCardFromBucketDecks(7, 7);
    EXPECT_EQ(d->bucket_decks().size(), 52u);
}

// 30 board cards and a stock of 30 need 60, one deck of 52 and 8 cards of a second. The bucket is
// unshuffled, so index 13 starts the second suit and index 52 starts over with clubs.
TEST_F(BoardTest, BucketDecksFollowDeckOrderAndRepeat) {
    build_board(spread_board(30, 30), 30, compose);
    const auto& b = d->bucket_decks();
    ASSERT_EQ(b.size(), 60u);
    EXPECT_EQ(b[0]->suit, 0);
    EXPECT_EQ(b[12]->rank, 12);
    EXPECT_EQ(b[13]->suit, 1);
    EXPECT_EQ(b[51]->suit, 3);
    EXPECT_EQ(b[52]->suit, 0);
    EXPECT_EQ(b[59]->rank, 7) << "60 cards are a deck and clubs Ace to 8";
}

// The share is rounded to whole cards, 10% of 28 being 2.8 and so 3, and the marked cards form one
// run that may pass the end of the board and go on at its start.
TEST_F(BoardTest, PercentageTurnUpMarksConsecutiveCardsWrapping) {
    struct Case {
        int percentage, expected;
    };
    bool wrapped = false;
    for (Case c : {Case{10, 3}, Case{0, 0}, Case{100, 28}, Case{50, 14}}) {
        // The small run gets sixty seeds because the test also needs one that wraps; for the other
        // shares three are enough.
        for (std::uint64_t seed = 1; seed <= (c.percentage == 10 ? 60u : 3u); ++seed) {
            pellavo::Engine::shutdown();
            SetUp();
            pellavo::random_seed(seed);
            build_board(spread_board(28), 10, [&](board::scene_design& s) {
                s.distribute_card_metod_for_turn_up_a_covered_card =
                    deck::distribute_card_metod::as_percentage_on_total_cards;
                s.percentage_of_turn_up_a_covered_card_at_start = c.percentage;
            });
            step();
            // The first start marks them in board order.
            std::vector<int> marked;
            // Read from the children of the board object, whose order is the one the run follows.
            for (int i = 0; i < d->board->child_count(); ++i)
                if (d->board->child(i)->game_object().get_component<card>()->causal_face_up)
                    marked.push_back(i);
            ASSERT_EQ(static_cast<int>(marked.size()), c.expected) << c.percentage << "% seed " << seed;
            // With none or all of the cards marked there is no gap to count.
            if (c.expected == 0 || c.expected == 28) continue;
            // Consecutive modulo 28: exactly one gap in the circle.
            int gaps = 0;
            // Each marked index is compared with the next around the circle. For 0, 1, 27 the
            // distances are 1, 26 and 1, so one of the three is a gap and the run wraps; two
            // separate runs would give two gaps.
            for (std::size_t k = 0; k < marked.size(); ++k)
                gaps += (marked[(k + 1) % marked.size()] - marked[k] + 28) % 28 != 1;
            EXPECT_EQ(gaps, 1) << "seed " << seed;
            if (marked.front() == 0 && marked.back() == 27) wrapped = true;
        }
    }
    EXPECT_TRUE(wrapped) << "no seed started near the end; widen the seed range";
}

// A new skin is first stored in the controller and then handed to the cards already on the table;
// the second call is needed for those cards to change.
TEST_F(BoardTest, SkinImagesReachEveryCardOnScreen) {
    build_board(spread_board(4));
    deal();
    DeckSprites skin;
    auto sprite = [](const std::string& p) {
        auto s = std::make_shared<pellavo::SpriteAsset>();
        s->path = p;
        return pellavo::Sprite(s);
    };
    // Each image is named by a suit letter and its rank, so the path on a card later tells which
    // list and index it came from.
    for (int r = 0; r < 13; ++r) {
        skin.clubs.push_back(sprite("c" + std::to_string(r)));
        skin.spades.push_back(sprite("s" + std::to_string(r)));
        skin.diamonds.push_back(sprite("d" + std::to_string(r)));
        skin.hearts.push_back(sprite("h" + std::to_string(r)));
        skin.wild.push_back(sprite("w" + std::to_string(r)));
    }
    skin.normal_joker = sprite("jn");
    const auto back = sprite("new_back");
    const auto own_wild = d->wild_card_sprite;
    d->Update_card_skin(skin, back);
    d->Update_sprites_in_existing_cards();
    EXPECT_EQ(d->card_back_sprite, back);
    EXPECT_EQ(d->wild_card_sprite, own_wild) << "the controller keeps its own wild card face";
    EXPECT_EQ(d->wild[12]->path, "w12");
    for (auto& r : d->cards_on_board) {
        EXPECT_EQ(r->my_back->sprite, back);
        // The letters stand in suit order, 0 clubs, 1 spades, 2 diamonds, 3 hearts: suit 2 with
        // rank 4 must show "d4".
        const char suits[] = {'c', 's', 'd', 'h'};
        EXPECT_EQ(r->my_face->sprite->path, std::string(1, suits[r->my_suit]) + std::to_string(r->my_rank));
    }
    // The controller draws a card back of its own, which has to change with the others.
    EXPECT_EQ(d->game_object().get_component<pellavo::SpriteRenderer>()->sprite, back);
}
