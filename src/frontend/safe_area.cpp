/*
 * Moves the four side menus inward by the width of the screen's cut-outs, scaled to canvas units.
 * Refresh compares the screen's rectangle and width with the pair last applied, and hands a
 * changed rectangle to ApplySafeArea. update_due_in makes the same comparison, so an unchanged
 * screen asks for no updates. The automation command replaces the screen area and steps the engine
 * before it answers.
 */
#include "frontend/safe_area.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/screen.hpp"

using namespace pellavo;

namespace frontend {

namespace {

// Exact comparison suits a stored copy; a tolerance would leave small moves unapplied.
bool same(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void set_x(const Ref<RectTransform>& rt, float x) {
    if (RectTransform* r = rt.get()) r->anchored_position = {x, r->anchored_position.y};
}

}  // namespace

void SafeAreaScript::awake() {
    // Panel is only a precondition here: no layout step moves it.
    Panel = Ref<RectTransform>(game_object().get_component<RectTransform>());
    if (!Panel) {
        log_error("Cannot apply safe area - no RectTransform found on " + game_object().name());
        GameObject::destroy(&game_object());
        return;
    }
    Refresh();
}

double SafeAreaScript::update_due_in() const {
    // Must stay in step with the test in Refresh, or a change could wait unseen.
    return same(screen_safe_area(), LastSafeArea) && screen_width() == screen_width_
               ? std::numeric_limits<double>::infinity()
               : 0;
}

void SafeAreaScript::Refresh() {
    const Rect r = screen_safe_area();
    // A new screen width with the same rectangle changes the scale, so it counts as a change.
    if (same(r, LastSafeArea) && screen_width() == screen_width_) return;
    ApplySafeArea(r);
}

void SafeAreaScript::ApplySafeArea(Rect r) {
    // Recorded before the width check, so an unusable width isn't retried until the screen changes
    // again.
    LastSafeArea = r;
    screen_width_ = screen_width();
    ++applied;
    if (screen_width_ <= 0) return;
    // Screen 2400 wide, rect x 100 and width 2200: k is 0.8, so left menus go to 80 and right ones
    // to -80.
    const float k = kCanvasWidth / screen_width_;
    const float left = r.x * k;
    set_x(leftMenuTop, left);
    set_x(leftMenuBottom, left);
    const float right = k * (screen_width_ - (r.x + r.width));
    set_x(rightMenuTop, -right);
    if (reposition_wild_card) reposition_wild_card();
    set_x(rightMenuBottom, -right);
    if (reposition_wild_card) reposition_wild_card();
}

void register_safe_area_commands() {
    register_state_section("safe_area", [] {
        const Rect r = screen_safe_area();
        return Json{{"screen_width", screen_width()}, {"rect", Json::array({r.x, r.y, r.width, r.height})}};
    });
    register_command("set_safe_area", [](const Json& req) {
        const double w = json_number(req, "screen_width");
        // Negated so that NaN is refused too.
        if (!(w > 0) || w > 100000)
            throw std::invalid_argument("field 'screen_width' must be above 0 and at most 100000");
        if (!req.contains("rect") || !req["rect"].is_array() || req["rect"].size() != 4)
            throw std::invalid_argument("field 'rect' must be [x, y, width, height]");
        float v[4];
        for (int i = 0; i < 4; ++i) {
            const Json& e = req["rect"][static_cast<std::size_t>(i)];
            if (!e.is_number() || !std::isfinite(e.get<double>()))
                throw std::invalid_argument("field 'rect' must hold four numbers");
            v[i] = e.get<float>();
        }
        if (v[0] < 0 || v[2] <= 0 || v[3] <= 0 || v[0] + v[2] > w)
            throw std::invalid_argument(
                "field 'rect' must lie on the screen: x >= 0, width and height above 0, x + width <= "
                "screen_width");
        set_screen_area({static_cast<float>(w), {v[0], v[1], v[2], v[3]}});
        Engine::step(kFixedStep);
        return Json{{"ok", true}};
    });
}

}  // namespace frontend
