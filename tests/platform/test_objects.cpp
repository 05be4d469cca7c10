/*
 * Drives the engine by hand, one step or a short advance at a time, and checks what objects,
 * components, routines, scenes and taps look like in between. Helper components count their hooks
 * or write a log, so a test reads order and timing from plain data after each step. Handles of
 * type Ref are taken before something is destroyed and read afterwards, because a raw pointer
 * could not tell. Engine state is global, so the fixture shuts the engine down around each test,
 * and components and scenes must be set up again inside it.
 */
#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/object.hpp"
#include "platform/routine.hpp"
#include "platform/scene.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"

using namespace pellavo;

namespace {

// Counts hook calls, so that a hook run once can be told from one run at each step.
struct Counter : Component {
    int starts = 0, updates = 0, taps = 0;
    void start() override { ++starts; }
    void update() override { ++updates; }
    void on_tap() override { ++taps; }
};

// The routines are member coroutines that write to the log through this, so the component has to
// outlive any of them still running.
struct Steps : Component {
    std::vector<std::string> log;
    // Two waits cut the body into three parts, one log line each, so the length of the log tells
    // how far the routine has come.
    Routine run() {
        log.push_back("first");
        co_await wait_seconds(0.5f);
        log.push_back("after wait");
        co_await next_frame();
        log.push_back("after frame");
    }
    Routine child() {
        log.push_back("child start");
        co_await wait_seconds(0.25f);
        log.push_back("child end");
    }
    // Awaiting the child holds this routine until the child's last line has run, so "parent end"
    // can't come before "child end".
    Routine parent() {
        log.push_back("parent start");
        co_await child();
        log.push_back("parent end");
    }
};

class Objects : public ::testing::Test {
  protected:
    // Shutting down before the test as well as after it clears whatever an earlier suite in the
    // same program left behind.
    void SetUp() override { Engine::shutdown(); }
    void TearDown() override { Engine::shutdown(); }
};

}  // namespace

TEST_F(Objects, WorldTransformsFollowTheParent) {
    auto* board = GameObject::create("Board");
    board->transform().set_position({1, 2, 0});
    board->transform().set_local_rotation(Quat::euler(0, 0, 90));
    board->transform().set_local_scale({2, 2, 1});
    auto* card = GameObject::create("card", &board->transform());
    card->transform().set_local_position({1, 0, -0.5f});
    // Scale comes first, then turn, then move: (1, 0, -0.5) scaled by (2, 2, 1) is (2, 0, -0.5),
    // turned 90 degrees about z it is (0, 2, -0.5), and adding (1, 2, 0) gives (1, 4, -0.5).
    Vec3 p = card->transform().position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 4, 1e-5);
    EXPECT_NEAR(p.z, -0.5f, 1e-5);
    // Setting a world position writes the matching local one.
    card->transform().set_position({3, 2, 0});
    // The same steps undone: (3, 2, 0) less (1, 2, 0) is (2, 0, 0), turned back it is (0, -2, 0),
    // and halved it is (0, -1, 0).
    Vec3 lp = card->transform().local_position();
    EXPECT_NEAR(lp.x, 0, 1e-5);
    EXPECT_NEAR(lp.y, -1, 1e-5);
    // Re-parenting keeps the world place.
    card->transform().set_parent(nullptr);
    EXPECT_NEAR(card->transform().position().x, 3, 1e-5);
    // A root's path is its name alone, which shows that the board is no longer above it.
    EXPECT_EQ(card->path(), "card");
}

TEST_F(Objects, TurningHalfAboutYShowsTheBack) {
    Quat up = Quat::euler(0, 0, 30);
    // The right-hand factor acts first, so the half turn is about the card's own y axis and the 30
    // degree tilt is applied on top of it.
    Quat down = up * Quat::angle_axis(180, {0, 1, 0});
    // The quad's normal (towards the viewer, -z) flips.
    Vec3 n_up = up * Vec3{0, 0, -1}, n_down = down * Vec3{0, 0, -1};
    EXPECT_LT(n_up.z, 0);
    EXPECT_GT(n_down.z, 0);
    // Angles well away from 90 degrees about x have one plain reading, so the round trip must give
    // back the same three numbers.
    Vec3 e = Quat::euler(10, 20, 30).euler_angles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
}

TEST_F(Objects, HandleReadsNullOnceDestroyedAndChildrenGoToo) {
    auto* parent = GameObject::create("p");
    auto* child = GameObject::create("c", &parent->transform());
    auto* counter = child->add_component<Counter>();
    Ref<GameObject> rp(parent), rc(child);
    Ref<Counter> rcount(counter);
    EXPECT_TRUE(rp && rc && rcount);
    // The handles must read null straight after this call, before any step has run.
    GameObject::destroy(parent);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rcount);
    // The step lets the engine free what was destroyed, so the slot can be taken again below.
    Engine::step(kFixedStep);
    // A new object in the reused slot is not the old one.
    auto* again = GameObject::create("again");
    EXPECT_FALSE(rc);
    EXPECT_TRUE(Ref<GameObject>(again));
}

TEST_F(Objects, StartOnceThenUpdateWhileActive) {
    auto* g = GameObject::create("g");
    auto* c = g->add_component<Counter>();
    Engine::step(kFixedStep);
    Engine::step(kFixedStep);
    // Both hooks ran in the first step, so two steps give one start and two updates.
    EXPECT_EQ(c->starts, 1);
    EXPECT_EQ(c->updates, 2);
    // Deactivating doesn't free the component, so its counter can still be read through the raw
    // pointer.
    g->set_active(false);
    Engine::step(kFixedStep);
    EXPECT_EQ(c->updates, 2);
    EXPECT_EQ(GameObject::find("g"), nullptr);  // find sees active objects only
}

TEST_F(Objects, RoutineRunsFirstStepAtOnceThenWaits) {
    auto* g = GameObject::create("g");
    auto* s = g->add_component<Steps>();
    start_routine(*s, s->run());
    // No step has run yet: the part before the first wait runs inside start_routine.
    ASSERT_EQ(s->log, std::vector<std::string>{"first"});
    Engine::advance(0.45);
    EXPECT_EQ(s->log.size(), 1u);
    while (s->log.size() < 2) Engine::step(kFixedStep);
    // The wait ends on a step boundary, so the clock may differ from 0.5 by up to one step.
    EXPECT_NEAR(time().time, 0.5, kFixedStep);
    ASSERT_EQ(s->log.size(), 2u);
    Engine::step(kFixedStep);
    EXPECT_EQ(s->log.back(), "after frame");
    // A routine that reached its end no longer counts as running.
    EXPECT_EQ(running_routine_count(), 0u);
}

TEST_F(Objects, RoutineStopsWhenItsObjectIsDeactivatedOrAParentDestroyed) {
    auto* parent = GameObject::create("parent");
    auto* g = GameObject::create("g", &parent->transform());
    auto* s = g->add_component<Steps>();
    auto id = start_routine(*s, s->run());
    EXPECT_TRUE(routine_running(id));
    parent->set_active(false);  // the child becomes inactive in the hierarchy
    EXPECT_FALSE(routine_running(id));
    // Activating the parent again doesn't bring the stopped routine back: a full second later the
    // log still holds only "first".
    parent->set_active(true);
    Engine::advance(1.0);
    EXPECT_EQ(s->log, std::vector<std::string>{"first"});

    // Starting on an inactive object does nothing.
    g->set_active(false);
    // The returned id tests as false when nothing was started.
    EXPECT_FALSE(start_routine(*s, s->run()));
    g->set_active(true);
    id = start_routine(*s, s->run());
    // Destroying the parent rather than g shows that the stop reaches down the tree.
    GameObject::destroy(parent);
    EXPECT_FALSE(routine_running(id));
}

TEST_F(Objects, NestedRoutineWaitsForItsChild) {
    auto* g = GameObject::create("g");
    auto* s = g->add_component<Steps>();
    start_routine(*s, s->parent());
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(s->log, (std::vector<std::string>{"parent start", "child start"}));
    // 0.3 s covers the child's wait of 0.25 s, and the parent goes on within the same span.
    Engine::advance(0.3);
    EXPECT_EQ(s->log, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
}

TEST_F(Objects, InstantiateCopiesTheTree) {
    auto* tmpl = GameObject::create("tmpl");
    auto* child = GameObject::create("face", &tmpl->transform());
    child->transform().set_local_position({0, 1, 0});
    auto* copy = GameObject::instantiate(*tmpl);
    ASSERT_EQ(copy->transform().child_count(), 1);
    EXPECT_EQ(copy->transform().child(0)->game_object().name(), "face");
    // Comparing addresses proves the child was cloned and not shared with the template.
    EXPECT_NE(&copy->transform().child(0)->game_object(), child);
    EXPECT_EQ(copy->transform().find("face")->local_position(), (Vec3{0, 1, 0}));
}

TEST_F(Objects, SceneLoadKeepsPersistentObjects) {
    int built = 0;
    register_scene("one", [&] {
        ++built;
        GameObject::create("scene_obj");
    });
    ASSERT_TRUE(load_scene("one"));
    auto* keeper = GameObject::create("keeper");
    GameObject::dont_destroy_on_load(keeper);
    // Taken before the second load, this handle follows the first scene's object, while find would
    // return its replacement of the same name.
    Ref<GameObject> scene_obj(GameObject::find("scene_obj"));
    ASSERT_TRUE(load_scene("one"));
    EXPECT_EQ(built, 2);
    EXPECT_FALSE(scene_obj);
    EXPECT_NE(GameObject::find("keeper"), nullptr);
    EXPECT_NE(GameObject::find("scene_obj"), nullptr);
    // An unknown name is refused and leaves the active scene as it was.
    EXPECT_FALSE(load_scene("nope"));
    EXPECT_EQ(active_scene_name(), "one");
}

TEST_F(Objects, TimeScaleZeroPausesScaledTime) {
    // With a scale of 0 a step adds nothing to scaled time, while unscaled time still moves on.
    time().time_scale = 0;
    Engine::step(kFixedStep);
    EXPECT_EQ(time().delta_time, 0);
    EXPECT_GT(time().unscaled_time, 0);
    time().time_scale = 1;
}

namespace {

// Starts a routine and makes a child from its teardown hooks, as careless game code might.
struct Stubborn : Component {
    std::vector<std::string>* log = nullptr;
    // The loop has no end of its own, so only the engine can stop this routine once it has
    // started.
    Routine tick() {
        while (true) {
            co_await next_frame();
            if (log) log->push_back("tick");
        }
    }
    void on_disable() override { start_routine(*this, tick()); }
    void on_destroy() override { GameObject::create("spark", &transform()); }
};

}  // namespace

TEST_F(Objects, NothingStartsOnOrAttachesToAnObjectBeingDestroyed) {
    std::vector<std::string> log;
    register_scene("a", [&] { GameObject::create("holder")->add_component<Stubborn>()->log = &log; });
    register_scene("b", [] {});
    ASSERT_TRUE(load_scene("a"));
    Engine::step(kFixedStep);
    ASSERT_TRUE(load_scene("b"));  // runs the hooks of everything in "a"
    EXPECT_EQ(running_routine_count(), 0u);
    EXPECT_EQ(GameObject::find("spark"), nullptr) << "made under a dying object, it goes with it";
    // Gives a routine that slipped through several frames in which to log a tick.
    Engine::advance(0.1);
    GameObject::destroy(GameObject::create("other"));
    Engine::step(kFixedStep);
    EXPECT_TRUE(log.empty());

    // Re-parenting onto, or of, a destroyed object changes nothing.
    auto* parent = GameObject::create("parent");
    auto* child = GameObject::create("child");
    GameObject::destroy(parent);
    child->transform().set_parent(&parent->transform());
    EXPECT_EQ(child->transform().parent(), nullptr);
    // The parent is already destroyed, so what is made under it is dead from the start and its
    // handle reads null.
    auto* late = GameObject::create("late", &parent->transform());
    EXPECT_FALSE(Ref<GameObject>(late));
    Engine::step(kFixedStep);
    EXPECT_EQ(child->path(), "child");
}

TEST_F(Objects, ASceneLoadFromATapWaitsUntilEveryListenerHasRun) {
    int second = 0;
    register_scene("next", [] {});
    auto* g = GameObject::create("button");
    auto* b = g->add_component<Button>();
    // Registered first on purpose: if the load ran at once, the second listener would read a
    // destroyed button.
    b->add_listener([] { load_scene("next"); });
    b->add_listener([&second, b] {
        ++second;
        EXPECT_TRUE(b->interactable);  // still alive to read
    });
    ASSERT_TRUE(tap_object(*g));
    EXPECT_EQ(second, 1);
    EXPECT_NE(GameObject::find("button"), nullptr);
    // The waiting load is carried out by this step, and the button goes with the old scene.
    Engine::step(kFixedStep);
    EXPECT_EQ(active_scene_name(), "next");
    EXPECT_EQ(GameObject::find("button"), nullptr);
}
