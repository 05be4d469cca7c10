// Bombs: the countdown's timeline and when it stops, the explosion that throws the cards off
// the table, the reset of a bomb brought back by undo, and the board start after an explosion.
#include <cmath>

#include "board/play_scene.hpp"
#include "obstacles/obstacle_support.hpp"
#include "platform/input_router.hpp"
#include "platform/time.hpp"
#include "profile/data_manager.hpp"

using namespace obstacle_test;
using padlock = card::padlock_model;

namespace {

// Runs the frames until the bomb card changes its count or goes off; returns the seconds taken.
double until_count_changes(ObstacleTest& t, card& bomb, double limit) {
    // The count can fall to a new value or the bomb can go off. An explosion switches the card's
    // object off, so the loop watches both and gives up at `limit` if neither comes.
    const int hp = bomb.current_padlock_hp;
    double waited = 0;
    while (waited < limit && bomb.current_padlock_hp == hp && bomb.game_object().active_self()) {
        pellavo::Engine::step(pellavo::kFixedStep);
        waited += pellavo::kFixedStep;
    }
    (void)t;
    // The time is a sum of whole fixed steps. If nothing changed it is about `limit`, so callers
    // pass a limit well above the time they expect, and a stuck bomb fails their EXPECT_NEAR.
    return waited;
}

}  // namespace

// The first change takes about 3 s and each later one about 1 s. Five steps therefore run 3 + 1 +
// 1 + 1 + 1 = 7 s, and `t` adds up the separate waits to check that total.
TEST_F(ObstacleTest, AFiveStepBombShowsFiveThenFourAfterThreeSecondsAndExplodesAfterSeven) {
    play(deck::main_rule::chain, {with(at(0, 0, 4), padlock::bomb, 5), at(3, 1, 9)}, {{1, 9}, {0, 3}});
    card& bomb = planned_card(0);
    const float stock_y = d->transform().position().y;
    EXPECT_EQ(front_text(0), "5");
    EXPECT_TRUE(bomb.padlockCanvas->active_self()) << "the bomb picture shows";
    ASSERT_TRUE(bomb.bomb_animation());
    EXPECT_TRUE(bomb.bomb_animation()->alive());

    double t = until_count_changes(*this, bomb, 10);
    EXPECT_NEAR(t, 3.0, 0.15);
    EXPECT_EQ(front_text(0), "4");
    // Covers 4 to 3, 3 to 2 and 2 to 1. The last step, where the bomb goes off, is timed on its
    // own below.
    for (int left = 3; left >= 1; --left) {
        t += until_count_changes(*this, bomb, 2);
        EXPECT_EQ(bomb.current_padlock_hp, left);
    }
    EXPECT_GT(plays_of("SoundOgg/soundBombTick"), 2);
    t += until_count_changes(*this, bomb, 2);
    EXPECT_NEAR(t, 7.0, 0.25) << "explodes about 7 s after becoming free";
    EXPECT_FALSE(bomb.game_object().active_self());
    EXPECT_TRUE(d->bomb_exploded);
    EXPECT_FALSE(d->player_can_move);
    EXPECT_EQ(plays_of("SoundOgg/soundBombExplode"), 1);

    advance(1.2);
    EXPECT_NEAR(planned_card(1).transform().position().y, -4.0f, 1e-3f) << "every card falls off the table";
    EXPECT_NEAR(d->transform().position().y, stock_y - 2.0f, 1e-3f);

    // Counted before the tap, so that only a sound made by this tap can change it. The falling
    // board must neither play the card nor answer with the wrong-card sound.
    const int wrong = plays_of("SoundOgg/soundWrongCard");
    tap_card(1);
    EXPECT_TRUE(active(1)) << "a falling board takes no taps";
    EXPECT_EQ(plays_of("SoundOgg/soundWrongCard"), wrong);
}

TEST_F(ObstacleTest, TheCountdownWaitsUnderADialogAtTimeScaleZeroAndWhileCovered) {
    play(deck::main_rule::chain,
         {with(at(0, 0, 4), padlock::bomb, 5), with(at(2, 0, 4), padlock::bomb, 5), over(2, 1, 10),
          at(4, 1, 9)},
         {{1, 9}, {0, 3}});
    card& bomb = planned_card(0);
    card& covered = planned_card(1);
    // Half a second past the first change (3 s) and half a second short of the next (4 s), so the
    // count of 4 is clear of both edges.
    advance(3.5);
    ASSERT_EQ(bomb.current_padlock_hp, 4);
    const float count = bomb.bomb_count();

    // Five seconds of running clock would carry this bomb from 3.5 s past its explosion at 7 s, so
    // an unchanged count shows that the clock really stood still.
    const auto dialog = pellavo::push_input_layer("a dialog", pellavo::LayerKind::dialog);
    advance(5);
    EXPECT_EQ(bomb.current_padlock_hp, 4);
    EXPECT_FLOAT_EQ(bomb.bomb_count(), count);
    // The dialog goes before the time scale is set to 0, so each cause is tested alone.
    pellavo::pop_input_layer(dialog);

    pellavo::time().time_scale = 0;
    advance(5);
    EXPECT_EQ(bomb.current_padlock_hp, 4);
    // The clock has to run again before the tap, since the rest of the test waits for the cover to
    // leave and the second bomb to count.
    pellavo::time().time_scale = 1;

    EXPECT_EQ(covered.current_padlock_hp, 5) << "a covered bomb never counted";
    EXPECT_FLOAT_EQ(covered.bomb_count(), -2.0f);
    tap_card(2);  // the 10 of spades on the 9 takes the cover away
    settle();
    ASSERT_FALSE(active(2));
    ASSERT_TRUE(covered.This_card_is_free());
    const double t = until_count_changes(*this, covered, 10);
    // The wait from -2 to the first change is 3 s, but part of it already passes while the board
    // settles. About 1.5 s is left to measure here.
    EXPECT_NEAR(t, 3.0 - 1.5, 0.3) << "the count went on from -2 once free";
}

TEST_F(ObstacleTest, CardsFallAwayFromTheExplosionWithTheirSpin) {
    play(deck::main_rule::chain, {at(0, 0, 4), at(1, 1, 5), at(2, 2, 6)}, {{1, 9}, {0, 3}});
    // The blast is at the middle card's own position, which gives one card to its left, one at
    // equal x and one to its right.
    const pellavo::Vec3 blast = planned_card(1).transform().position();
    float x[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = planned_card(i).transform().position().x;
        planned_card(i).FallDown(blast);
    }
    // The angles are read after only a few frames, while the turn is still small. A small negative
    // turn reads as just under 360, so above 180 means negative and below 180 means positive.
    step(3);
    auto turned = [&](int i) { return planned_card(i).transform().rotation().euler_angles().z; };
    EXPECT_GT(turned(0), 180.0f) << "left of the blast: spins the negative way";
    EXPECT_GT(turned(1), 0.5f);
    EXPECT_LT(turned(1), 180.0f) << "straight above: positive spin";
    EXPECT_LT(turned(2), 180.0f);
    advance(1.1);
    const float dx0 = planned_card(0).transform().position().x - x[0];
    const float dx2 = planned_card(2).transform().position().x - x[2];
    // The sideways throw may be any whole number of units from 1 to 5 away from the blast, so the
    // test checks range and wholeness: -3 passes, -2.5 does not.
    EXPECT_TRUE(dx0 <= -1 && dx0 >= -5 && std::fabs(dx0 - std::round(dx0)) < 1e-3f) << dx0;
    EXPECT_TRUE(dx2 >= 1 && dx2 <= 5 && std::fabs(dx2 - std::round(dx2)) < 1e-3f) << dx2;
    EXPECT_NEAR(planned_card(1).transform().position().x, x[1], 1e-3f) << "equal x keeps x";
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(planned_card(i).transform().position().y, -4.0f, 1e-3f);
}

TEST_F(ObstacleTest, ABombBroughtBackByUndoStartsItsFullCountAfterAboutOneSecond) {
    play(deck::main_rule::chain, {with(at(0, 0, 4), padlock::bomb, 5), at(3, 1, 9)}, {{1, 9}, {0, 3}});
    card& bomb = planned_card(0);
    // The count drops to 4 at about 3 s and to 3 at about 4 s, so 4.2 s is just after the second
    // change.
    advance(4.2);
    ASSERT_EQ(bomb.current_padlock_hp, 3);
    bomb.ResetCardBomb();
    EXPECT_EQ(bomb.current_padlock_hp, 5);
    EXPECT_EQ(front_text(0), "5");
    EXPECT_FLOAT_EQ(bomb.my_face->color.a, 1.0f);
    // After a reset the first change comes in about 1 s, not the 3 s of a newly dealt bomb.
    EXPECT_NEAR(until_count_changes(*this, bomb, 3), 1.0, 0.1);
}

TEST_F(ObstacleTest, ABoardStartAfterAnExplosionPutsTheStockBackAndArmsTheBombAgain) {
    play(deck::main_rule::chain, {with(at(0, 0, 4), padlock::bomb, 2), at(3, 1, 9)}, {{1, 9}, {0, 3}});
    const pellavo::Vec3 stock_at = d->transform().position();
    // A bomb of 2 goes off at about 4 s. The other 2 s let the stock finish its drop, so the
    // restart has something to put back.
    advance(6);
    ASSERT_TRUE(d->bomb_exploded);
    d->Restart(true);
    step();
    EXPECT_FALSE(d->bomb_exploded);
    EXPECT_NEAR(d->transform().position().y, stock_at.y, 1e-4f);
    EXPECT_TRUE(active(0));
    EXPECT_EQ(planned_card(0).current_padlock_hp, 2);
}

TEST_F(ObstacleTest, TheBoardStateReportsTheBombCountAndTheWebPointsLeft) {
    play(deck::main_rule::chain, {with(at(0, 0, 4), padlock::bomb, 5), with(at(2, 2, 4), padlock::web, 2)},
         {{1, 9}, {0, 3}});
    advance(1.5);
    nlohmann::json s = board::board_state();
    ASSERT_TRUE(s.contains("cards"));
    const auto& cards = s["cards"];
    const auto& bomb = cards.at(static_cast<std::size_t>(index_of(0)));
    const auto& web = cards.at(static_cast<std::size_t>(index_of(1)));
    ASSERT_TRUE(bomb["bomb_count"].is_number());
    EXPECT_NEAR(bomb["bomb_count"].get<double>(), planned_card(0).bomb_count(), 1e-6);
    EXPECT_TRUE(web["bomb_count"].is_null());
    // Only the web's 2 points are in this total; the bomb's 5 are not counted.
    EXPECT_EQ(s["current_total_padlock_hp_on_board"], 2);
    planned_card(1).Damage_padlock(true);
    d->model_reread();  // damaged outside the inputs
    EXPECT_EQ(board::board_state()["current_total_padlock_hp_on_board"], 1);
}

// With the board's model taking the inputs, the model's clock ends the board the moment the bomb
// goes off, even while a play still lands: the board wild card and a shuffle tapped during the
// fall are refused and spend nothing (the scene once gave control back as the play landed).
TEST_F(ObstacleTest, WithTheModelABombGoingOffDuringAPlaySpendsNothingTappedInTheFall) {
    model_part::set_drives_input(true);
    play(deck::main_rule::chain, {with(at(0, 0, 4), padlock::bomb, 2), at(3, 1, 10), at(6, 2, 11)},
         {{1, 9}, {0, 3}, {2, 5}});
    d->wild_card_out = true;
    DataManager::Data.UsedFreeWildCard = false;
    d->current_bonus_quantity[3] = 2;
    d->Refresh_bonus_buttons();
    // Hands the wild card and the two shuffle charges set above to the model, whose own copies are
    // checked at the end.
    d->model_reread();
    // The bomb of 2 drops to 1 at 3 s and goes off at about 4 s. Stopping 0.15 s short lets the
    // tapped card still be in flight when that happens.
    advance(3.85);
    ASSERT_EQ(planned_card(0).current_padlock_hp, 1);
    ASSERT_FALSE(d->bomb_exploded);
    tap_card(1);  // the play onto the pile flies while the bomb reaches 0
    ASSERT_FALSE(active(1));
    advance(0.2);
    ASSERT_TRUE(d->bomb_exploded);
    ASSERT_TRUE(d->truth.board.exploded);
    advance(0.3);  // the play has landed; the board falls
    pellavo::tap_object(*d->wildCardObj);
    step();
    d->bonus_button_script[3]->Click_me();
    step();
    // An 11 follows the 10 just played, so its rank alone would not stop this tap.
    tap_card(2);
    EXPECT_FALSE(DataManager::Data.UsedFreeWildCard) << "the free use is kept";
    EXPECT_EQ(d->current_bonus_quantity[3], 2) << "the shuffle's charge is kept";
    // The scene's values and the model's are both checked, as a charge spent on one side only
    // would leave them disagreeing.
    EXPECT_EQ(d->truth.board.charges[3], 2);
    EXPECT_TRUE(d->truth.board.wild_free);
    // The loss is declared only after the fall has had time to finish.
    advance(1.2);
    EXPECT_TRUE(d->game_end) << "the board ended lost";
    EXPECT_FALSE(d->player_win);
    model_part::reset_drives_input();
}
