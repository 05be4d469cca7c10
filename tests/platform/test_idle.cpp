// What the engine tells a host that draws only on change: whether a frame is due, when the
// next timer is, and whether anything that may be drawn changed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/routine.hpp"
#include "platform/time.hpp"
#include "platform/tween.hpp"

using namespace pellavo;

namespace {

// The counter moves only after the wait has resumed, so a test can tell a wait that is merely
// nearer its end from one that is over.
struct Waiter : Component {
    int steps = 0;
    Routine run(float seconds) {
        co_await wait_seconds(seconds);
        ++steps;
    }
};

// An update() with work only while `busy` is set.
struct Sometimes : Component {
    bool busy = false;
    int updates = 0;
    void update() override { ++updates; }
    // Zero means a frame is due now and infinity means no work. The flag is read afresh on each
    // call, so setting it shows up without a step in between.
    double update_due_in() const override { return busy ? 0 : std::numeric_limits<double>::infinity(); }
};

class EngineIdle : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineConfig c;
        c.data_dir = ::testing::TempDir() + "pellavo_idle";
        c.seed = 1;
        Engine::boot(c);
    }
    void TearDown() override { Engine::shutdown(); }
};

}  // namespace

TEST_F(EngineIdle, APlainSceneRestsAfterItsFirstFrameAndChangesNothing) {
    GameObject* g = GameObject::create("card");
    g->add_component<SpriteRenderer>();
    EXPECT_EQ(Engine::next_work_in(), 0) << "start() is due";
    Engine::step(kFixedStep);
    EXPECT_TRUE(std::isinf(Engine::next_work_in()));
    const auto rev = Engine::revision();
    Engine::step(kFixedStep);
    // Neither an empty frame nor three skipped seconds may move the revision, or a host drawing on
    // change would redraw for nothing.
    Engine::skip_idle(3.0);
    EXPECT_EQ(Engine::revision(), rev);
    g->transform().set_local_position({1, 0, 0});
    EXPECT_NE(Engine::revision(), rev) << "a move is a change";
}

TEST_F(EngineIdle, TweensAndTimedWaitsAreWorkAndSkippedTimeEndsAWait) {
    GameObject* g = GameObject::create("g");
    auto* w = g->add_component<Waiter>();
    Engine::step(kFixedStep);
    start_routine(*w, w->run(2.0f));
    EXPECT_NEAR(Engine::next_work_in(), 2.0, 1e-3);
    // Scaled waits run at the time scale.
    time().time_scale = 0.5f;
    // The answer is in unscaled seconds: 2 s of scaled wait at half speed is 2 / 0.5 = 4 s.
    EXPECT_NEAR(Engine::next_work_in(), 4.0, 1e-3);
    time().time_scale = 0;
    EXPECT_TRUE(std::isinf(Engine::next_work_in())) << "paused time: the wait never ends";
    time().time_scale = 1;

    // Skipping uses up waiting time without resuming the routine: 2 - 1.99 leaves 0.01 s and steps
    // is still 0. The 0.02 s step then passes the end.
    Engine::skip_idle(1.99);
    EXPECT_NEAR(Engine::next_work_in(), 0.01, 1e-3);
    EXPECT_EQ(w->steps, 0);
    Engine::step(0.02f);
    EXPECT_EQ(w->steps, 1);

    auto t = tween::move(g->transform(), {1, 0, 0}, 0.5f);
    // Unlike a wait, a running tween needs a frame at once, because it moves something each step.
    EXPECT_EQ(Engine::next_work_in(), 0);
    const auto rev = Engine::revision();
    Engine::step(kFixedStep);
    EXPECT_NE(Engine::revision(), rev);
    Engine::advance(0.6);
    EXPECT_TRUE(std::isinf(Engine::next_work_in()));
}

TEST_F(EngineIdle, AnUpdateCountsOnlyWhileItSaysItHasWork) {
    GameObject* g = GameObject::create("g");
    auto* s = g->add_component<Sometimes>();
    Engine::step(kFixedStep);
    EXPECT_TRUE(std::isinf(Engine::next_work_in()));
    const auto rev = Engine::revision();
    Engine::step(kFixedStep);
    EXPECT_EQ(Engine::revision(), rev) << "an idle update changes nothing drawn";
    EXPECT_EQ(s->updates, 2) << "stepped frames still run it";
    s->busy = true;
    EXPECT_EQ(Engine::next_work_in(), 0);
    Engine::step(kFixedStep);
    // update() only bumps a counter here, yet the revision moves: an update that reports work is
    // taken as a possible change to what is drawn.
    EXPECT_NE(Engine::revision(), rev);
    // Deactivated, it is no work at all.
    g->set_active(false);
    // busy is still set, so only the deactivation can have removed the work.
    EXPECT_TRUE(std::isinf(Engine::next_work_in()));
}
