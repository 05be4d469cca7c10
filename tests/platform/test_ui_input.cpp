/*
 * Checks how layout rectangles are worked out and how presses, drags and wheel steps find the
 * object that handles them. Layout space is 1920 by 1080 with its origin at the lower left; the
 * reference screen has the same size with y running down, and 100 units make one world unit. The
 * input cases build canvases and rectangles through the fixture, feed pointer events in screen
 * points, then call Engine::step before reading the results, while tap_object and ui_hit are read
 * back at once. TapLog components write into one list, whose order shows which handlers ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/object.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

using namespace pellavo;

namespace {

// A tap appends name to the shared list. log is not checked for null, so it must be set before the
// first tap, which logger() sees to.
struct TapLog : Component {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void on_tap() override { log->push_back(name); }
};

class Ui : public ::testing::Test {
  protected:
    void SetUp() override { Engine::shutdown(); }
    // gtest runs TearDown before it destroys the fixture's members, so taps still exists while the
    // engine lets go of the TapLogs that point to it.
    void TearDown() override { Engine::shutdown(); }

    GameObject* canvas(const char* name, int order = 0) {
        auto* g = GameObject::create(name);
        g->add_component<Canvas>()->sorting_order = order;
        return g;
    }
    // A rectangle of the given size centred at a layout point (anchors at the lower-left corner).
    RectTransform* rect(const char* name, GameObject* parent, Vec2 center, Vec2 size) {
        auto* g = GameObject::create(name, &parent->transform());
        auto* r = g->add_component<RectTransform>();
        // With both anchors on one corner, anchored_position counts from there and size_delta is
        // the full size. The pivot keeps its default, the middle: centre {960, 540} with size
        // {400, 200} gives a lower-left corner of {760, 440}.
        r->anchor_min = r->anchor_max = {0, 0};
        r->anchored_position = center;
        r->size_delta = size;
        return r;
    }
    TapLog* logger(GameObject* g, const char* name) {
        auto* t = g->add_component<TapLog>();
        t->log = &taps;
        t->name = name;
        return t;
    }
    std::vector<std::string> taps;
};

void expect_rect(Rect r, Rect e) {
    EXPECT_NEAR(r.x, e.x, 1e-3f);
    EXPECT_NEAR(r.y, e.y, 1e-3f);
    EXPECT_NEAR(r.width, e.width, 1e-3f);
    EXPECT_NEAR(r.height, e.height, 1e-3f);
}

// Reference-screen point (top-left origin) of a layout point.
Vec2 screen(Vec2 layout) { return layout_to_screen(layout); }

}  // namespace

TEST_F(Ui, RectanglesFromAnchorsPivotAndSize) {
    struct Case {
        const char* name;
        // Anchors are fractions of the parent's rectangle, the pivot is a fraction of the
        // rectangle itself, and size_delta is added to the span between the anchors.
        Vec2 amin, amax, pivot, pos, size_delta;
        Rect expected;
    };
    // Top right: the anchor {1920, 1080} moved by {-10, -20} is {1910, 1060}, and a pivot of {1,
    // 1} puts the whole size left of and below it, so {1810, 1010}. Stretched: the span of 1920
    // less 40 is 1880, centred, which leaves 20 on either side.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {860, 490, 200, 100}},
        {"top-right corner, pivot there",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {100, 50},
         {1810, 1010, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1880, 1060}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 120}, {0, 30, 1920, 120}},
    };
    auto* c = canvas("canvas");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto* g = GameObject::create(k.name, &c->transform());
        auto* r = g->add_component<RectTransform>();
        r->anchor_min = k.amin;
        r->anchor_max = k.amax;
        r->pivot = k.pivot;
        r->anchored_position = k.pos;
        r->size_delta = k.size_delta;
        expect_rect(r->rect(), k.expected);
    }

    // Nested: anchored in the parent's rectangle; the parent's scale scales the child about the
    // parent's pivot, the child's own about its own.
    auto* panel = rect("panel", c, {960, 540}, {400, 200});
    auto* child = GameObject::create("child", &panel->transform());
    auto* cr = child->add_component<RectTransform>();
    cr->anchor_min = {0, 0};
    cr->anchor_max = {0, 0};
    cr->pivot = {0, 0};
    cr->size_delta = {100, 50};
    expect_rect(cr->rect(), {760, 440, 100, 50});
    // Halving the panel about its centre keeps {960, 540} fixed, so its corner moves from {760,
    // 440} to {860, 490}. The child sits on that corner and shrinks with it from 100 by 50 to 50
    // by 25.
    panel->game_object().transform().set_local_scale({0.5f, 0.5f, 1});
    expect_rect(panel->rect(), {860, 490, 200, 100});
    expect_rect(cr->rect(), {860, 490, 50, 25});
    child->transform().set_local_scale({2, 2, 1});
    expect_rect(cr->rect(), {860, 490, 100, 50});
    EXPECT_NEAR(panel->world_center().x, 0, 1e-5f);
    EXPECT_NEAR(panel->world_center().y, 0, 1e-5f);
}

TEST_F(Ui, OffsetsSizeAndStretch) {
    auto* c = canvas("canvas");
    auto* g = GameObject::create("r", &c->transform());
    auto* r = g->add_component<RectTransform>();
    r->anchor_min = {0, 0};
    r->anchor_max = {1, 1};
    r->size_delta = {0, 0};
    r->set_offset_min({10, 20});
    r->set_offset_max({-30, -40});
    expect_rect(r->rect(), {10, 20, 1880, 1020});
    EXPECT_EQ(r->offset_min(), (Vec2{10, 20}));
    EXPECT_EQ(r->offset_max(), (Vec2{-30, -40}));

    r->anchor_min = r->anchor_max = {0.5f, 0.5f};
    r->pivot = {0, 1};
    r->anchored_position = {-100, 100};
    r->size_delta = {50, 50};
    r->set_size({300, 120});  // grows away from the pivot (top-left), which stays put
    // The pivot lies at {960 - 100, 540 + 100} = {860, 640}. It is the top-left corner, so a
    // height of 120 puts the bottom at 520.
    expect_rect(r->rect(), {860, 520, 300, 120});
    EXPECT_EQ(r->size(), (Vec2{300, 120}));

    r->stretch();
    expect_rect(r->rect(), {0, 0, 1920, 1080});

    EXPECT_EQ(world_to_layout(layout_to_world({960, 540})), (Vec2{960, 540}));
    // World x is (0 - 960) / 100 = -9.6 and y is (1080 - 540) / 100 = 5.4; the second argument
    // passes through as z.
    Vec3 w = layout_to_world({0, 1080}, 2);
    EXPECT_FLOAT_EQ(w.x, -9.6f);
    EXPECT_FLOAT_EQ(w.y, 5.4f);
    EXPECT_FLOAT_EQ(w.z, 2);
}

TEST_F(Ui, CameraMapsTheReferenceScreenOntoTheView) {
    Camera cam;
    struct Case {
        Vec2 screen, world;
    };
    // Screen y runs down and world y up, so y changes sign: {1060, 440} is 100 right of and 100
    // above the middle, hence world {1, 1}.
    const Case cases[] = {
        {{0, 0}, {-9.6f, 5.4f}}, {{1920, 1080}, {9.6f, -5.4f}}, {{960, 540}, {0, 0}}, {{1060, 440}, {1, 1}}};
    for (const auto& k : cases) {
        Vec2 w = cam.screen_to_world(k.screen);
        EXPECT_NEAR(w.x, k.world.x, 1e-4f);
        EXPECT_NEAR(w.y, k.world.y, 1e-4f);
        Vec2 s = cam.world_to_screen(k.world);
        EXPECT_NEAR(s.x, k.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, k.screen.y, 1e-3f);
    }
    cam.position = {2, -1};
    Vec2 w = cam.screen_to_world({960, 540});
    EXPECT_NEAR(w.x, 2, 1e-5f);
    EXPECT_NEAR(w.y, -1, 1e-5f);
}

TEST_F(Ui, HitFindsTheTopmostRaycastTarget) {
    auto* low = canvas("low", 0);
    auto* high = canvas("high", 5);
    auto* back = rect("back", low, {500, 500}, {400, 400});
    back->game_object().add_component<Image>();
    auto* front = rect("front", low, {500, 500}, {100, 100});  // later sibling: drawn over back
    front->game_object().add_component<Image>();
    // Centred at {460, 460}, it covers 210 to 710 on both axes, so it would win the hits on the
    // low canvas below if texts took them.
    auto* label = rect("label", &front->game_object(), {10, 10}, {500, 500});
    label->game_object().add_component<Text>();  // texts do not catch taps by default
    auto* popup = rect("popup", high, {600, 600}, {100, 100});
    popup->game_object().add_component<Image>();
    auto* hidden = rect("hidden", high, {500, 500}, {50, 50});
    hidden->game_object().add_component<Image>();
    hidden->game_object().set_active(false);
    auto* see_through = rect("see through", high, {400, 400}, {50, 50});
    see_through->game_object().add_component<Image>()->raycast_target = false;

    auto hit_name = [](Vec2 p) -> std::string {
        Graphic* g = ui_hit(p);
        return g ? g->game_object().name() : "none";
    };
    EXPECT_EQ(hit_name({500, 500}), "front");
    EXPECT_EQ(hit_name({400, 400}), "back");
    EXPECT_EQ(hit_name({580, 580}), "popup");  // the higher canvas is drawn over back
    // front ends at 550 and popup starts there, so 545 and 555 lie on either side of the border.
    EXPECT_EQ(hit_name({545, 545}), "front");
    EXPECT_EQ(hit_name({555, 555}), "popup");
    EXPECT_EQ(hit_name({1500, 900}), "none");
    high->get_component<Canvas>()->sorting_order = -1;
    EXPECT_EQ(hit_name({555, 555}), "back");  // the low canvas is on top now
    high->set_active(false);
    EXPECT_EQ(hit_name({600, 600}), "back");
    // canvas_of goes up through the parents, from label by way of front to the low canvas, and
    // gives null for an object under no canvas.
    EXPECT_EQ(canvas_of(label->game_object()), low->get_component<Canvas>());
    EXPECT_EQ(canvas_of(*GameObject::create("world")), nullptr);
}

TEST_F(Ui, TapsReachTheUiBeforeTheWorld) {
    auto* c = canvas("canvas");
    // A world collider under a button, and one in the open.
    auto* under = GameObject::create("under");
    // Two world units wide, it spans layout x 860 to 1060, while the button spans only 910 to
    // 1010. The point 80 right of the middle used below is therefore on the collider but off the
    // button.
    under->add_component<BoxCollider2D>()->size = {2, 2};
    logger(under, "world under");
    auto* open = GameObject::create("open");
    open->transform().set_position({5, 0, 0});
    open->add_component<BoxCollider2D>();
    logger(open, "world open");
    auto* disabled_logger = logger(open, "disabled");
    disabled_logger->set_enabled(false);

    auto* btn_rt = rect("button", c, {960, 540}, {100, 100});
    btn_rt->game_object().add_component<Image>();
    auto* btn = btn_rt->game_object().add_component<Button>();
    int clicks = 0;
    btn->add_listener([&] { ++clicks; });
    logger(&btn_rt->game_object(), "button");
    // Its middle is the button's lower-left corner {910, 490} plus {50, 50}, the button's centre.
    // It has an Image but no tap handler of its own.
    auto* icon = rect("icon", &btn_rt->game_object(), {50, 50}, {40, 40});
    icon->game_object().add_component<Image>();

    tap_point(screen({960, 540}));  // on the icon: the button above it takes the tap
    // Press and release both arrive in this one step, so both frame flags below are set.
    Engine::step(kFixedStep);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(taps, (std::vector<std::string>{"button"}));
    EXPECT_TRUE(input().pointer_pressed_this_frame);
    EXPECT_TRUE(input().pointer_released_this_frame);

    taps.clear();
    tap_point(main_camera().world_to_screen({5, 0}));
    Engine::step(kFixedStep);
    EXPECT_EQ(taps, (std::vector<std::string>{"world open"}));

    // A press on the button that is released elsewhere taps nothing, and never the world.
    taps.clear();
    input_pointer_down(screen({960, 540}));
    Engine::step(kFixedStep);
    EXPECT_TRUE(input().pointer_down);
    EXPECT_EQ(input().touch_count, 1);
    EXPECT_LT(btn_rt->game_object().transform().local_scale().x, 1.0f) << "pressed buttons shrink a little";
    input_pointer_move(screen({960 + 80, 540}));
    input_pointer_up(screen({960 + 80, 540}));
    Engine::step(kFixedStep);
    EXPECT_TRUE(taps.empty());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(input().pointer_down);
    EXPECT_EQ(btn_rt->game_object().transform().local_scale(), Vec3::one());

    // Released on the very edge: the press shrink must not make it miss.
    tap_point(screen({1010, 540}));
    Engine::step(kFixedStep);
    EXPECT_EQ(clicks, 2);
    taps.clear();

    // A world press taps at once, before the release.
    input_pointer_down(screen({960 + 80, 540}));
    Engine::step(kFixedStep);
    EXPECT_EQ(taps, (std::vector<std::string>{"world under"}));
    input_pointer_up(screen({960 + 80, 540}));
    Engine::step(kFixedStep);
    EXPECT_EQ(taps.size(), 1u);

    // A button that cannot be used still blocks the world.
    taps.clear();
    btn->interactable = false;
    tap_point(screen({960, 540}));
    Engine::step(kFixedStep);
    EXPECT_EQ(clicks, 2);
    // The Button ignores the tap, the TapLog on the same object still gets it, and the collider
    // beneath gets nothing.
    EXPECT_EQ(taps, (std::vector<std::string>{"button"}));

    EXPECT_TRUE(takes_taps(btn_rt->game_object()));
    EXPECT_TRUE(takes_taps(*open));
    // takes_taps asks about the object itself: the icon gives false even though its parent would
    // take the tap.
    EXPECT_FALSE(takes_taps(icon->game_object()));
}

TEST_F(Ui, TogglesSlidersAndDirectTaps) {
    auto* c = canvas("canvas");
    auto* group_obj = GameObject::create("group", &c->transform());
    auto* group = group_obj->add_component<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        std::string name = "t" + std::to_string(i);
        auto* r = rect(name.c_str(), c, {100.0f + 200 * i, 100}, {100, 100});
        r->game_object().add_component<Image>();
        auto* t = r->game_object().add_component<Toggle>();
        t->group = group;
        t->on_value_changed.push_back(
            [&changes, name](bool on) { changes.push_back(name + (on ? " on" : " off")); });
        auto* check = GameObject::create("check", &r->game_object().transform());
        t->graphic = Ref<GameObject>(check);
        toggles.push_back(t);
    }
    // The second argument keeps the listeners quiet: "t0 on" does not turn up in changes below.
    toggles[0]->set_is_on(true, false);
    Engine::step(kFixedStep);
    EXPECT_EQ(group->toggles().size(), 3u);
    EXPECT_FALSE(toggles[1]->graphic->active_self());

    tap_point(screen({300, 100}));
    Engine::step(kFixedStep);
    EXPECT_EQ(changes, (std::vector<std::string>{"t0 off", "t1 on"}));
    EXPECT_TRUE(toggles[1]->is_on());
    EXPECT_FALSE(toggles[0]->is_on());
    EXPECT_TRUE(toggles[1]->graphic->active_self());
    // The group may not be emptied by tapping its last toggle.
    EXPECT_TRUE(tap_object(toggles[1]->game_object()));
    EXPECT_TRUE(toggles[1]->is_on());
    group->allow_switch_off = true;
    tap_object(toggles[1]->game_object());
    EXPECT_FALSE(toggles[1]->is_on());

    // Spans x 900 to 1100, so 950 is 50 / 200 = 0.25 of the way, or 2.5 on a range of 0 to 10.
    auto* sr = rect("slider", c, {1000, 500}, {200, 20});
    sr->game_object().add_component<Image>();
    auto* slider = sr->game_object().add_component<Slider>();
    slider->min_value = 0;
    slider->max_value = 10;
    slider->whole_numbers = true;
    float got = -1;
    slider->on_value_changed.push_back([&](float v) { got = v; });
    tap_point(screen({950, 500}));  // a quarter of the way along
    Engine::step(kFixedStep);
    EXPECT_FLOAT_EQ(slider->value(), 3);  // 2.5 rounded to a whole number
    EXPECT_FLOAT_EQ(got, 3);
    slider->set_value(99);
    EXPECT_FLOAT_EQ(slider->value(), 10);

    // Direct taps: inactive objects refuse them.
    auto* world = GameObject::create("w");
    // No collider and no rectangle: tap_object goes straight to the handlers without looking for a
    // hit.
    logger(world, "w");
    EXPECT_TRUE(tap_object(*world));
    world->set_active(false);
    EXPECT_FALSE(tap_object(*world));
    EXPECT_EQ(taps, (std::vector<std::string>{"w"}));
}

TEST_F(Ui, AHandlerThatDestroysItsObjectStopsTheTapThere) {
    struct Destroyer : Component {
        // Destroys the object while the tap is still going through its components, so the dispatch
        // must notice before it calls the next one.
        void on_tap() override { GameObject::destroy(&game_object()); }
    };
    auto* g = GameObject::create("g");
    g->add_component<BoxCollider2D>();
    // Must be added before the logger: the test relies on handlers running in the order in which
    // they were added.
    g->add_component<Destroyer>();
    logger(g, "after");
    tap_point(main_camera().world_to_screen({0, 0}));
    Engine::step(kFixedStep);
    EXPECT_TRUE(taps.empty());
}

TEST_F(Ui, EdgeInsetsMoveEachEdgeInward) {
    auto* c = canvas("canvas");
    auto* r = rect("r", c, {0, 0}, {0, 0});
    r->stretch();
    r->pivot = {0, 1};  // insets do not depend on the pivot
    r->set_left(10);
    r->set_right(20);
    r->set_top(30);
    r->set_bottom(40);
    // Width is 1920 - 10 - 20 = 1890 and height 1080 - 30 - 40 = 1010. The right and top insets
    // come back negated in offset_max.
    expect_rect(r->rect(), {10, 40, 1890, 1010});
    EXPECT_EQ(r->offset_min(), (Vec2{10, 40}));
    EXPECT_EQ(r->offset_max(), (Vec2{-20, -30}));
    r->set_right(-5);  // a negative inset reaches past the anchor
    r->set_top(0);
    expect_rect(r->rect(), {10, 40, 1915, 1040});
}

TEST_F(Ui, GridLaysOutActiveChildrenRowByRowFromTheTop) {
    auto* c = canvas("canvas");
    auto* box = rect("grid", c, {500, 400}, {1000, 600});  // spans x 0..1000, y 100..700
    auto* grid = box->game_object().add_component<GridLayout>();
    grid->padding = {20, 20, 30, 10};
    grid->cell_size = {100, 80};
    grid->spacing = {50, 10};
    grid->child_alignment = {0.5f, 1};
    std::vector<RectTransform*> kids;
    for (int i = 0; i < 20; ++i) {
        auto* k = rect(("b" + std::to_string(i)).c_str(), &box->game_object(), {0, 0}, {1, 1});
        k->pivot = {float(i % 3) / 2, 0};  // placement must not depend on the pivot
        kids.push_back(k);
    }
    kids[3]->game_object().set_active(false);  // skipped: b4 takes its place
    grid->apply();
    // 960 wide inside: six columns of 150; the block of 850 is centred, so it starts at 75.
    EXPECT_EQ(grid->columns(), 6);
    EXPECT_EQ(grid->rows(), 4);
    expect_rect(kids[0]->rect(), {75, 700 - 30 - 80, 100, 80});
    expect_rect(kids[4]->rect(), {75 + 3 * 150, 590, 100, 80});
    expect_rect(kids[7]->rect(), {75, 590 - 90, 100, 80});  // seventh shown: the second row
    expect_rect(kids[8]->rect(), {75 + 150, 590 - 90, 100, 80});
    // The nineteenth shown is alone in the fourth row. That row is not centred by itself but
    // starts at the block's left edge.
    expect_rect(kids[19]->rect(), {75 + 150 * 0, 590 - 3 * 90, 100, 80});

    grid->constraint = GridLayout::Constraint::fixed_columns;
    grid->constraint_count = 7;
    grid->child_alignment = {0, 0};  // bottom left
    grid->spacing = {10, -8};        // rows may overlap
    Engine::step(kFixedStep);        // laid out every frame
    EXPECT_EQ(grid->columns(), 7);
    EXPECT_EQ(grid->rows(), 3);
    // Three cells of 80 less two overlaps of 8 make 224, so the top row's lower edge is at 100 +
    // 10 + 224 - 80 = 254.
    float block_h = 3 * 80 - 16;
    expect_rect(kids[0]->rect(), {20, 100 + 10 + block_h - 80, 100, 80});
    grid->constraint = GridLayout::Constraint::fixed_rows;
    grid->constraint_count = 2;
    grid->apply();
    EXPECT_EQ(grid->columns(), 10);
    EXPECT_EQ(grid->rows(), 2);
}

TEST_F(Ui, DragsAndTheWheelGoToTheNearestHandlerAbove) {
    struct Follower : Component, DragHandler, WheelHandler {
        std::vector<std::string> log;
        void on_begin_drag(Vec2 p) override { log.push_back("begin " + std::to_string(int(p.x))); }
        void on_drag(Vec2 p) override { log.push_back("drag " + std::to_string(int(p.x))); }
        void on_end_drag(Vec2 p) override { log.push_back("end " + std::to_string(int(p.x))); }
        void on_wheel(Vec2, float steps) override { log.push_back("wheel " + std::to_string(int(steps))); }
    };
    auto* c = canvas("canvas");
    auto* panel = rect("panel", c, {960, 540}, {800, 400});
    panel->game_object().add_component<Image>();
    auto* outer = panel->game_object().add_component<Follower>();
    auto* btn = rect("button", &panel->game_object(), {400, 200}, {200, 100});
    btn->game_object().add_component<Image>();
    int clicks = 0;
    btn->game_object().add_component<Button>()->add_listener([&] { ++clicks; });
    // It is nearer to the pointer than the panel's Follower: if it were not passed over, outer
    // would hear nothing.
    btn->game_object().add_component<Follower>()->set_enabled(false);  // passed over

    input_pointer_down(screen({960, 540}));
    input_pointer_move(screen({960 - kDragThreshold, 540}));  // not past it yet
    Engine::step(kFixedStep);
    EXPECT_TRUE(outer->log.empty());
    EXPECT_FALSE(input().dragging);
    input_pointer_move(screen({900, 540}));
    input_pointer_move(screen({800, 540}));
    input_pointer_up(screen({700, 540}));
    Engine::step(kFixedStep);
    // The drag begins at the press point 960, not where the threshold was crossed, and the release
    // gives one last drag call before the end call.
    EXPECT_EQ(outer->log,
              (std::vector<std::string>{"begin 960", "drag 900", "drag 800", "drag 700", "end 700"}));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(input().dragging);

    outer->log.clear();
    input_wheel(screen({960, 540}), 2);
    input_wheel(screen({100, 100}), 5);  // over nothing
    Engine::step(kFixedStep);
    EXPECT_EQ(outer->log, (std::vector<std::string>{"wheel 2"}));
    EXPECT_FLOAT_EQ(input().wheel_steps_this_frame, 7);

    // A handler whose object goes away mid-drag just stops hearing it.
    outer->log.clear();
    input_pointer_down(screen({960, 540}));
    input_pointer_move(screen({900, 540}));
    Engine::step(kFixedStep);
    // outer goes with the panel, so its log may not be read from here on; only the pointer state
    // is checked.
    GameObject::destroy(&panel->game_object());
    input_pointer_up(screen({800, 540}));
    Engine::step(kFixedStep);
    EXPECT_FALSE(input().pointer_down);

    // A slider follows a drag along it.
    auto* sr = rect("slider", c, {1000, 200}, {200, 20});
    sr->game_object().add_component<Image>();
    auto* slider = sr->game_object().add_component<Slider>();
    input_pointer_down(screen({920, 200}));
    Engine::step(kFixedStep);
    input_pointer_move(screen({1000, 200}));
    Engine::step(kFixedStep);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    // The release point counts too: there is no move to 1050 first, yet the value ends at 150 /
    // 200 = 0.75 of the track.
    input_pointer_up(screen({1050, 200}));
    Engine::step(kFixedStep);
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
}
