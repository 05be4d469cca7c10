/*
 * Checks tweens by making them on real objects or plain values, moving time on and reading the
 * result at chosen moments. Time moves in two ways: run steps the whole engine, which also moves
 * the clock and wakes routines, while tick feeds the tween manager alone with exact steps, so
 * values can be compared tightly. Sequences are traced against their timeline, and the expected
 * numbers follow from start, length, ease and loop type. Objects and tweens are global to the
 * engine, so they are cleared around each test, and between cases where a test loops over a table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/routine.hpp"
#include "platform/time.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"

using namespace pellavo;

namespace {

// Tests that read time() or await in a routine need run, since tick doesn't step the engine.
class Tweens : public ::testing::Test {
  protected:
    void SetUp() override { Engine::shutdown(); }
    void TearDown() override { Engine::shutdown(); }
    // Steps the engine at 60 frames per second for about `seconds`.
    static void run(double seconds) { Engine::advance(seconds); }
    // Drives the tween manager alone, in exact steps.
    static void tick(float dt, int times = 1) {
        // The same length is passed for both times, so scaled and unscaled tweens move alike here.
        for (int i = 0; i < times; ++i) TweenManager::update(dt, dt);
    }
};

// Compares axis by axis, so a failure names the axis that is off.
void expect_near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Angle of the object's x axis on the card plane, in degrees.
float plane_angle(const Transform& t) {
    // The angle comes back between -180 and 180 degrees, so a caller that follows more than half a
    // turn has to add up small differences.
    Vec3 x = t.rotation() * Vec3{1, 0, 0};
    return std::atan2(x.y, x.x) * kRad2Deg;
}

// Frames are this far apart, so it also serves as the tolerance for anything that can only happen
// on a frame.
constexpr float kFrame = 1.0f / 60.0f;

}  // namespace

TEST_F(Tweens, SequenceAppendJoinIntervalAndCallbacksFireOnTime) {
    auto* card = GameObject::create("card");
    std::vector<std::pair<std::string, double>> fired;
    // Makes a callback that records its name with the clock at that moment, so one list shows both
    // order and time.
    auto note = [&](const char* what) { return [&fired, what] { fired.emplace_back(what, time().time); }; };

    auto seq = tween::sequence();
    seq->append(tween::move(card->transform(), {3, 1, 0}, 1.0f));
    // A join starts together with the last appended tween, here at 0. The setters return a
    // reference, so shared_from_this is needed to get back the pointer that join takes.
    seq->join(tween::rotate(card->transform(), {0, 0, 1440}, 1.0f, RotateMode::FastBeyond360)
                  ->set_relative()
                  .shared_from_this());
    seq->append_callback(note("after move"));
    seq->append_interval(0.5f);
    seq->append_callback(note("after interval"));
    // Placed at an absolute 0.25 s, so it fires first although it was added last, and it makes the
    // sequence no longer.
    seq->insert_callback(0.25f, note("inserted"));
    bool completed = false;
    seq->on_complete([&] { completed = true; });
    // The joined turn runs beside the move and adds nothing: 1.0 for the move plus 0.5 for the
    // interval.
    EXPECT_FLOAT_EQ(seq->duration(), 1.5f);

    run(2.0);

    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0].first, "inserted");
    // A callback fires on a frame, not between two, so it may be off by one frame; the tiny extra
    // covers rounding.
    EXPECT_NEAR(fired[0].second, 0.25, kFrame + 1e-6);
    EXPECT_EQ(fired[1].first, "after move");
    EXPECT_NEAR(fired[1].second, 1.0, kFrame + 1e-6);
    EXPECT_EQ(fired[2].first, "after interval");
    EXPECT_NEAR(fired[2].second, 1.5, kFrame + 1e-6);
    EXPECT_TRUE(completed);
    expect_near(card->transform().position(), {3, 1, 0});
    // 1440 degrees are four whole turns, so the card ends as it began.
    EXPECT_LT(angle_between(card->transform().rotation(), Quat::identity()), 0.05f);
    EXPECT_EQ(live_tween_count(), 0u);
}

TEST_F(Tweens, ADelayedMoveWithAJoinedTurnThenAnInstantMoveAndALandingStep) {
    // The shape of a deal-in flight: card 2 of 4 leaves after 0.1 s, all land at 1.25 s.
    const float delay = 0.1f, total_delay = 0.25f;
    auto* card = GameObject::create("card");
    const Vec3 place{2, -1, 0.5f};
    card->transform().set_position({-6, 4, 0.5f});
    // Negative until the callback runs, so a landing that never came can't pass for a time.
    double landed = -1;
    auto seq = tween::sequence();
    // With its delay this move takes from 0.1 s to 1.1 s of the sequence.
    seq->append(tween::move(card->transform(), place, 1.0f)
                    ->set_ease(Ease::InOutSine)
                    .set_delay(delay)
                    .shared_from_this());
    seq->join(tween::rotate(card->transform(), {0, 0, 1440}, 1.0f, RotateMode::FastBeyond360)
                  ->set_relative()
                  .shared_from_this());
    // 0.25 less 0.1 leaves 0.15 s, which brings the end from 1.1 s to 1.25 s whatever the card's
    // own delay is.
    seq->append_interval(total_delay - delay);
    // A move of no length takes no time but still sets the place exactly, before the callback that
    // follows it.
    seq->append(tween::move(card->transform(), place, 0));
    seq->append_callback([&] { landed = time().time; });

    // Half the delay has passed, so neither the move nor the turn joined to it may have begun.
    run(0.05);
    EXPECT_LT(angle_between(card->transform().rotation(), Quat::identity()), 1e-3f)
        << "the turn waits for the move";
    expect_near(card->transform().position(), {-6, 4, 0.5f});
    // About 0.2 s in all, so the turn has been going for roughly 0.1 s.
    run(0.15);
    EXPECT_GT(angle_between(card->transform().rotation(), Quat::identity()), 1.0f);
    run(1.5);
    EXPECT_NEAR(landed, total_delay + 1.0, kFrame + 1e-6);
    expect_near(card->transform().position(), place);
    EXPECT_LT(angle_between(card->transform().rotation(), Quat::identity()), 0.05f);
}

TEST_F(Tweens, ChildCapturesItsStartWhenTheSequenceReachesIt) {
    auto* g = GameObject::create("g");
    auto seq = tween::sequence();
    seq->append(tween::move_x(g->transform(), 2, 0.5f));
    // Relative to wherever x is when this child begins, not to where it was when the sequence was
    // built.
    seq->append(tween::move_x(g->transform(), 1, 0.5f)->set_relative().shared_from_this());
    // Joined to the second move: starts at 0.5 s, so it sees the object where the first left it.
    seq->join(tween::move_y(g->transform(), 4, 0.25f));
    // Prepending shifts everything: the whole now starts after this pause.
    seq->prepend_interval(0.25f);
    // 0.25 for the pause and 0.5 for each of the two x moves; the y move lies inside the second.
    EXPECT_FLOAT_EQ(seq->duration(), 1.25f);

    // Uses up just the pause, so nothing has moved yet.
    tick(0.25f);
    EXPECT_FLOAT_EQ(g->transform().position().x, 0);
    // At 0.75 s the first move has ended and the second is about to start.
    tick(0.5f);
    EXPECT_FLOAT_EQ(g->transform().position().x, 2);
    // At 1.0 s the y move, which began at 0.75 s, has had its full 0.25 s.
    tick(0.25f);
    EXPECT_FLOAT_EQ(g->transform().position().y, 4);
    tick(0.25f);
    EXPECT_FLOAT_EQ(g->transform().position().x, 3);  // 2 + 1, not 0 + 1
    EXPECT_FALSE(seq->alive());

    // insert() places at an absolute time; prepend() pushes everything later.
    auto* h = GameObject::create("h");
    auto other = tween::sequence();
    // Placed at 0.5 s, but the prepend below shifts it to 0.75 s, so it ends at 1.25 s. With a
    // linear ease half the time reads as half the way.
    other->insert(0.5f, tween::move_y(h->transform(), 1, 0.5f)->set_ease(Ease::Linear).shared_from_this());
    other->prepend(tween::move_x(h->transform(), 1, 0.25f)->set_ease(Ease::Linear).shared_from_this());
    EXPECT_FLOAT_EQ(other->duration(), 1.25f);
    tick(0.25f);
    EXPECT_FLOAT_EQ(h->transform().position().x, 1);
    // At 0.75 s the y move is only at its start.
    tick(0.5f);
    EXPECT_FLOAT_EQ(h->transform().position().y, 0);
    tick(0.25f);
    EXPECT_FLOAT_EQ(h->transform().position().y, 0.5f);
}

TEST_F(Tweens, TweensOfADestroyedObjectDieQuietly) {
    auto* g = GameObject::create("g");
    auto* other = GameObject::create("other");
    bool completed = false, killed = false;
    auto plain = tween::move(g->transform(), {5, 0, 0}, 1.0f);
    // Losing the target is neither a completion nor a kill, so both flags must stay false.
    plain->on_complete([&] { completed = true; }).on_kill([&] { killed = true; });
    auto seq = tween::sequence();
    // One child targets the object that will be destroyed and the next a survivor, to show that a
    // dead child doesn't take the sequence with it.
    seq->append(tween::scale(g->transform(), 2.0f, 0.5f));
    seq->join(tween::move(other->transform(), {1, 1, 0}, 0.5f));
    bool seq_done = false;
    seq->append_callback([&] { seq_done = true; });

    struct Waiter : Component {
        bool resumed = false;
        // The pointer is taken by value, so the routine keeps the tween within reach while it
        // waits.
        Routine wait(Tween::Ptr t) {
            co_await tween_done(t);
            resumed = true;
        }
    };
    auto* w = other->add_component<Waiter>();
    // The routine lives on the surviving object; on g it would be stopped together with its object
    // and could never resume.
    start_routine(*w, w->wait(plain));

    // All the tweens are still under way at 0.2 s, so the object is lost in the middle of them.
    run(0.2);
    GameObject::destroy(g);
    run(1.0);

    EXPECT_FALSE(plain->alive());
    EXPECT_FALSE(completed);
    EXPECT_FALSE(killed);
    // Waiting for a tween ends when the tween dies, not only when it completes; otherwise the
    // routine would hang.
    EXPECT_TRUE(w->resumed);
    // The sequence goes on for the objects still there.
    EXPECT_TRUE(seq_done);
    expect_near(other->transform().position(), {1, 1, 0});
    EXPECT_EQ(live_tween_count(), 0u);
}

TEST_F(Tweens, RelativeTurnsTakeTheWayTheModeSays) {
    struct Case {
        const char* name;
        Vec3 start_euler;
        RotateMode mode;
        float expected_turn;  // signed degrees about world z
    };
    const Case cases[] = {
        {"beyond 360, level", {0, 0, 0}, RotateMode::FastBeyond360, 1440},
        {"beyond 360, tilted start", {0, 0, 30}, RotateMode::FastBeyond360, 1440},
        // Face down the card's own z points away from the viewer, so the turn shows reversed.
        {"beyond 360, face down", {0, 180, 10}, RotateMode::FastBeyond360, -1440},
        {"local axis add", {0, 0, 45}, RotateMode::LocalAxisAdd, 1440},
        {"world axis add", {0, 180, 0}, RotateMode::WorldAxisAdd, 1440},
        // Fast mode takes a relative turn as given: spinners and refusal shakes rely on it.
        {"fast, relative", {0, 0, 20}, RotateMode::Fast, 1440},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the card and any tween of the case before.
        Engine::shutdown();
        auto* g = GameObject::create("card");
        g->transform().set_euler_angles(c.start_euler);
        Quat start = g->transform().rotation();
        tween::rotate(g->transform(), {0, 0, 1440}, 1.0f, c.mode)->set_relative();
        float total = 0, last = plane_angle(g->transform());
        int against = 0;
        // The turn takes 60 frames; the rest let it finish and show that it stays put.
        for (int i = 0; i < 70; ++i) {
            Engine::step(kFrame);
            float a = plane_angle(g->transform());
            // The remainder folds the step into -180 to 180, so going from 179 to -179 counts as 2
            // and not as -358. This holds while a frame turns less than half a circle: with the
            // default ease the first and fastest frame covers about 48 of the 1440 degrees.
            float d = std::remainder(a - last, 360.0f);
            // The product is negative when the step goes against the expected direction; the small
            // margin lets rounding noise pass.
            if (c.expected_turn != 0 && d * c.expected_turn < -1e-3f) ++against;
            total += d;
            last = a;
        }
        // The start and end rotations are the same, so only the sum of the steps can tell four
        // turns from none.
        EXPECT_NEAR(total, c.expected_turn, 0.5f);
        EXPECT_EQ(against, 0) << "turned back on the way";
        EXPECT_LT(angle_between(g->transform().rotation(), start), 0.1f);
    }
}

TEST_F(Tweens, FastModeToAnAbsoluteRotationTakesTheShortWay) {
    auto* g = GameObject::create("g");
    g->transform().set_euler_angles({0, 0, 10});
    // From 10 to 350 the short way is 20 degrees back, while the other mode below goes 340 degrees
    // up.
    tween::rotate(g->transform(), {0, 0, 350}, 1.0f, RotateMode::Fast)->set_ease(Ease::Linear);
    auto* h = GameObject::create("h");
    h->transform().set_euler_angles({0, 0, 10});
    tween::rotate(h->transform(), {0, 0, 350}, 1.0f, RotateMode::FastBeyond360)->set_ease(Ease::Linear);
    tick(0.25f);
    // A quarter of -20 added to 10 is 5; a quarter of 340 added to 10 is 95.
    EXPECT_NEAR(plane_angle(g->transform()), 5, 0.01f);   // back through 0, 20 degrees in all
    EXPECT_NEAR(plane_angle(h->transform()), 95, 0.01f);  // the long way, up through 180
    tick(0.75f);
    // 350 degrees reads as -10 in the range of plane_angle, so both end in the same place.
    EXPECT_NEAR(plane_angle(g->transform()), -10, 0.01f);
    EXPECT_NEAR(plane_angle(h->transform()), -10, 0.01f);
}

TEST_F(Tweens, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so an ease added after InOutBounce would not be covered.
    for (int i = static_cast<int>(Ease::Linear); i <= static_cast<int>(Ease::InOutBounce); ++i) {
        auto e = static_cast<Ease>(i);
        SCOPED_TRACE(i);
        // Compared exactly, because a tween has to land on its end value and not just near it.
        EXPECT_EQ(ease_value(e, 0), 0.0f);
        EXPECT_EQ(ease_value(e, 1), 1.0f);
        // Time outside 0 to 1 is clamped, so a frame that runs past the end can't overshoot.
        EXPECT_EQ(ease_value(e, -0.5f), 0.0f);
        EXPECT_EQ(ease_value(e, 1.5f), 1.0f);
        for (float t = 0.01f; t < 1; t += 0.01f) {
            float v = ease_value(e, t);
            ASSERT_TRUE(std::isfinite(v));
            // The bounds are wider than 0 to 1 to leave room for the eases that go past their
            // ends.
            ASSERT_GT(v, -0.5f);
            ASSERT_LT(v, 1.5f);
        }
    }
    // Shapes that tell the families apart.
    EXPECT_NEAR(ease_value(Ease::Linear, 0.3f), 0.3f, 1e-6f);
    // One less the square of the time left: 1 - 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(ease_value(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
    // 0.5 cubed.
    EXPECT_NEAR(ease_value(Ease::InCubic, 0.5f), 0.125f, 1e-6f);
    EXPECT_NEAR(ease_value(Ease::InOutSine, 0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(ease_value(Ease::InOutQuint, 0.5f), 0.5f, 1e-6f);
    // Two to the power 10 * (0.5 - 1), which is 2 to the -5.
    EXPECT_NEAR(ease_value(Ease::InExpo, 0.5f), 1.0f / 32, 1e-6f);
    // The first arc of the bounce is 7.5625 * t * t, which touches 1 when t is 1 / 2.75.
    EXPECT_NEAR(ease_value(Ease::OutBounce, 1 / 2.75f), 1.0f, 1e-5f);
    EXPECT_LT(ease_value(Ease::InBack, 0.2f), 0.0f);   // winds back before going
    EXPECT_GT(ease_value(Ease::OutBack, 0.8f), 1.0f);  // overshoots before settling
    EXPECT_GT(ease_value(Ease::OutElastic, 0.15f), 1.0f);
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST_F(Tweens, LoopsRestartYoyoIncrementalAndForever) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        // Times count from the start of the tween and must rise, because the loop below ticks by
        // the difference between neighbours.
        std::vector<std::pair<float, float>> samples;  // (time, value)
        bool alive_at_end;
    };
    // Each loop lasts 1 s from 0 to 1. At 1.25 s restart is a quarter into its second loop and
    // gives 0.25, while yoyo is a quarter of the way back and gives 0.75. Incremental adds 1 for
    // each finished loop, so 2.25 s gives 2.25. Past the end the last value stays: 1, 0 and 3.
    const Case cases[] = {
        {"restart", 3, LoopType::Restart, {{0.5f, 0.5f}, {1.25f, 0.25f}, {2.75f, 0.75f}, {3.5f, 1}}, false},
        {"yoyo", 2, LoopType::Yoyo, {{0.5f, 0.5f}, {1.25f, 0.75f}, {1.75f, 0.25f}, {2.5f, 0}}, false},
        {"incremental",
         3,
         LoopType::Incremental,
         {{0.5f, 0.5f}, {1.5f, 1.5f}, {2.25f, 2.25f}, {4, 3}},
         false},
        {"forever", -1, LoopType::Restart, {{0.5f, 0.5f}, {100.25f, 0.25f}}, true},
        {"forever yoyo", -1, LoopType::Yoyo, {{1.5f, 0.5f}, {101.25f, 0.75f}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These tweens have no object, so emptying the manager is enough to separate the cases.
        TweenManager::clear();
        float v = -1;
        int completes = 0;
        auto t = tween::value(0, 1, 1.0f, [&](float x) { v = x; });
        t->set_ease(Ease::Linear).set_loops(c.loops, c.type).on_complete([&] { ++completes; });
        float now = 0;
        for (auto [at, expected] : c.samples) {
            // One tick may span many loops: the endless cases jump about 100 s at once and must
            // still land in the right phase.
            tick(at - now);
            now = at;
            EXPECT_NEAR(v, expected, 1e-3f) << "at " << at;
        }
        EXPECT_EQ(t->alive(), c.alive_at_end);
        // Completion belongs to the whole tween and not to each loop, so three loops fire it once
        // and endless ones not at all.
        EXPECT_EQ(completes, c.alive_at_end ? 0 : 1);
    }
}

TEST_F(Tweens, SequenceLoopsReplayChildrenAndCallbacks) {
    auto* g = GameObject::create("g");
    int calls = 0;
    auto seq = tween::sequence();
    // Sits at time 0 of the sequence, so it fires at the start of each loop.
    seq->append_callback([&] { ++calls; });
    seq->append(tween::move_x(g->transform(), 1, 1.0f)->set_ease(Ease::Linear).shared_from_this());
    seq->set_loops(3, LoopType::Restart);
    tick(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(g->transform().position().x, 0.5f, 1e-5f);
    // At 1.5 s the second loop is half done, and the move has started over from 0.
    tick(1.0f);  // into the second loop
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(g->transform().position().x, 0.5f, 1e-5f);
    // 3.5 s lies past the end at 3 s: the third call has come and no fourth follows.
    tick(2.0f);
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(g->transform().position().x, 1.0f, 1e-5f);
    EXPECT_FALSE(seq->alive());

    // Yoyo plays the sequence back: the move returns to its start.
    g->transform().set_position({});
    auto yo = tween::sequence();
    yo->append(tween::move_x(g->transform(), 2, 1.0f)->set_ease(Ease::Linear).shared_from_this());
    yo->set_loops(2, LoopType::Yoyo);
    // Half a second into the way back, so x has come from 2 down to 1.
    tick(1.5f);
    EXPECT_NEAR(g->transform().position().x, 1.0f, 1e-5f);
    // An even number of yoyo loops ends where it began.
    tick(1.0f);
    EXPECT_NEAR(g->transform().position().x, 0.0f, 1e-5f);
}

TEST_F(Tweens, KillCompleteAndKillTweensOfAnObject) {
    auto* a = GameObject::create("a");
    auto* b = GameObject::create("b");
    struct Flags {
        int completes = 0, kills = 0;
    };
    Flags fa, fb;
    auto ta = tween::move(a->transform(), {4, 0, 0}, 1.0f);
    ta->on_complete([&] { ++fa.completes; }).on_kill([&] { ++fa.kills; });
    auto tb = tween::move(b->transform(), {4, 0, 0}, 1.0f);
    tb->on_complete([&] { ++fb.completes; }).on_kill([&] { ++fb.kills; });
    tick(0.25f);

    // A plain kill fires on_kill but not on_complete, and leaves the object where it was.
    ta->kill();
    EXPECT_FALSE(ta->alive());
    EXPECT_EQ(fa.completes, 0);
    EXPECT_EQ(fa.kills, 1);
    float stopped_at = a->transform().position().x;
    tick(1.0f);
    EXPECT_FLOAT_EQ(a->transform().position().x, stopped_at);

    // Passing true first jumps to the end and fires the completion, and then the kill, once each.
    tb->kill(true);  // complete first
    EXPECT_FLOAT_EQ(b->transform().position().x, 4);
    EXPECT_EQ(fb.completes, 1);
    EXPECT_EQ(fb.kills, 1);

    // kill_tweens finds tweens inside sequences too, and leaves other objects' tweens alone.
    auto seq = tween::sequence();
    auto on_a = tween::scale(a->transform(), 3.0f, 1.0f);
    seq->append(on_a);
    seq->join(tween::scale(b->transform(), 3.0f, 1.0f));
    auto solo = tween::move(a->transform(), {0, 2, 0}, 1.0f);
    EXPECT_EQ(live_tween_count(), 2u);  // the sequence and the solo move; children count with it
    // The two here are the scale inside the sequence and the solo move. The live count above is
    // also two, but it counts the sequence instead of its child.
    EXPECT_EQ(kill_tweens(*a, /*complete_first=*/true), 2);
    EXPECT_FALSE(on_a->alive());
    EXPECT_FALSE(solo->alive());
    // Completing first put the scale at its end, although the manager had not ticked since the
    // tween was made.
    expect_near(a->transform().local_scale(), {3, 3, 3});
    expect_near(a->transform().position(), {0, 2, 0});
    // Only the child on a was taken out; the sequence still has b to scale.
    EXPECT_TRUE(seq->alive());
    tick(1.0f);
    expect_near(b->transform().local_scale(), {3, 3, 3});

    // complete() jumps to the end at once and fires the completion.
    int done = 0;
    auto c = tween::move(b->transform(), {-1, -1, 0}, 5.0f);
    c->on_complete([&] { ++done; });
    // No tick follows, so the five second move must reach its end inside this call.
    c->complete();
    expect_near(b->transform().position(), {-1, -1, 0});
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(c->alive());
}

TEST_F(Tweens, DelayWaitsBeforeCapturingTheStart) {
    auto* g = GameObject::create("g");
    auto t = tween::move(g->transform(), {1, 0, 0}, 1.0f);
    // A relative tween needs its start, and the delay puts off the moment that start is read.
    t->set_relative().set_delay(0.5f);
    bool started = false;
    t->on_start([&] { started = true; });
    tick(0.25f);
    EXPECT_FALSE(started);
    g->transform().set_position({10, 0, 0});  // moved during the delay
    // At 0.75 s the delay has run out, so the start was read after the object had moved to x 10.
    tick(0.5f);
    EXPECT_TRUE(started);
    tick(1.0f);
    // 10 + 1 = 11; a start read when the tween was made would have given 1.
    expect_near(g->transform().position(), {11, 0, 0});
    // The full duration counts the delay too: 0.5 + 1.0.
    EXPECT_FLOAT_EQ(t->full_duration(), 1.5f);

    // A plain delay can be awaited by a routine.
    struct Waiter : Component {
        double woke = -1;
        Routine wait() {
            co_await tween_done(tween::delay(0.5f));
            woke = time().time;
        }
    };
    // The routine below compares the clock with 0.5, so it needs a fresh engine.
    Engine::shutdown();
    auto* h = GameObject::create("h");
    auto* w = h->add_component<Waiter>();
    start_routine(*w, w->wait());
    run(1.0);
    // Two frames of room, since both the end of the delay and the waking of the routine fall on
    // frames.
    EXPECT_NEAR(w->woke, 0.5, 2 * kFrame);
}

TEST_F(Tweens, PausedTimeStopsScaledTweensOnly) {
    float scaled = 0, unscaled = 0;
    tween::value(0, 1, 1.0f, [&](float v) { scaled = v; })->set_ease(Ease::Linear);
    // Set to follow unscaled time, which is the only difference from the tween above.
    tween::value(0, 1, 1.0f, [&](float v) { unscaled = v; })->set_ease(Ease::Linear).set_unscaled();
    time().time_scale = 0;
    run(0.5);
    EXPECT_FLOAT_EQ(scaled, 0);
    EXPECT_NEAR(unscaled, 0.5f, 2 * kFrame);
    time().time_scale = 1;
    run(0.5);
    // The paused tween picks up from 0, so it is halfway only now, a whole second after it was
    // made.
    EXPECT_NEAR(scaled, 0.5f, 2 * kFrame);
}

TEST_F(Tweens, TweenMadeInACallbackStartsNextFrame) {
    std::vector<float> seen;
    tween::delay(0.1f)->on_complete(
        [&] { tween::value(0, 1, 1.0f, [&](float v) { seen.push_back(v); })->set_ease(Ease::Linear); });
    // Finishes the delay, whose callback adds a new tween while the manager is in the middle of
    // its update.
    tick(0.1f);
    EXPECT_TRUE(seen.empty());
    // The delay has gone and the new tween already counts, although it has not been moved yet.
    EXPECT_EQ(live_tween_count(), 1u);
    tick(0.5f);
    ASSERT_EQ(seen.size(), 1u);
    // Exactly the 0.5 s of the second tick: none of the tick that made it is credited to it.
    EXPECT_NEAR(seen[0], 0.5f, 1e-5f);
}

TEST_F(Tweens, FactoriesReachTheirEnds) {
    auto* parent = GameObject::create("parent");
    parent->transform().set_position({1, 1, 0});
    parent->transform().set_local_scale({2, 2, 2});
    auto* g = GameObject::create("g", &parent->transform());
    auto* sr = g->add_component<SpriteRenderer>();
    auto* canvas = GameObject::create("canvas");
    canvas->add_component<Canvas>();
    auto* panel = GameObject::create("panel", &canvas->transform());
    auto* rt = panel->add_component<RectTransform>();
    auto* img = panel->add_component<Image>();
    auto* txt = panel->add_component<Text>();
    int counted = -1;
    std::vector<int> counts;

    // Several of these tweens share an object, but each writes a different property, so they can
    // run side by side.
    tween::move_local(g->transform(), {1, 0, 0}, 1.0f);
    tween::fade(*sr, 0.25f, 1.0f);
    tween::move_anchored(*rt, {30, -40}, 1.0f);
    tween::size(*rt, {300, 80}, 1.0f);
    tween::color(*img, Color{1, 0, 0, 0.5f}, 1.0f);
    tween::fill(*img, 0.4f, 1.0f);
    tween::fade(*txt, 0, 1.0f);
    tween::int_value(0, 10, 1.0f, [&](int v) {
        counted = v;
        counts.push_back(v);
    })->set_ease(Ease::Linear);
    // Four equal ticks give the whole number tween four updates, which are compared one by one
    // below.
    tick(0.25f, 4);

    expect_near(g->transform().position(), {3, 1, 0});  // local x 1 in a parent scaled by 2
    EXPECT_FLOAT_EQ(sr->color.a, 0.25f);
    EXPECT_EQ(rt->anchored_position, (Vec2{30, -40}));
    EXPECT_EQ(rt->size_delta, (Vec2{300, 80}));
    EXPECT_EQ(img->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_FLOAT_EQ(img->fill_amount, 0.4f);
    EXPECT_FLOAT_EQ(txt->color.a, 0);
    EXPECT_EQ(counted, 10);
    // The raw values are 2.5, 5, 7.5 and 10.
    EXPECT_EQ(counts, (std::vector<int>{3, 5, 8, 10}));  // rounded, not truncated

    // Moves in world space along a path, by length: half the time is half the way.
    auto* p = GameObject::create("p");
    // From the origin the path has two legs of length 2, so 4 in all: half the time reaches the
    // corner, and three quarters reaches 3, which is 1 up the second leg.
    tween::move_path(p->transform(), {{2, 0, 0}, {2, 2, 0}}, 1.0f)->set_ease(Ease::Linear);
    tick(0.5f);
    expect_near(p->transform().position(), {2, 0, 0});
    tick(0.25f);
    expect_near(p->transform().position(), {2, 1, 0});
    tick(0.25f);

    // A jump lands on its end and peaks at its power halfway through a single jump.
    auto* j = GameObject::create("j");
    tween::jump(j->transform(), {4, 0, 0}, 1.5f, 1, 1.0f)->set_ease(Ease::Linear);
    tick(0.5f);
    // Halfway along x, with the full height of 1.5 on top.
    expect_near(j->transform().position(), {2, 1.5f, 0});
    tick(0.5f);
    expect_near(j->transform().position(), {4, 0, 0});

    // Punches and shakes come back to where they began.
    auto* s = GameObject::create("s");
    // A start away from zero shows that the shake returns to its own beginning and not to the
    // origin.
    s->transform().set_local_position({1, 2, 3});
    auto punch = tween::punch_scale(s->transform(), {0.3f, 0.3f, 0}, 0.5f);
    auto shake = tween::shake_position(s->transform(), 0.5f, 0.2f, 20);
    float max_scale = 1, max_offset = 0;
    // 29 frames are just under the half second both tweens last, so the peaks are sampled while
    // they run; the three frames after the loop carry them past the end.
    for (int i = 0; i < 29; ++i) {
        tick(kFrame);
        max_scale = std::max(max_scale, s->transform().local_scale().x);
        max_offset = std::max(max_offset, distance(s->transform().local_position(), {1, 2, 3}));
    }
    tick(kFrame, 3);
    EXPECT_GT(max_scale, 1.1f);
    EXPECT_GT(max_offset, 0.05f);
    // The offset must stay within the strength of 0.2 given to the shake.
    EXPECT_LE(max_offset, 0.2f + 1e-5f);
    expect_near(s->transform().local_scale(), {1, 1, 1});
    expect_near(s->transform().local_position(), {1, 2, 3});

    // A quaternion turn, and the x and y moves that leave the other axes alone.
    auto* q = GameObject::create("q");
    Quat to = Quat::euler(0, 180, 90);
    tween::rotate_quat(q->transform(), to, 1.0f);
    // Runs together with the y move: if either wrote the whole position, it would undo the other.
    tween::move_x(q->transform(), 5, 1.0f);
    tween::move_y(q->transform(), -2, 1.0f);
    tick(1.0f);
    EXPECT_LT(angle_between(q->transform().rotation(), to), 0.05f);
    expect_near(q->transform().position(), {5, -2, 0});
}

TEST_F(Tweens, CompletingFromItsOwnCallbacksEndsOnce) {
    float v = 0;
    int completes = 0;
    auto t = tween::value(0, 10, 1, [&](float x) { v = x; });
    t->set_ease(Ease::Linear);
    // The tween stores its callbacks, so a shared pointer captured in them would keep it alive for
    // good.
    std::weak_ptr<Tween> self = t;
    // The value grows by 1 each tick, so the limit is passed with ticks to spare and the tween
    // completes from inside its own update.
    t->on_update([&] {
        if (v > 2)
            if (auto s = self.lock()) s->complete();
    });
    t->on_complete([&] {
        ++completes;
        // A kill that completes first, called while completing, would count a second time if the
        // end were not guarded.
        if (auto s = self.lock()) s->kill(true);
    });
    tick(0.1f, 5);
    // Five ticks alone would reach only 5, so 10 shows the early completion jumped to the end and
    // nothing moved the value afterwards.
    EXPECT_FLOAT_EQ(v, 10);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t->alive());
}
