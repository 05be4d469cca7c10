#pragma once
// The whole game as the headless host runs it, driven through the automation protocol in
// process: the same registrations, boot hook and boot check as `pellavo --automation`.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_setup.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/screen.hpp"
#include "profile/data_manager.hpp"
#include "support/game_env.hpp"

namespace input_test {

using nlohmann::json;

class GameProtocol : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-input");
        pellavo::detail::clear_automation_registry();
        pellavo::detail::clear_scene_registry();
        pellavo::set_assets_dir(PELLAVO_ASSETS_DIR);
        pellavo::app::register_game();
        pellavo::set_boot_hook([](const json& req) { return pellavo::app::game_boot(req); });
        pellavo::set_boot_check([](const json& req) { return pellavo::app::check_boot(req); });
    }
    void TearDown() override {
        pellavo::Engine::shutdown();
        pellavo::detail::clear_automation_registry();
        pellavo::detail::clear_scene_registry();
        pellavo::reset_screen_area();
        DataManager::set_sound_loader({});
        DataManager::set_load_listener({});
        DataManager::set_data_dir({});
        DataManager::reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

  public:
    static json ask(const json& req) { return pellavo::Automation::handle(req); }
    static json ok(const json& req) {
        json a = ask(req);
        EXPECT_TRUE(a.value("ok", false)) << req.dump() << " -> " << a.dump();
        return a;
    }
    static json state() { return ask({{"cmd", "state"}}); }
    static void advance(double s) { ok({{"cmd", "advance"}, {"seconds", s}}); }

    json boot(json fields) {
        fields["cmd"] = "boot";
        fields["data_dir"] = dir.string();
        if (!fields.contains("seed")) fields["seed"] = 3;
        if (!fields.contains("now")) fields["now"] = 1700000000;
        return ok(fields);
    }

    // A level booted and played up to where the board takes moves: the rule's how-to-play
    // and the goals window answered as a player would.
    json play(int level, json extra = json::object()) {
        extra["level"] = level;
        // Every lesson done: no hint holds the stock or marks a card.
        if (!extra.contains("tutorials")) extra["tutorials"] = json(std::vector<bool>(12, true));
        boot(extra);
        for (int i = 0; i < 40; ++i) {
            advance(0.5);
            const json s = state();
            if (s["board"]["player_can_move"] == true && s["dialogs"].empty()) return s;
            if (!s["dialogs"].empty()) ok({{"cmd", "key"}, {"key", "enter"}});
        }
        ADD_FAILURE() << "the board never took moves: " << state().dump();
        return state();
    }

    // The reference-screen centre of an active object, by path.
    static json screen_of(const std::string& path) {
        const json objs = ask({{"cmd", "objects"}, {"under", path}});
        EXPECT_TRUE(objs.value("ok", false)) << path << " -> " << objs.dump();
        if (!objs.value("ok", false) || objs["objects"].empty()) return json::array({-1, -1});
        return objs["objects"][0]["screen"];
    }
    static json tap_point(const json& p) { return ok({{"cmd", "tap_point"}, {"x", p[0]}, {"y", p[1]}}); }

    // The names of the input layers up, bottom first.
    static json layer_names() {
        json out = json::array();
        const json s = state();
        for (const auto& l : s["input_layers"]) out.push_back(l["name"]);
        return out;
    }

  protected:
    std::filesystem::path dir;
};

// What an input that is refused, put back or held under a dialog must leave alone: each card's
// presence, face-up side and hit points (and its place, with `places`), the stock, the pile, the
// pick, the undo history and the coins; null when no board is up.
inline json board_digest(const json& s, bool places = false) {
    const json& b = s["board"];
    if (b.is_null()) return nullptr;
    json cards = json::array();
    for (const auto& c : b["cards"]) {
        json card{c["active"], c["face_up"], c["hp"]};
        if (places) {
            card.push_back(c["x"]);
            card.push_back(c["y"]);
        }
        cards.push_back(card);
    }
    return json{{"cards", cards},
                {"stock", b["stock_left"]},
                {"pile", b["current"]},
                {"selected", b["selected"]},
                {"undo", b["undo"]["records"]},
                {"golds", s["profile"]["Golds"]}};
}

}  // namespace input_test
