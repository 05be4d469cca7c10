// The input router on bare engine objects: what the top modal layer lets through, for every kind
// of input, and how layers come and go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/input_router.hpp"
#include "platform/object.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"

using namespace pellavo;

namespace {

// One list shared by all the recording components, so a test sees which object answered, in what
// order, and whether anything else answered too.
struct Log {
    std::vector<std::string> events;
};

struct TapLog : Component {
    Log* log = nullptr;
    std::string name;
    void on_tap() override { log->events.push_back("tap " + name); }
};

struct KeyLog : Component, KeyHandler {
    Log* log = nullptr;
    std::string name;
    // Returning true claims the key, which last_key_outcome() then reports as taken.
    bool on_key(const KeyPress& k) override {
        log->events.push_back("key " + name + " " + k.name);
        return true;
    }
};

struct WheelLog : Component, WheelHandler {
    Log* log = nullptr;
    std::string name;
    void on_wheel(Vec2, float) override { log->events.push_back("wheel " + name); }
};

// Only the start of a drag is recorded, so a whole press, move and release leaves a single entry.
struct DragLog : Component, DragHandler {
    Log* log = nullptr;
    std::string name;
    void on_begin_drag(Vec2) override { log->events.push_back("drag " + name); }
    void on_drag(Vec2) override {}
    void on_end_drag(Vec2) override {}
};

// A full-screen canvas with one button-sized panel in the middle that answers every input.
struct Screen {
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
};

class Router : public ::testing::Test {
  protected:
    // The engine is global, so whatever an earlier test left running is shut down before a new one
    // boots. TearDown stops it again while the log, to which the components hold plain pointers,
    // still exists.
    void SetUp() override {
        Engine::shutdown();
        Engine::boot({});
    }
    void TearDown() override { Engine::shutdown(); }

    // Builds a canvas with a panel that records clicks, keys, wheel turns and drags under the
    // given name. A higher order draws the canvas in front; the backdrop adds an image across the
    // whole canvas, not just the panel.
    Screen screen(const std::string& name, int order, bool backdrop) {
        Screen s;
        s.canvas = GameObject::create(name);
        s.canvas->add_component<Canvas>()->sorting_order = order;
        s.canvas->add_component<RectTransform>()->stretch();
        if (backdrop) s.canvas->add_component<Image>();
        s.panel = GameObject::create(name + "_panel", &s.canvas->transform());
        s.panel->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300});
        s.panel->add_component<Image>();
        s.panel->add_component<Button>()->add_listener(
            [this, name] { log.events.push_back("click " + name); });
        add(s.panel->add_component<KeyLog>(), name);
        add(s.panel->add_component<WheelLog>(), name);
        add(s.panel->add_component<DragLog>(), name);
        return s;
    }
    // A world object with no canvas, reached through a collider one unit wide. It records taps and
    // keys.
    GameObject* card(const std::string& name, Vec3 at) {
        GameObject* g = GameObject::create(name);
        g->transform().set_position(at);
        g->add_component<BoxCollider2D>()->size = {1, 1};
        add(g->add_component<TapLog>(), name);
        add(g->add_component<KeyLog>(), name);
        return g;
    }
    // The components start with a null log, so this has to run before any input can reach them.
    template <typename C>
    void add(C* c, const std::string& name) {
        c->log = &log;
        c->name = name;
    }
    // Hands over the entries and empties the list, so each check sees only what came since the
    // last one.
    std::vector<std::string> take() {
        auto out = log.events;
        log.events.clear();
        return out;
    }
    // Input sent by a test is delivered during the step, so a frame comes between sending and
    // take(). route_tap() needs none: it answers directly.
    static void frame() { Engine::step(kFixedStep); }
    // The centre of a 1920 by 1080 screen, where the panel of every screen lies; panels on two
    // canvases therefore compete for the same point.
    static constexpr Vec2 kMiddle{960, 540};
    Log log;
};

}  // namespace

// Each kind of input is sent three times: with the scene alone, with the dialog's layer holding
// its canvas, and with a layer that holds no objects. The entry must come from the scene, then
// from the dialog, then from nobody.
TEST_F(Router, TheTopModalLayerTakesEveryKindOfInputAndNothingBelowGetsAny) {
    Screen under = screen("scene", 0, false);
    Screen over = screen("dialog", 10, true);
    over.canvas->set_active(false);
    struct Input {
        const char* name;
        // The lambdas capture nothing, so they fit a plain function pointer.
        void (*send)();
    };
    const Input inputs[] = {
        {"tap", [] { tap_point(kMiddle); }},
        {"key", [] { input_key({"enter"}); }},
        {"wheel", [] { input_wheel(kMiddle, 1); }},
        {"drag",
         [] {
             input_pointer_down(kMiddle);
             // The pointer moves 60 to the side and stays on the panel. The one entry expected is
             // the drag, so the release must not also count as a click.
             input_pointer_move(kMiddle + Vec2{60, 0});
             input_pointer_up(kMiddle + Vec2{60, 0});
         }},
    };
    // The two lists follow the order of the inputs above; a new input needs an entry at the same
    // place in each.
    const char* expected_under[] = {"click scene", "key scene enter", "wheel scene", "drag scene"};
    const char* expected_over[] = {"click dialog", "key dialog enter", "wheel dialog", "drag dialog"};
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        SCOPED_TRACE(inputs[i].name);
        inputs[i].send();
        frame();
        EXPECT_EQ(take(), std::vector<std::string>{expected_under[i]});

        over.canvas->set_active(true);
        const InputLayerId id = push_input_layer("dialog", LayerKind::dialog, {over.canvas});
        inputs[i].send();
        frame();
        EXPECT_EQ(take(), std::vector<std::string>{expected_over[i]});

        // The same dialog's layer without its objects in it: the input is taken by nobody.
        pop_input_layer(id);
        const InputLayerId bare = push_input_layer("advert", LayerKind::advert);
        inputs[i].send();
        frame();
        EXPECT_TRUE(take().empty());
        // Only the key round asks this, as in the others the outcome would be that of an earlier
        // key.
        EXPECT_FALSE(last_key_outcome().taken && std::string(inputs[i].name) == "key");
        pop_input_layer(bare);
        over.canvas->set_active(false);
    }
    (void)under;
}

TEST_F(Router, WorldCollidersAndKeysOfTheBoardOnlyWhileItTakesInput) {
    GameObject* c = card("card", {0, 0, 0});
    GameObject* loose = card("loose", {3, 0, 0});  // in no layer: the scene's
    bool taking = true;
    const InputLayerId board = push_input_layer("board", LayerKind::board, {c});
    // The check is asked again for later input and reads the variable by reference, so changing
    // "taking" is enough to close or open the board.
    set_input_layer_taking_check(board, [&] { return taking; });
    const Vec2 at = main_camera().world_to_screen({0, 0});
    // Three units apart, the two one-unit colliders do not overlap and each tap has one possible
    // target.
    const Vec2 loose_at = main_camera().world_to_screen({3, 0});

    tap_point(at);
    tap_point(loose_at);
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"tap card", "tap loose"}));

    taking = false;
    tap_point(at);
    tap_point(loose_at);
    frame();
    // A board layer that takes nothing shuts out its own objects only; the loose card, in no
    // layer, still answers.
    EXPECT_EQ(take(), std::vector<std::string>{"tap loose"});
    EXPECT_EQ(route_tap(*c), RouteResult::refused);
    EXPECT_EQ(refusing_layer_name(*c), "board");

    taking = true;
    // A dialog, unlike the board, stops what lies outside it as well. The board would take input
    // again by now, so the refusal carries the dialog's name.
    const InputLayerId dialog = push_input_layer("pause", LayerKind::dialog);
    EXPECT_EQ(route_tap(*c), RouteResult::refused);
    EXPECT_EQ(route_tap(*loose), RouteResult::refused);
    EXPECT_EQ(refusing_layer_name(*c), "pause");
    input_key({"d"});
    frame();
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(last_key_outcome().taken);
    EXPECT_EQ(last_key_outcome().layer, "pause");

    pop_input_layer(dialog);
    EXPECT_EQ(route_tap(*c), RouteResult::taken);
    c->set_active(false);
    // A hidden object gives an answer of its own, apart from refusal by a layer.
    EXPECT_EQ(route_tap(*c), RouteResult::not_shown);
}

TEST_F(Router, APressAndReleaseInOneFrameTapWhatWasUnderThePressNotWhatALayerPutThere) {
    Screen under = screen("scene", 0, false);
    // The click opens a dialog over the same point: the release must not click it.
    Screen over = screen("dialog", 10, true);
    over.canvas->set_active(false);
    InputLayerId id = 0;
    // This listener joins the one that records the click, so the same click is logged and opens
    // the dialog.
    under.panel->get_component<Button>()->add_listener([&] {
        over.canvas->set_active(true);
        id = push_input_layer("dialog", LayerKind::dialog, {over.canvas});
    });
    // Kept so that the checks count presses from here, whatever the serial stood at.
    const std::uint64_t before = press_serial();
    tap_point(kMiddle);
    frame();
    EXPECT_EQ(take(), std::vector<std::string>{"click scene"});
    ASSERT_TRUE(input_layer_up(id));
    // The press that opened it is not a press made on it.
    EXPECT_EQ(input_layer(id)->opened_at_press, before + 1);
    EXPECT_EQ(press_serial(), before + 1);
    tap_point(kMiddle);
    frame();
    EXPECT_EQ(take(), std::vector<std::string>{"click dialog"});
}

TEST_F(Router, LayersGoWithTheirObjectsAndCountOnlyWhileUp) {
    Screen a = screen("a", 10, true);
    Screen b = screen("b", 11, true);
    const InputLayerId la = push_input_layer("a", LayerKind::dialog, {a.canvas});
    const InputLayerId lb = push_input_layer("b", LayerKind::window, {b.canvas});
    const InputLayerId circle = push_input_layer("closing circle", LayerKind::transition);
    // The window and the transition are up too, but only the kind asked for is counted.
    EXPECT_EQ(count_input_layers(LayerKind::dialog), 1);
    EXPECT_TRUE(modal_screen_up());
    EXPECT_EQ(top_modal_layer()->name, "closing circle");
    pop_input_layer(circle);
    EXPECT_EQ(top_modal_layer()->name, "b");

    set_input_layer_closing(la, true);  // sliding out: still modal, no longer counted
    EXPECT_EQ(count_input_layers(LayerKind::dialog), 0);

    // Nobody pops this layer: it has to go because its canvas is destroyed, which the step after
    // it carries through.
    GameObject::destroy(b.canvas);
    Engine::step(kFixedStep);
    EXPECT_FALSE(input_layer_up(lb));
    EXPECT_EQ(top_modal_layer()->name, "a");
    pop_input_layer(la);
    pop_input_layer(la);  // twice is harmless
    EXPECT_EQ(top_modal_layer(), nullptr);
    EXPECT_FALSE(modal_screen_up());

    // Only a transition up: the scene is covered, yet no dialog shows.
    const InputLayerId t = push_input_layer("closing circle", LayerKind::transition);
    EXPECT_FALSE(modal_screen_up());
    pop_input_layer(t);
}

// A part of a frame counts as a whole one: at 60 frames a second 0.02 s is 1.2 frames and gives 2,
// and 1e-12 s still gives 1. Exact multiples must not gain a frame through rounding, so 1.0 s
// gives 60 and not 61. The test stands outside the fixture and so boots and shuts down the engine
// itself.
TEST(EngineAdvance, AnyPositiveTimeStepsAtLeastOneFrame) {
    Engine::boot({});
    struct Case {
        double seconds;
        int frames;
    };
    for (const Case c : {Case{0, 0}, Case{1e-12, 1}, Case{1e-9, 1}, Case{0.001, 1}, Case{1.0 / 60, 1},
                         Case{0.02, 2}, Case{1.0, 60}}) {
        SCOPED_TRACE(c.seconds);
        const auto before = time().frame_count;
        Engine::advance(c.seconds);
        EXPECT_EQ(time().frame_count - before, c.frames);
    }
    Engine::shutdown();
}
