// Automation of the menu: state["menu"], state["transition"], and the pointer commands tap_level
// and wheel, which go through the same input a mouse makes (drag: board/drag_automation.cpp).
#include <cmath>
#include <stdexcept>

#include "frontend/circle_transition.hpp"
#include "frontend/dialog_registry.hpp"
#include "frontend/main_menu.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "profile/data_manager.hpp"

using namespace pellavo;

namespace frontend {

namespace {

// Builds the "menu" state section afresh on each call by reading MainMenuScript::this_main and the
// scene objects it refers to. The result is null when there is no menu, and a missing list gives a
// null page and an empty cells array.
Json menu_state() {
    MainMenuScript* m = MainMenuScript::this_main;
    if (!m) return nullptr;
    Json out;
    out["coins_text"] = m->coinText ? Json(m->coinText->text) : Json(nullptr);
    ScrollList* list = m->list.get();
    out["page"] = list ? Json(list->page()) : Json(nullptr);
    Json cells = Json::array();
    if (list)
        for (int item : list->live_items()) {
            GameObject* cell = list->cell(item);
            // Live items whose cell is missing or inactive are left out, so the cells array can be
            // shorter than live_items(); use "item" to identify a cell, not its position in the
            // array.
            if (!cell || !cell->active_in_hierarchy()) continue;
            Json c{{"item", item}};
            if (auto* area = cell->get_component<AreaCellScript>()) {
                // MyIndex counts from 0 and the report from 1: MyIndex 2 is reported as area 3.
                c["area"] = area->MyIndex + 1;
                Json levels = Json::array(), locks = Json::array(), won = Json::array();
                Json current = nullptr;
                if (RectTransform* box = area->container.get())
                    for (int i = 0; i < box->transform().child_count(); ++i)
                        if (auto* b =
                                box->transform().child(i)->game_object().get_component<LevelButtonScript>()) {
                            // levels, locks and won grow together, so entry i of each describes
                            // the same button. Keep the three pushes in step.
                            levels.push_back(b->level);
                            locks.push_back(b->IsLock);
                            // A win counts only when the flag is set and the star object is
                            // switched on, so the report follows what the button displays as well
                            // as its data.
                            won.push_back(b->won && b->imgWon && b->imgWon->active_self());
                            if (b->current && b->imgCurrent && b->imgCurrent->active_self())
                                current = b->level;
                        }
                c["levels"] = levels;
                c["locks"] = locks;
                c["won"] = won;
                c["current"] = current;
            } else {
                c["logo"] = true;
            }
            cells.push_back(c);
        }
    out["cells"] = cells;
    out["badge"] = m->badge_count();
    // A null reference reads as not shown, and so does an arrow whose parent is inactive.
    auto shown = [](const Ref<RectTransform>& r) { return r && r->game_object().active_in_hierarchy(); };
    out["focus"] = m->focused_level() > 0 ? Json(m->focused_level()) : Json(nullptr);
    out["arrows"] = {{"left", shown(m->buttonLeft)}, {"right", shown(m->buttonRigh)}};
    if (dialog_is_up(m->dialogConfirm.get())) {
        // The cost has a single key, either {"tickets": 1} or {"coins": n}, so a reader must check
        // which one is present.
        Json cost = m->confirm_uses_ticket() ? Json{{"tickets", 1}} : Json{{"coins", m->confirm_cost()}};
        out["confirm"] = {{"area", m->confirm_area()},
                          {"level", m->confirm_level()},
                          {"cost", cost},
                          {"tickets_left", DataManager::Data.freeTick},
                          {"can_play", m->confirm_can_play()}};
    } else {
        out["confirm"] = nullptr;
    }
    out["shop_requests"] = shop_requests();
    return out;
}

// Searches the live cells in list order and returns the first active button showing this level, or
// null. Cells without an AreaCellScript, such as the logo, are passed over.
LevelButtonScript* level_button(int level) {
    MainMenuScript* m = MainMenuScript::this_main;
    ScrollList* list = m ? m->list.get() : nullptr;
    if (!list) return nullptr;
    for (int item : list->live_items()) {
        GameObject* cell = list->cell(item);
        auto* area = cell ? cell->get_component<AreaCellScript>() : nullptr;
        if (!area || !area->container) continue;
        RectTransform* box = area->container.get();
        for (int i = 0; i < box->transform().child_count(); ++i)
            if (auto* b = box->transform().child(i)->game_object().get_component<LevelButtonScript>();
                b && b->level == level && b->game_object().active_in_hierarchy())
                return b;
    }
    return nullptr;
}

}  // namespace

void register_menu_commands() {
    register_state_section("menu", menu_state);
    register_state_section("transition", transition_state);

    // Fails with invalid_argument in three separate cases: no menu, no active button for the level
    // in the live cells, or a button that lies off screen.
    register_command("tap_level", [](const Json& req) {
        const int level = json_int(req, "level");
        if (!MainMenuScript::this_main) throw std::invalid_argument("tap_level: the menu is not open");
        LevelButtonScript* b = level_button(level);
        if (!b)
            throw std::invalid_argument("tap_level: level " + std::to_string(level) +
                                        " is not in the list's cells");
        const Rect r = b->game_object().get_component<RectTransform>()->rect();
        const Vec2 c = r.center();
        // Only the centre is tested, edges included, because that is the point tapped; a button
        // partly off screen can still be tapped.
        if (c.x < 0 || c.x > Camera::kReferenceWidth || c.y < 0 || c.y > Camera::kReferenceHeight)
            throw std::invalid_argument("tap_level: level " + std::to_string(level) + " is off screen");
        const Vec2 s = layout_to_screen(c);
        tap_point(s);
        // One fixed step runs before the reply, so a state read after this command comes after
        // that step.
        Engine::step(kFixedStep);
        return Json{
            {"ok", true}, {"level", level}, {"point", Json::array({json_float(s.x), json_float(s.y)})}};
    });

    register_command("wheel", [](const Json& req) {
        const float x = static_cast<float>(json_number(req, "x"));
        const float y = static_cast<float>(json_number(req, "y"));
        const float steps = static_cast<float>(json_number(req, "steps"));
        // Written as a negated range so that NaN, which fails every comparison, is rejected too.
        if (!(x >= 0 && x <= Camera::kReferenceWidth && y >= 0 && y <= Camera::kReferenceHeight))
            throw std::invalid_argument("wheel: the point is off the 1920 x 1080 screen");
        // Fractions and both signs pass: -2.5 is accepted, while 1001, infinity and NaN throw.
        if (!(std::fabs(steps) <= 1000))
            throw std::invalid_argument("wheel: field 'steps' must be within -1000..1000");
        input_wheel({x, y}, steps);
        Engine::step(kFixedStep);
        return Json{{"ok", true}};
    });
}

}  // namespace frontend
