// Covering, the free test, the turn rule and generation of board cards.
#include <algorithm>
#include <cmath>

#include "board_support.hpp"
#include "platform/log.hpp"

using namespace board_test;
using pellavo::Quat;

namespace {

// Keeps the order of the list, so a test can compare the order of covers as well as their names.
// An entry that tests false, such as a destroyed card, still takes a place as "<gone>".
std::vector<std::string> names_of(const card_transform_list& list) {
    std::vector<std::string> out;
    for (auto& r : list) out.push_back(r ? r->game_object().name() : "<gone>");
    return out;
}

// Compares the card's rotation with its face-up rotation through the dot product of the two
// quaternions. The absolute value is needed because q and -q are the same rotation. A card half a
// turn away gives about 0, and 0.999 leaves roughly five degrees of tolerance.
bool shows_face(const card& c) {
    const Quat q = c.transform().local_rotation();
    auto dot = [](const Quat& a, const Quat& b) {
        return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    };
    return dot(q, c.current_my_rotation_up) > 0.999f;
}

// Builds the covering fixture but runs no frame, so a test can deal fully or stop at the landing.
class CoveringTest : public BoardTest {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        build_board(load_fixture("covering"));
    }
};

}  // namespace

TEST_F(CoveringTest, DepthDecidesAndEachCoverIsListedOnceInFirstPlace) {
    deal();
    // "same_depth" overlaps "bottom" widely but at the same z; "top" is found by the big circle
    // and by three corner circles, "corner" by one corner only.
    EXPECT_EQ(names_of(named("bottom").current_cards_over_me), (std::vector<std::string>{"top", "corner"}));
    // The covers found at the deal and the current list are still the same here, as no card has
    // left the board.
    EXPECT_EQ(names_of(named("bottom").dealt_cards_over_me()),
              names_of(named("bottom").current_cards_over_me));
    EXPECT_TRUE(named("bottom").this_is_a_bottom_card);
    EXPECT_FALSE(named("top").this_is_a_bottom_card);
    // Covering goes one way: these cards are not behind "bottom", and "same_depth" covers none of
    // them because an overlap at equal z does not count.
    for (const char* n : {"top", "same_depth", "corner"}) {
        auto cov = names_of(named(n).current_cards_over_me);
        EXPECT_EQ(std::count(cov.begin(), cov.end(), "bottom"), 0)
            << n << " is behind nothing at the same depth";
        EXPECT_EQ(std::count(cov.begin(), cov.end(), "same_depth"), 0) << n;
    }
}

// With no corner circles to test, an overlap at the edge goes unnoticed, so the list holds one
// name although two cards lie over this one.
TEST_F(CoveringTest, CardWithoutOverlapPointsIsCoveredOnlyThroughItsBigCircle) {
    deal();
    // "edge_cover" overlaps the edge of "edge_only" but misses its centre circle.
    EXPECT_EQ(names_of(named("edge_only").current_cards_over_me), (std::vector<std::string>{"big_cover"}));
}

// Free is worked out from the list of covers made at the deal, by asking whether any of them is
// still present. "bottom" starts with two covers, loses one by deactivation and the other by
// destruction, and becomes free only after the second.
TEST_F(CoveringTest, FreeTestFollowsTheListNotTheTable) {
    deal();
    card& bottom = named("bottom");
    EXPECT_FALSE(bottom.This_card_is_free());
    named("top").game_object().set_active(false);
    EXPECT_FALSE(bottom.This_card_is_free()) << "corner still lies on it";
    pellavo::GameObject::destroy(&named("corner").game_object());
    EXPECT_TRUE(bottom.This_card_is_free()) << "inactive and destroyed covers count as gone";

    // Covering is not computed again when cards leave: a card moved on top now is not seen.
    named("big_cover").transform().set_position({0, 0, -0.1f});
    // A frame passes so that a recomputation, if there were one, would have its chance to notice
    // the moved card.
    step();
    EXPECT_TRUE(bottom.This_card_is_free());

    bottom.game_object().set_active(false);
    EXPECT_FALSE(bottom.This_card_is_free()) << "an inactive card is never free";
}

TEST_F(CoveringTest, LandingTurnsFreeCardsUpWithOneSoundEachAndNothingOnRepeat) {
    // Stop right after the landing, before the first flip draws a card.
    for (int i = 0; i < 200 && !d->first_landing_done(); ++i) step();
    // The loop gives up after 200 frames, so this tells a landing that never came from a wrong
    // count below.
    ASSERT_TRUE(d->first_landing_done());
    int free = 0;
    for (auto& r : d->cards_on_board) {
        // These cards are face up without being free, so they would break the equality below.
        if (r->always_face_up) continue;
        EXPECT_EQ(r->face_up, r->This_card_is_free()) << r->game_object().name();
        free += r->This_card_is_free();
    }
    EXPECT_GT(free, 0);
    // One sound for each free card, and none for the cards that stayed face down or were face up
    // already.
    EXPECT_EQ(plays_of("SoundOgg/soundNewDeck"), free);

    // Nothing changed: turning again plays nothing.
    for (auto& r : d->cards_on_board) r->Turn_this_card();
    EXPECT_EQ(plays_of("SoundOgg/soundNewDeck"), free);

    // One card becomes free: one sound.
    card& edge = named("edge_only");
    ASSERT_FALSE(edge.face_up);
    // "big_cover" is the sole entry in the list of "edge_only", so removing it is enough to free
    // the card. The turn itself comes with the next call to Turn_this_card.
    named("big_cover").game_object().set_active(false);
    edge.Turn_this_card();
    EXPECT_TRUE(edge.face_up);
    EXPECT_EQ(plays_of("SoundOgg/soundNewDeck"), free + 1);
}

// Face up and free are separate states: the flag shows the face, while the cover still keeps the
// card from being free.
TEST_F(CoveringTest, AlwaysFaceUpShowsItsFaceWhileCoveredButIsNotFree) {
    deal();
    card& c = named("always");
    EXPECT_FALSE(c.This_card_is_free());
    EXPECT_TRUE(c.face_up);
    EXPECT_TRUE(shows_face(c));
    // A covered ordinary card shows its back.
    EXPECT_FALSE(named("bottom").face_up);
    EXPECT_FALSE(shows_face(named("bottom")));
    EXPECT_TRUE(shows_face(named("top")));
}

// The two ends of the chance make the random roll predictable: 0 turns up no covered card and 99
// turns up all of them, so no seed has to be chosen.
TEST_F(BoardTest, RandomRollAtTheDealTurnsEveryOrNoCoveredCard) {
    struct Case {
        int chance;
        bool covered_face_up;
    };
    for (Case c : {Case{0, false}, Case{99, true}}) {
        SCOPED_TRACE("chance " + std::to_string(c.chance));
        // The fixture has already booted a game, so it is shut down and set up again to give each
        // case its own.
        pellavo::Engine::shutdown();
        SetUp();
        build_board(load_fixture("covering"), 10, [&](board::scene_design& s) {
            s.distribute_card_metod_for_turn_up_a_covered_card =
                deck::distribute_card_metod::random_roll_for_each_card;
            s.chance_of_turn_up_a_covered_card_at_start = c.chance;
        });
        deal();
        int covered = 0;
        for (auto& r : d->cards_on_board) {
            // Free cards and those with the flag are face up whatever the roll gives, so they say
            // nothing about the chance.
            if (r->This_card_is_free() || r->always_face_up) continue;
            ++covered;
            EXPECT_EQ(r->face_up, c.covered_face_up) << r->game_object().name();
            EXPECT_EQ(r->causal_face_up, c.covered_face_up) << r->game_object().name();
            EXPECT_EQ(shows_face(*r), c.covered_face_up) << r->game_object().name();
        }
        // Without enough covered cards the loop above would pass while checking nothing.
        EXPECT_GE(covered, 3);
    }
}

// 28 cards fill two sets of thirteen with 2 left over, so the cap is 3; 26 fill exactly two, and
// 14 need a second set for one card. The cap is read before any frame runs, so the build must set
// it.
TEST_F(BoardTest, PerRankCapIsCardsOverThirteenRoundedUp) {
    for (auto [cards, cap] : {std::pair{28, 3}, {26, 2}, {13, 1}, {14, 2}}) {
        pellavo::Engine::shutdown();
        SetUp();
        build_board(spread_board(cards));
        EXPECT_EQ(d->max_number_of_card_with_the_same_rank_on_board, cap) << cards << " cards";
    }
}

TEST_F(BoardTest, FreeModeRanksRespectTheCap) {
    build_board(spread_board(26));
    // Ranks are given out in the first frame, so a count taken before it would say nothing.
    step();
    std::array<int, 13> count{};
    // Ranks run from 0 to 12 and index the array directly. With 26 cards the cap is 2, so up to 3
    // of a rank may appear.
    for (auto& r : d->cards_on_board) count[r->my_rank]++;
    // A rank is drawn again while its count is above the cap, so at most cap + 1 of a rank.
    for (int n : count) EXPECT_LE(n, d->max_number_of_card_with_the_same_rank_on_board + 1);
    // The controller's own tally has to match a fresh count of the cards, since the cap is judged
    // by it.
    EXPECT_EQ(count, d->card_on_board_by_rank);
}

// The board's 28 cards and the stock of 24 make exactly one deck of 52. The joker holds a board
// place without drawing, which is why a card is left in the bucket.
TEST_F(BoardTest, JokersKeepTheirRankAndTakeNothingFromComposedDecks) {
    auto b = spread_board(28, 24);
    b->cards[3].joker_type_selected = card_class::joker_type::red;
    b->cards[3].my_rank = 5;
    build_board(b, 24,
                [](board::scene_design& s) { s.useMinimumAmountOfDecksToFillBoardAndBottomDeck = true; });
    step();
    card& joker = named("c3");
    // A red joker gets suit 101 in place of 0 to 3, on the card and on its record alike; the rank
    // of 5 from the design stays.
    EXPECT_EQ(joker.my_suit, 101);
    EXPECT_EQ(joker.my_rank, 5);
    EXPECT_EQ(joker.my_record()->suit, 101);
    // 52 built; 27 board cards and 24 stock cards drew: one left.
    EXPECT_EQ(d->bucket_decks().size(), 1u);
}

// Five cards take the different ways to choose a face. The design sets the enum and the number
// together, since a board built in code has no parser to fill my_suit and my_rank: hearts is 3 and
// a Queen is 11, which leads to face_3_11.
TEST_F(BoardTest, ImagesFollowTypeAndJoker) {
    auto b = spread_board(5);
    b->cards[0].card_suit_selected = card::card_suit::hearts;
    b->cards[0].my_suit = 3;
    b->cards[0].card_rank_selected = card::card_rank::_Q;
    b->cards[0].my_rank = 11;
    b->cards[1].joker_type_selected = card_class::joker_type::black;
    b->cards[2].card_type_selected = card_class::card_type::KnifeCard;
    b->cards[3].card_type_selected = card_class::card_type::SuitOnlyCard;
    b->cards[3].card_suit_selected = card::card_suit::spades;
    b->cards[3].my_suit = 1;
    b->cards[4].card_type_selected = card_class::card_type::WildCard;
    build_board(b);
    step();
    EXPECT_EQ(named("c0").my_face->sprite, d->card_deck_sprite[3][11]);
    EXPECT_EQ(named("c0").my_face->sprite->path, "Textures/Cards/face_3_11");
    EXPECT_EQ(named("c1").my_face->sprite, d->black_joker);
    EXPECT_EQ(named("c1").my_suit, 102);
    EXPECT_EQ(named("c2").my_face->sprite, d->knife_card_sprite);
    // A knife card has no playing suit, and -99 lies outside both the suits 0 to 3 and the joker
    // values 101 and 102.
    EXPECT_EQ(named("c2").my_suit, -99);
    EXPECT_EQ(named("c3").my_face->sprite, d->suite_only_spade);
    EXPECT_EQ(named("c4").my_face->sprite, d->wild_card_sprite);
    for (auto& r : d->cards_on_board) {
        EXPECT_EQ(r->my_back->sprite, d->card_back_sprite);
        EXPECT_EQ(r->my_face->color.a, 0.0f) << "face alpha is a highlight amount, none at first";
        EXPECT_EQ(r->my_record()->board_card.get(), r.get());
        // Looking the image up again from the record must give the one on screen, so that card and
        // record cannot drift apart.
        EXPECT_EQ(d->Assign_the_sprite_of_this_card(*r->my_record()), r->my_face->sprite);
    }
}

TEST_F(BoardTest, ObstaclesOnlyOnNormalCardsAndOnlyWebsCount) {
    auto b = spread_board(4);
    b->cards[0].padlock_model_selected = card::padlock_model::web;
    b->cards[0].padlock_hp = 3;
    b->cards[1].padlock_model_selected = card::padlock_model::web;
    b->cards[1].padlock_hp = 2;
    b->cards[1].card_type_selected = card_class::card_type::WildCard;
    b->cards[2].padlock_model_selected = card::padlock_model::bomb;
    b->cards[2].padlock_hp = 9;
    build_board(b);
    // Only the web of 3 on a normal card counts. The web of 2 is dropped with its model because
    // the card is wild, and the bomb's 9 stays on the card but out of the sum.
    EXPECT_EQ(d->total_padlock_hp_on_board, 3);
    EXPECT_EQ(named("c1").padlock_model_selected, card::padlock_model::none);
    EXPECT_EQ(named("c2").padlock_model_selected, card::padlock_model::bomb);
}
