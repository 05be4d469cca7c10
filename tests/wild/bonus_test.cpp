// The booster bar: charges and arming, the shuffle, the three card boosters, and the reversal of
// each spent charge.
#include <algorithm>
#include <map>

#include "wild_support.hpp"

using namespace wild_test;
using pellavo::Vec3;

namespace {

// Shared set-up for the booster tests. The boosters play out over game time, so a test has to let
// time run, through finish_moves or wait, before it reads positions, the active state of removed
// cards or a restored player_can_move. Charges and the armed kind are read straight after a click,
// as they change at once.
class BonusTest : public WildTest {
  protected:
    void SetUp() override {
        WildTest::SetUp();
        // Set after the base set-up. The test of empty boosters counts refusals by the plays of
        // this very clip name, so the two strings must stay the same.
        SoundClips::soundWrongCard = pellavo::AudioClip("SoundOgg/soundWrongCard");
    }
    // The shuffle's whole run: the turn, the wait, the flights and the refresh.
    static void finish_moves() { wait(3.0); }
    // The cards that c currently lists as lying on it, with empty references dropped. It reads the
    // stored list and does not work the covering out again.
    static std::vector<pellavo::Transform*> over(card& c) {
        std::vector<pellavo::Transform*> out;
        for (auto& r : c.current_cards_over_me)
            if (r.get()) out.push_back(r.get());
        // Sorted by address so that two lists holding the same cards compare equal whatever order
        // they were filled in.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Where every card lies, for comparing a board before and after.
std::vector<Vec3> places(deck& d) {
    // Positions follow the order of cards_on_board, so entry i means the same card in two calls
    // only while that list keeps its order. Inactive cards are included too.
    std::vector<Vec3> out;
    for (auto& r : d.cards_on_board) out.push_back(r->transform().position());
    return out;
}

}  // namespace

// Charges and caps are parallel lists indexed by kind. Here 0 of 3 reads "0", 2 of 3 reads "2",
// while 5 of 5 and 1 of 1 have reached their caps and read "max".
TEST_F(BonusTest, ButtonsShowTheirChargesAndACapReadsMax) {
    play(board_test::spread_board(3), [](board::scene_design& s) {
        s.current_bonus_quantity = {0, 2, 5, 1};
        s.max_bonus_quantity = {3, 3, 5, 1};
    });
    ASSERT_EQ(d->bonus_button_script.size(), 4u);
    const char* labels[] = {"0", "2", "max", "max"};
    for (int k = 0; k < 4; ++k) {
        bonus_button& b = *d->bonus_button_script[k];
        EXPECT_TRUE(b.game_object().active_in_hierarchy()) << "a refresh shows every button, kind " << k;
        EXPECT_EQ(b.quantity_text->text, labels[k]) << k;
    }
    // This kind stands at 0 of 3, so the charge is accepted and it goes to 1. The shuffle below
    // stands at 1 of 1 and must stay there.
    button(bonus_type::destroy_one).Add_a_charge();
    button(bonus_type::shuffle).Add_a_charge();  // at its cap: refused
    EXPECT_EQ(charges(bonus_type::destroy_one), 1);
    EXPECT_EQ(charges(bonus_type::shuffle), 1);

    // The charges are written straight into the deck, past the buttons, so the bar is refreshed by
    // hand before its visibility is checked.
    d->current_bonus_quantity = {0, 0, 0, 0};
    d->Refresh_bonus_buttons();
    EXPECT_FALSE(d->bonus_container->active_self()) << "no charge anywhere hides the bar";
}

// All four kinds are clicked at zero charges. Each click must leave the count at zero, arm
// nothing, move no card and play the refusal sound once, which makes four plays.
TEST_F(BonusTest, AKindWithoutChargesDoesNothingButSayNo) {
    play(board_test::spread_board(4), [](board::scene_design& s) {
        s.current_bonus_quantity = {0, 0, 0, 0};
    });
    // Exact comparison is enough here because no card should start moving at all. Tests where
    // cards fly out and back compare with near instead.
    const auto before = places(*d);
    for (int k = 0; k < 4; ++k) d->bonus_button_script[k]->Click_me();
    finish_moves();
    EXPECT_EQ(d->current_bonus_quantity, (std::vector<int>{0, 0, 0, 0})) << "never below zero";
    EXPECT_EQ(d->current_bonus_selected, bonus_type::none);
    EXPECT_EQ(places(*d), before);
    EXPECT_EQ(plays_of("SoundOgg/soundWrongCard"), 4);
}

// Only one kind can be armed at a time, and the charge is not taken on arming. That is why
// switching, disarming and drawing must all leave the charge count as it was.
TEST_F(BonusTest, ArmingTogglesAndADrawDisarms) {
    play(board_test::spread_board(4));
    button(bonus_type::destroy_one).Click_me();
    EXPECT_EQ(d->current_bonus_selected, bonus_type::destroy_one);
    EXPECT_TRUE(button(bonus_type::destroy_one).select_icon->active_self());
    button(bonus_type::bonus_key).Click_me();
    EXPECT_EQ(d->current_bonus_selected, bonus_type::bonus_key) << "another button takes over";
    EXPECT_FALSE(button(bonus_type::destroy_one).select_icon->active_self());
    button(bonus_type::bonus_key).Click_me();
    EXPECT_EQ(d->current_bonus_selected, bonus_type::none) << "the same button again disarms";
    button(bonus_type::destroy_one).Click_me();
    pellavo::tap_object(d->game_object());  // the stock
    EXPECT_EQ(d->current_bonus_selected, bonus_type::none);
    EXPECT_EQ(charges(bonus_type::destroy_one), 1) << "arming spends nothing";
}

// A shuffle needs at least two cards to exchange. The board has one plain card and one knife, and
// the knife does not count, so the two charges must still be two afterwards.
TEST_F(BonusTest, AShuffleWithOneEligibleCardGivesTheChargeBack) {
    auto b = board_test::spread_board(1);
    auto knife = plain_card("knife", 4, 0, 0);
    knife.card_type_selected = card_class::card_type::KnifeCard;
    b->cards.push_back(knife);
    play(b, [](board::scene_design& s) { s.current_bonus_quantity = {0, 0, 0, 2}; });
    const auto before = places(*d);
    button(bonus_type::shuffle).Click_me();
    EXPECT_EQ(charges(bonus_type::shuffle), 2);
    // Checked before any time passes: a refused shuffle must not lock the player out, unlike a
    // real one, which holds play until its flights end.
    EXPECT_TRUE(d->player_can_move);
    // The board's model refuses it outright; the scene's own path (the switch off) keeps a
    // record of the use with no charge spent, whose undo must give nothing twice.
    ASSERT_EQ(d->bonus_uses.size(), model_part::drives_input() ? 0u : 1u);
    // The list is empty when the model drives input, and back() on an empty vector is undefined,
    // hence the guard here and before the undo below.
    if (!d->bonus_uses.empty()) EXPECT_FALSE(d->bonus_uses.back().charge_spent);
    // Time runs on so that a flight started by mistake would show up in the positions.
    finish_moves();
    EXPECT_EQ(places(*d), before);
    if (!d->bonus_uses.empty()) d->Undo_use_bonus();
    EXPECT_EQ(charges(bonus_type::shuffle), 2) << "its undo gives nothing twice";
}

// Checks three things after a shuffle: special cards stay put, the plain cards are permuted among
// their own old spots, and the covering lists of all cards, moved or not, match the new layout.
TEST_F(BonusTest, AShuffleExchangesOnlyPlainCardsAndEveryCardRecomputesItsCovering) {
    auto b = mixed_board();
    // A card that never moves, lying under a spot a shuffled card leaves.
    auto suit = plain_card("suit_under", 4, 0.5f, 0.1f);
    suit.card_type_selected = card_class::card_type::SuitOnlyCard;
    b->cards.push_back(suit);
    play(b);
    // The four plain cards of the board. spots[k] and ups[k] are recorded together, so k later
    // ties a spot to the orientation that belongs to it.
    std::vector<std::string> movers{"under", "over", "free_a", "free_b"};
    std::vector<Vec3> spots;
    std::vector<pellavo::Quat> ups;
    for (auto& n : movers) {
        spots.push_back(named(n).transform().position());
        ups.push_back(named(n).current_my_rotation_up);
    }
    std::map<std::string, Vec3> fixed;
    for (const char* n : {"web", "knife", "suit", "suit_under"}) fixed[n] = named(n).transform().position();

    button(bonus_type::shuffle).Click_me();
    EXPECT_FALSE(d->player_can_move) << "play waits for the shuffle";
    EXPECT_EQ(charges(bonus_type::shuffle), 0);
    finish_moves();
    EXPECT_TRUE(d->player_can_move);

    for (auto& [n, at] : fixed) EXPECT_TRUE(near(named(n).transform().position(), at)) << n << " never moves";
    // Four cards, four spots, and no spot used twice: together these prove a permutation, with no
    // spot left empty and no two cards stacked on one.
    std::vector<bool> taken(spots.size(), false);
    for (auto& n : movers) {
        card& c = named(n);
        // The match takes the first spot within the tolerance of near, so the spots must lie
        // further apart than that or one of them would seem taken twice.
        auto it = std::find_if(spots.begin(), spots.end(),
                               [&](Vec3 s) { return near(s, c.transform().position()); });
        ASSERT_NE(it, spots.end()) << n << " lands on a former spot";
        const std::size_t k = static_cast<std::size_t>(it - spots.begin());
        EXPECT_FALSE(taken[k]) << "one card per spot";
        taken[k] = true;
        EXPECT_EQ(c.current_my_rotation_up, ups[k]) << n << " takes the spot's orientation";
        EXPECT_FALSE(c.shuffle_me);
    }
    for (auto& r : d->cards_on_board) {
        card& c = *r;
        // The list left by the shuffle is copied before Find_cards_over_me works it out afresh. A
        // difference means the shuffle left this card with stale covering, and so wrongly free or
        // wrongly blocked.
        const auto kept = over(c);
        c.Find_cards_over_me();
        EXPECT_EQ(kept, over(c)) << c.game_object().name() << "'s covering matches the cards lying on it";
    }
}

TEST_F(BonusTest, UndoingAShufflePutsEveryCardBackAndReturnsTheCharge) {
    play(mixed_board());
    const auto before = places(*d);
    // Position alone would not prove the undo: whether a card is free and which way it faces
    // depend on the layout and must come back as well.
    std::vector<bool> free_before, face_before;
    for (auto& r : d->cards_on_board) {
        free_before.push_back(r->This_card_is_free());
        face_before.push_back(r->face_up);
    }
    button(bonus_type::shuffle).Click_me();
    finish_moves();
    // A shuffle that left everything in place would let the undo checks below pass without testing
    // anything, so the test stops here in that case.
    ASSERT_NE(places(*d), before) << "the seed moves something";
    d->Undo_use_bonus();
    // The undo also takes time and locks play until it is done, just like the shuffle itself.
    EXPECT_FALSE(d->player_can_move);
    finish_moves();
    EXPECT_TRUE(d->player_can_move);
    const auto after = places(*d);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(near(after[i], before[i])) << d->cards_on_board[i]->game_object().name();
        EXPECT_EQ(d->cards_on_board[i]->This_card_is_free(), free_before[i]) << i;
        EXPECT_EQ(d->cards_on_board[i]->face_up, face_before[i]) << i;
    }
    EXPECT_EQ(charges(bonus_type::shuffle), 1);
}

TEST_F(BonusTest, AKindWhoseUndoIsNotAllowedStaysSpent) {
    // The last entry belongs to the shuffle. With it false, Undo_use_bonus must change neither the
    // cards nor the spent charge.
    play(mixed_board(), [](board::scene_design& s) { s.this_bonus_allows_undo = {true, true, true, false}; });
    button(bonus_type::shuffle).Click_me();
    finish_moves();
    const auto shuffled = places(*d);
    d->Undo_use_bonus();
    finish_moves();
    EXPECT_EQ(places(*d), shuffled);
    EXPECT_EQ(charges(bonus_type::shuffle), 0);
}

// An armed booster reaches a covered card that ordinary play could not take. The removal lowers
// the card count by one and leaves the score alone; the undo restores card, count, covering and
// charge.
TEST_F(BonusTest, DestroyOneRemovesTheNextTappedCardEvenCoveredAndItsUndoBringsItBack) {
    play(mixed_board());
    card& under = named("under");
    ASSERT_FALSE(under.This_card_is_free());
    const int score = d->current_score;
    const int on_board = d->current_total_card_on_board;
    button(bonus_type::destroy_one).Click_me();
    pellavo::tap_object(under.game_object());
    wait(1.5);
    EXPECT_FALSE(under.game_object().active_self());
    EXPECT_EQ(d->current_total_card_on_board, on_board - 1);
    EXPECT_EQ(d->current_score, score) << "a booster's removal pays nothing";
    EXPECT_EQ(charges(bonus_type::destroy_one), 0);
    EXPECT_EQ(d->current_bonus_selected, bonus_type::none);

    d->Undo_use_bonus();
    wait(1.5);
    EXPECT_TRUE(under.game_object().active_self());
    // Being active is not enough: the card must also be back at full size, or it would count as on
    // the board without being properly visible.
    EXPECT_EQ(under.transform().local_scale(), Vec3::one());
    EXPECT_EQ(d->current_total_card_on_board, on_board);
    EXPECT_FALSE(under.This_card_is_free()) << "covered again by the card on it";
    EXPECT_EQ(charges(bonus_type::destroy_one), 1);
}

// The board total has to drop by all the hit points the card still held, here from 2 to 0. Points
// left behind for a card that is gone could never be worked off. The undo puts 2 back on both the
// card and the total.
TEST_F(BonusTest, DestroyOneTakesAWebbedCardWithItsHitPointsSoTheBoardCanStillBeCleared) {
    play(mixed_board());
    card& web = named("web");
    web.current_padlock_hp = 2;  // as the web's own set-up leaves it
    d->current_total_padlock_hp_on_board = 2;
    button(bonus_type::destroy_one).Click_me();
    pellavo::tap_object(web.game_object());
    wait(1.5);
    EXPECT_FALSE(web.game_object().active_self());
    EXPECT_EQ(d->current_total_padlock_hp_on_board, 0);
    d->Undo_use_bonus();
    wait(1.5);
    EXPECT_TRUE(web.game_object().active_self());
    EXPECT_EQ(web.current_padlock_hp, 2);
    EXPECT_EQ(d->current_total_padlock_hp_on_board, 2);
}

// This kind acts on the click itself, with no card to tap. With a quantity of 2, five cards become
// three, and one undo brings both back for a single charge.
TEST_F(BonusTest, DestroySomeRemovesThatManyFreeCardsAtOnceAndItsUndoRestoresThem) {
    play(board_test::spread_board(5), [](board::scene_design& s) { s.destroy_some_card_quantity = 2; });
    button(bonus_type::destroy_some_card).Click_me();
    wait(1.5);
    // Counts the cards really active, apart from the deck's own running total, so the two can be
    // checked against each other.
    auto active = [&] {
        int n = 0;
        for (auto& r : d->cards_on_board) n += r->game_object().active_self() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(active(), 3);
    EXPECT_EQ(d->current_total_card_on_board, 3);
    EXPECT_EQ(charges(bonus_type::destroy_some_card), 0);
    d->Undo_use_bonus();
    wait(1.5);
    EXPECT_EQ(active(), 5);
    EXPECT_EQ(d->current_total_card_on_board, 5);
    EXPECT_EQ(charges(bonus_type::destroy_some_card), 1);
}

// A tap on a card without a web must neither spend the key nor disarm it, so the player can still
// pick the right card. The tap on the web does both.
TEST_F(BonusTest, TheKeyHitsOnlyALiveWebAndItsUndoGivesTheHitPointBack) {
    play(mixed_board());
    card& web = named("web");
    web.current_padlock_hp = 2;  // as the web's own set-up leaves it
    d->current_total_padlock_hp_on_board = 2;
    button(bonus_type::bonus_key).Click_me();
    pellavo::tap_object(named("free_a").game_object());
    EXPECT_EQ(charges(bonus_type::bonus_key), 1) << "no web there: nothing spent";
    EXPECT_EQ(d->current_bonus_selected, bonus_type::bonus_key) << "still armed";
    pellavo::tap_object(web.game_object());
    EXPECT_EQ(charges(bonus_type::bonus_key), 0);
    EXPECT_EQ(d->current_bonus_selected, bonus_type::none);
    // The hit itself is the web's (Damage_padlock with the booster flag); say it took one.
    web.current_padlock_hp = 1;
    // The card's hit points and the board total are lowered together, since the undo adds one to
    // each: 1 back to 2 in both places.
    d->current_total_padlock_hp_on_board = 1;
    d->Undo_use_bonus();
    EXPECT_EQ(web.current_padlock_hp, 2);
    EXPECT_EQ(d->current_total_padlock_hp_on_board, 2);
    EXPECT_EQ(charges(bonus_type::bonus_key), 1);
}

TEST_F(BonusTest, SceneContentSetsTheBoostersAndRefusesBadLists) {
    board::board_library boards(PELLAVO_FIXTURES_DIR "/boards");
    // The extra text is pasted after the last deck member and before the closing braces, so it has
    // to begin with a comma to keep the JSON valid.
    auto scene = [&](const std::string& extra) {
        return board::parse_scene(
            R"({"deck":{"main_rule_selected":"chain","boards_to_use_selected":"current_only",
            "arrayLength":0,"board_array":[],"board_array_length":1,"board":"small_pyramid","deck_card_left":5,
            "card_back_sprite":"Textures/Cards/back_0","background_image":"Textures/UI/table_0")" +
                extra + "}}",
            "area_9.json", "area_9", boards);
    };
    auto good = scene(R"(,"current_bonus_quantity":[1,0,2,3],"max_bonus_quantity":[5,5,5,5],
        "this_bonus_allows_undo":[true,false,true,true],"destroy_some_card_quantity":4)");
    // Stops the test before good.value is read, which holds a scene only when parsing succeeded.
    ASSERT_TRUE(good) << good.error;
    EXPECT_EQ(good.value->current_bonus_quantity, (std::vector<int>{1, 0, 2, 3}));
    EXPECT_EQ(good.value->destroy_some_card_quantity, 4);
    // Two entries where each of the four kinds needs one. The load must fail, and the error must
    // name both the file and the field so that the content can be corrected.
    auto bad = scene(R"(,"current_bonus_quantity":[1,2])");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error.find("area_9.json"), std::string::npos) << bad.error;
    EXPECT_NE(bad.error.find("current_bonus_quantity"), std::string::npos) << bad.error;
}
