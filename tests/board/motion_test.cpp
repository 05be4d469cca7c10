// Card motion: the enhanced flight, plain flight, moves and turns, the board refresh.
#include "board_support.hpp"
#include "frontend/motion_speed.hpp"
#include "platform/kv_store.hpp"

using namespace board_test;
using pellavo::GameObject;
using pellavo::Ref;
using pellavo::Transform;
using pellavo::Vec3;

namespace {

// Runs card movements on a dealt board and checks their path, their length and the state they
// leave behind. FlightTest prepares the two ends of a flight, the first board card and the pile
// card; its tests start a routine and step frames until the flying object is gone or hidden. The
// enhanced flight moves a clone, looked up here by name, while the plain flight moves the ghost
// card itself. The remaining tests advance the engine to just before and just after the move time,
// or count frames until the deal has landed.
GameObject* clone_in_flight() { return pellavo::Engine::world().find("ghost_card_clone"); }

class FlightTest : public BoardTest {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        build_board(spread_board(4));
        deal();
        from = Ref<Transform>(&at(0).transform());
        to = Ref<Transform>(&d->target_new_card->transform());
        // The ghost wears the first card's face, which the pile card must show once the flight has
        // ended.
        d->ghost_card_SpriteRenderer->sprite = at(0).my_face->sprite;
    }
    // The curve and multiplier are set before the routine starts. It returns with the card in
    // flight, so the caller has to step the frames.
    void fly(const pellavo::AnimationCurve& curve, float multiplier) {
        d->verticalVariation = curve;
        d->verticalVariationMultiplier = multiplier;
        pellavo::start_routine(
            *d, d->Move_to_enhanced(from, to, at(0).my_record(), deck::last_move::none, false));
    }
    Ref<Transform> from, to;
};

}  // namespace

TEST_F(FlightTest, EnhancedFlightNeverSinksBelowItsEnd) {
    struct Case {
        const char* what;
        pellavo::AnimationCurve curve;
        float multiplier;
    };
    // The second curve stays at -3 up to 0.5, which would drag the card under its end point if the
    // height were not held there. The third rises to 0.4 and comes back to 0.
    const Case cases[] = {
        {"no curve", pellavo::AnimationCurve::constant(0), 0},
        {"curve pulling down hard", pellavo::AnimationCurve({{0, -3}, {0.5f, -3}, {0.6f, 0}}), 1},
        {"curve lifting and settling", pellavo::AnimationCurve({{0, 0}, {0.15f, 0.4f}, {0.3f, 0}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fly(c.curve, c.multiplier);
        const Vec3 end = to->position();
        int frames = 0;
        // Looks the clone up again after every step, because it is destroyed on landing and an old
        // pointer would dangle.
        for (GameObject* g = clone_in_flight(); g && frames < 600; g = clone_in_flight(), ++frames) {
            EXPECT_GE(g->transform().position().y, end.y - 1e-5f);
            EXPECT_FALSE(d->player_can_move);
            step();
        }
        // At 60 frames a second, 120 frames are two seconds; the loop's own limit of 600 is there
        // to stop a flight that does not end.
        EXPECT_LT(frames, 120) << "the flight ends within two seconds";
        EXPECT_TRUE(d->target_new_card->enabled());
        EXPECT_EQ(d->target_new_card->sprite, at(0).my_face->sprite);
        EXPECT_FALSE(d->ghost_card->game_object().active_self());
    }
}

TEST_F(FlightTest, StopCardMovingDropsTheFlyingCardWithoutHandOver) {
    const auto pile_before = d->target_new_card->sprite;
    fly(pellavo::AnimationCurve::constant(0), 0);
    // Three frames put the card in mid-air, so the stop below interrupts a flight that is under
    // way.
    step(3);
    ASSERT_NE(clone_in_flight(), nullptr);
    DataManager::StopCardMoving = true;
    step();
    step();  // the destroyed clone is gone by the end of the frame
    EXPECT_EQ(clone_in_flight(), nullptr);
    // The flag is a one-time request: the flight clears it, or the next flight would be dropped
    // too.
    EXPECT_FALSE(DataManager::StopCardMoving);
    EXPECT_EQ(d->target_new_card->sprite, pile_before);
}

TEST_F(FlightTest, PlainFlightTakesTheMoveTimeAndBringsTheCardBack) {
    at(0).game_object().set_active(false);
    // The flight runs from the pile back to the board, and this names the hidden card that it must
    // show again on landing.
    d->lastest_deactivate_board_card = Ref<GameObject>(&at(0).game_object());
    pellavo::start_routine(*d, d->Move_to(to, from, true));
    EXPECT_TRUE(d->ghost_card->game_object().active_self());
    int frames = 0;
    while (d->ghost_card->game_object().active_self() && frames < 100) {
        step();
        ++frames;
    }
    // 0.25 s at 60 frames a second.
    EXPECT_GE(frames, 14);
    // 0.25 times 60 is 15 frames; the window from 14 to 17 leaves room for the frames at the start
    // and the end.
    EXPECT_LE(frames, 17);
    EXPECT_TRUE(at(0).game_object().active_self());
}

TEST_F(BoardTest, MoveAndRotateReachTheirEndInTheMoveTime) {
    build_board(spread_board(2));
    deal();
    card& c = at(0);
    const Vec3 target = c.transform().position() + Vec3{2, 1, 0};
    pellavo::start_routine(c, c.Move_me(target));
    pellavo::start_routine(c, c.Rotate_me(c.current_my_rotation_down));
    // The move takes 0.25 seconds: at 0.2 the card must still be short of its target, and at 0.3
    // it must have arrived.
    pellavo::Engine::advance(0.2);
    EXPECT_GT(pellavo::distance(c.transform().position(), target), 0.01f);
    pellavo::Engine::advance(0.1);
    EXPECT_LT(pellavo::distance(c.transform().position(), target), 1e-4f);
    EXPECT_LT(pellavo::angle_between(c.transform().rotation(), c.current_my_rotation_down), 0.01f);
}

TEST_F(BoardTest, RefreshTurnsCardsThatBecameFreeAfterTheMoveTime) {
    build_board(load_fixture("covering"));
    deal();
    card& edge = named("edge_only");
    ASSERT_FALSE(edge.face_up);
    // Hiding the cover frees the edge card, but its face turns only when the refresh has waited
    // out the move time, between 0.2 and 0.3 seconds.
    named("big_cover").game_object().set_active(false);
    pellavo::start_routine(*d, d->Refresh_card_rotation());
    pellavo::Engine::advance(0.2);
    EXPECT_FALSE(edge.face_up);
    pellavo::Engine::advance(0.1);
    EXPECT_TRUE(edge.face_up);
    EXPECT_EQ(named("big_cover").my_start_position, named("big_cover").transform().position());
}

// Fast animations halve the card flights and the deal from the next board on; normal keeps the
// design's timings, and a second board start does not halve them again.
TEST_F(BoardTest, FastAnimationsHalveTheFlightsAndTheDeal) {
    struct Case {
        const char* what;
        int stored;  // 0 (as a missing key reads): never chosen, 1: fast, 2: normal
        float scale;
    };
    const Case cases[] = {{"never chosen", 0, 1.0f}, {"fast", 1, 0.5f}, {"normal", 2, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored before the board is built, since the speed is applied when a board starts.
        pellavo::prefs().set_int(frontend::kFastAnimationsKey, c.stored);
        build_board(spread_board(4));
        const int n = static_cast<int>(d->cards_on_board.size());
        // Every card lands together, one step per card (and one more) plus the flight after start.
        const float landing = (0.05f * static_cast<float>(n + 1) + 1.0f) * c.scale;
        // With four cards the landing is due after 0.05 * 5 + 1 = 1.25 seconds, about 75 frames,
        // or 0.625 seconds when fast. The check below allows three frames either way.
        int frames = 0;
        while (!d->first_landing_done() && frames < 600) {
            step();
            ++frames;
        }
        EXPECT_NEAR(frames * pellavo::kFixedStep, landing, 3 * pellavo::kFixedStep);
        EXPECT_FLOAT_EQ(d->animation_duration, 0.25f * c.scale);
        EXPECT_FLOAT_EQ(d->rotation_duration, 0.25f * c.scale);
        // Fast has already made the duration 0.125; scaling that value again would give 0.0625.
        d->Restart(true);
        EXPECT_FLOAT_EQ(d->animation_duration, 0.25f * c.scale) << "not scaled twice";
        // A design value set since is the one the speed scales.
        d->animation_duration = 0.4f;
        // A newly set value must be told apart from one the board scaled itself: 0.4 becomes 0.2
        // when fast, while the 0.125 above was left alone.
        d->Restart(true);
        EXPECT_FLOAT_EQ(d->animation_duration, 0.4f * c.scale);
        // Boots a new game so that the 0.4 set here does not carry over into the next case.
        pellavo::Engine::shutdown();
        test_support::boot_game(dir, 7);
    }
}
