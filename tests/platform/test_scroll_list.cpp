#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/scroll_list.hpp"
#include "platform/ui.hpp"

using namespace pellavo;

namespace {

// What a cell knows of itself; the size message names the item the cell was last set up for.
struct CellInfo : Component, ScrollCellListener {
    int index = -1;
    std::vector<std::string>* log = nullptr;
    void scroll_cell_index(Vec2 s) override {
        log->push_back("size " + std::to_string(index) + " " + std::to_string(int(s.x)) + "x" +
                       std::to_string(int(s.y)));
    }
};

class List : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::shutdown();
        auto* c = GameObject::create("canvas");
        c->add_component<Canvas>();
        canvas = c;
        auto* g = GameObject::create("list", &c->transform());
        g->add_component<RectTransform>()->stretch();
        list = g->add_component<ScrollList>();
    }
    void TearDown() override { Engine::shutdown(); }

    RectTransform* rect(const char* name, GameObject* parent, Vec2 center, Vec2 size) {
        auto* g = GameObject::create(name, &parent->transform());
        auto* r = g->add_component<RectTransform>();
        r->anchor_min = r->anchor_max = {0, 0};
        r->anchored_position = center;
        r->size_delta = size;
        g->add_component<Image>();
        return r;
    }

    // Cells with one button in the middle; the init rebinds it to its item, as a level cell
    // does. Item `logo` is a cell of another kind.
    void fill(int count, int logo = -1) {
        last_logo = logo;
        list->set_cells(
            count,
            [this](int index) {
                auto* cell = GameObject::create(index == last_logo ? "logo" : "cell");
                cell->add_component<RectTransform>();
                cell->add_component<CellInfo>()->log = &log;
                auto* b = GameObject::create("button", &cell->transform());
                auto* r = b->add_component<RectTransform>();
                r->size_delta = {200, 200};  // centred in the cell
                b->add_component<Image>();
                b->add_component<Button>();
                return cell;
            },
            [this](int index, GameObject& cell) {
                log.push_back("init " + std::to_string(index));
                cell.get_component<CellInfo>()->index = index;
                auto* b = cell.transform().find("button")->game_object().get_component<Button>();
                b->remove_all_listeners();
                b->add_listener([this, index] { clicks.push_back(index); });
            },
            [this](int index) { return index == last_logo ? 1 : 0; });
    }
    GameObject* button_of(int item) { return &list->cell(item)->transform().find("button")->game_object(); }

    // A press at `from`, moved over `frames` frames to `to` (none: released there at once).
    void drag(Vec2 from, Vec2 to, int frames) {
        input_pointer_down(layout_to_screen(from));
        Engine::step(kFixedStep);
        for (int k = 1; k <= frames; ++k) {
            float u = float(k) / frames;
            input_pointer_move(layout_to_screen(from + (to - from) * u));
            Engine::step(kFixedStep);
        }
        input_pointer_up(layout_to_screen(to));
        Engine::step(kFixedStep);
    }
    void tap(Vec2 layout) {
        tap_point(layout_to_screen(layout));
        Engine::step(kFixedStep);
    }
    void settle() { Engine::advance(1.0); }

    GameObject* canvas = nullptr;
    ScrollList* list = nullptr;
    int last_logo = -1;
    std::vector<std::string> log;
    std::vector<int> clicks;
};

const Vec2 kMiddle{960, 540};

}  // namespace

TEST_F(List, HundredItemsKeepACellForThePageInViewAndItsNeighboursOnly) {
    fill(100, 99);
    EXPECT_EQ(list->live_items(), (std::vector<int>{0, 1}));
    EXPECT_EQ(log, (std::vector<std::string>{"init 0", "size 0 1920x1080", "init 1", "size 1 1920x1080"}));

    std::size_t most_live = 0;
    for (int p = 1; p < 100; ++p) {
        list->next_page();
        for (int f = 0; f < 24; ++f) {
            Engine::step(kFixedStep);
            most_live = std::max(most_live, list->live_items().size());
        }
        ASSERT_EQ(list->page(), p);
        ASSERT_FALSE(list->moving());
        std::vector<int> around{p - 1, p};
        if (p < 99) around.push_back(p + 1);
        ASSERT_EQ(list->live_items(), around);
        // The page in view fills the screen; its neighbours sit just off it.
        EXPECT_FLOAT_EQ(list->cell(p)->get_component<RectTransform>()->rect().x, 0);
        EXPECT_FLOAT_EQ(list->cell(p - 1)->get_component<RectTransform>()->rect().x, -1920);
    }
    EXPECT_LE(most_live, 4u);
    EXPECT_LE(list->cells_made(), 5);  // four of the item kind, one logo
    EXPECT_EQ(list->cell(99)->name(), "logo");
    EXPECT_EQ(list->cell(98)->name(), "cell");

    // Every use, fresh or recycled, is an init followed by the size message for that item.
    ASSERT_EQ(log.size() % 2, 0u);
    int inits = 0;
    for (std::size_t i = 0; i < log.size(); i += 2) {
        std::string index = log[i].substr(5);
        EXPECT_EQ(log[i], "init " + index);
        EXPECT_EQ(log[i + 1], "size " + index + " 1920x1080");
        ++inits;
    }
    EXPECT_EQ(inits, 100) << "each item was set up once on the way";

    // Pages outside the items clamp; without animation the jump is at once.
    list->go_to_page(500);
    EXPECT_EQ(list->page(), 99);
    list->go_to_page(-3, false);
    EXPECT_EQ(list->page(), 0);
    EXPECT_EQ(list->live_items(), (std::vector<int>{0, 1}));
    EXPECT_EQ(list->cell(0)->name(), "cell");

    // Fewer items drop the cells beyond; none left, no cells.
    list->set_item_count(1);
    EXPECT_EQ(list->live_items(), (std::vector<int>{0}));
    list->set_item_count(0);
    EXPECT_TRUE(list->live_items().empty());
    EXPECT_EQ(list->page(), 0);
}

TEST_F(List, ARecycledCellTapsForItsOwnItem) {
    fill(10);
    auto* buttons = GameObject::create("buttons", &canvas->transform());  // drawn over the list
    auto* prev = rect("previous", buttons, {60, 540}, {100, 100})->game_object().add_component<Button>();
    auto* next = rect("next", buttons, {1860, 540}, {100, 100})->game_object().add_component<Button>();
    list->bind_paging_buttons(prev, next);

    for (int i = 0; i < 6; ++i) {
        tap({1860, 540});
        settle();
    }
    EXPECT_EQ(list->page(), 6);
    EXPECT_LT(list->cells_made(), 6) << "the cell in view has served another item before";
    tap(kMiddle);
    tap({60, 540});
    settle();
    tap(kMiddle);
    EXPECT_EQ(clicks, (std::vector<int>{6, 5}));

    // A refresh sets up the live cells again, in item order.
    log.clear();
    list->refresh();
    EXPECT_EQ(log, (std::vector<std::string>{"init 4", "size 4 1920x1080", "init 5", "size 5 1920x1080",
                                             "init 6", "size 6 1920x1080"}));

    // The ends: the buttons do nothing more.
    list->go_to_page(9, false);
    tap({1860, 540});
    settle();
    EXPECT_EQ(list->page(), 9);
}

TEST_F(List, DragsFollowThePointerSnapToAPageAndTapNothing) {
    struct Case {
        const char* name;
        float dx;
        int frames;
        int page;
        std::vector<int> clicks;
    };
    // From page 1 of 3, pressing the cell's button.
    const Case cases[] = {
        {"a slow short drag snaps back", -300, 30, 1, {}},
        {"past a fifth of a page turns it", -500, 60, 2, {}},
        {"a quick flick turns it", -150, 3, 2, {}},
        {"a flick the other way", 150, 3, 0, {}},
        {"released far away at once", -600, 0, 2, {}},
        {"a wobble under the threshold still taps", -10, 2, 1, {1}},
    };
    fill(3);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        list->go_to_page(1, false);
        clicks.clear();
        drag(kMiddle, kMiddle + Vec2{k.dx, 0}, k.frames);
        settle();
        EXPECT_EQ(list->page(), k.page);
        EXPECT_FLOAT_EQ(list->position(), float(k.page));
        EXPECT_EQ(clicks, k.clicks);
    }

    // Mid-drag the list follows the pointer; coming back to the press point still taps nothing.
    list->go_to_page(1, false);
    clicks.clear();
    input_pointer_down(layout_to_screen(kMiddle));
    Engine::step(kFixedStep);
    input_pointer_move(layout_to_screen(kMiddle + Vec2{-480, 0}));
    Engine::step(kFixedStep);
    EXPECT_TRUE(input().dragging);
    EXPECT_FLOAT_EQ(list->position(), 1.25f);
    EXPECT_TRUE(list->moving());
    EXPECT_EQ(button_of(1)->transform().local_scale(), Vec3::one()) << "a drag lets go of the pressed look";
    input_pointer_move(layout_to_screen(kMiddle));
    Engine::step(kFixedStep);
    Engine::advance(0.5);  // held still: no flick
    input_pointer_up(layout_to_screen(kMiddle));
    Engine::step(kFixedStep);
    settle();
    EXPECT_EQ(list->page(), 1);
    EXPECT_TRUE(clicks.empty());

    // Past the ends the list stops at the last page.
    drag(kMiddle, kMiddle + Vec2{-1500, 0}, 10);
    EXPECT_LE(list->position(), 2.0f);
    settle();
    EXPECT_EQ(list->page(), 2);
}

TEST_F(List, WheelPagesAndNothingMovesUnderADialog) {
    fill(5);
    list->go_to_page(1, false);
    input_wheel(layout_to_screen(kMiddle), 1);
    settle();
    EXPECT_EQ(list->page(), 2);
    input_wheel(layout_to_screen(kMiddle), -2);
    settle();
    EXPECT_EQ(list->page(), 0);
    input_wheel(layout_to_screen(kMiddle), -1);
    input_wheel(layout_to_screen(kMiddle), 0.5f);  // half a notch waits for the other half
    settle();
    EXPECT_EQ(list->page(), 0);
    input_wheel(layout_to_screen(kMiddle), 0.5f);
    settle();
    EXPECT_EQ(list->page(), 1);
    input_wheel(layout_to_screen(kMiddle), std::nanf(""));
    settle();
    EXPECT_EQ(list->page(), 1);
    input_wheel(layout_to_screen(kMiddle), 1e9f);
    settle();
    EXPECT_EQ(list->page(), 4);
    input_wheel(layout_to_screen(kMiddle), -3);
    settle();
    EXPECT_EQ(list->page(), 1);

    // A dialog: its backdrop covers the screen on a canvas above.
    auto* top = GameObject::create("dialog canvas");
    top->add_component<Canvas>()->sorting_order = 10;
    auto* backdrop = GameObject::create("backdrop", &top->transform());
    backdrop->add_component<RectTransform>()->stretch();
    backdrop->add_component<Image>()->color = Color::clear();
    rect("dialog", backdrop, kMiddle, {600, 400});

    input_wheel(layout_to_screen(kMiddle), 1);
    Engine::step(kFixedStep);
    drag(kMiddle, kMiddle + Vec2{-800, 0}, 20);
    EXPECT_FLOAT_EQ(list->position(), 1) << "not even during the drag";
    settle();
    EXPECT_EQ(list->page(), 1);
    EXPECT_TRUE(clicks.empty());

    top->set_active(false);
    input_wheel(layout_to_screen(kMiddle), 1);
    settle();
    EXPECT_EQ(list->page(), 2);
}

TEST_F(List, ACellMadeNowhereOrDestroyedOutsideDoesNotBreakTheList) {
    start_log_capture();
    list->set_cells(4, [&](int index) { return index % 2 ? nullptr : GameObject::create("c"); });
    EXPECT_EQ(list->live_items(), (std::vector<int>{0}));
    GameObject::destroy(list->cell(0));
    Engine::step(kFixedStep);
    EXPECT_EQ(list->live_items(), (std::vector<int>{0})) << "a fresh cell takes its place";
    list->go_to_page(2, false);  // item 1 takes the pooled cell of item 0; item 3 gets none
    EXPECT_EQ(list->live_items(), (std::vector<int>{1, 2}));
    auto lines = stop_log_capture();
    ASSERT_EQ(lines.size(), 1u) << "said once, not every frame";
    EXPECT_NE(lines[0].find("canvas/list: no cell made for item 1"), std::string::npos) << lines[0];
}
