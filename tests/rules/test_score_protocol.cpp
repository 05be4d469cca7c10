// The goals window and the coin counter through the automation protocol, on the shipped level 1.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "board/play_scene.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "profile/data_manager.hpp"
#include "profile/number_format.hpp"
#include "rules/score_automation.hpp"
#include "support/game_env.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Boots a complete level and drives it with protocol commands. The scene, automation and hook
// registrations are shared by the whole process, so SetUp makes them anew for each test and
// TearDown clears the registries again.
class ScoreProtocol : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-score-proto");
        pellavo::set_assets_dir(PELLAVO_ASSETS_DIR);
        ASSERT_EQ(board::register_play_scenes(), "");
        board::register_board_automation();
        rules::register_score_automation();
        pellavo::set_boot_hook([](const json& req) { return board::boot_with_level(req); });
        pellavo::set_boot_check([](const json& req) { return board::boot_level_scene(req); });
        DataManager::set_sound_loader([] {});
    }
    // DataManager is static: its loader, directory and data are put back so that this test's
    // balance does not reach the next one. It lets go of the directory before remove_all deletes
    // it.
    void TearDown() override {
        pellavo::detail::clear_automation_registry();
        pellavo::detail::clear_scene_registry();
        pellavo::Engine::shutdown();
        DataManager::set_sound_loader({});
        DataManager::set_data_dir({});
        DataManager::reset();
        fs::remove_all(dir);
    }
    static json ask(json req) { return pellavo::Automation::handle(req); }
    fs::path dir;
};

}  // namespace

TEST_F(ScoreProtocol, LevelOneGreetsWithItsGoalsAndTheCounterFollowsTheBalance) {
    ASSERT_TRUE(ask({{"cmd", "boot"}, {"data_dir", dir.string()}, {"seed", 3}, {"level", 1}})["ok"]);
    // The early press is refused with an error and not kept for later: after the advance below the
    // window is still open.
    json err = ask({{"cmd", "goals_ok"}});
    EXPECT_FALSE(err["ok"]) << "nothing to press during the deal";
    EXPECT_EQ(err["error"], "goals_ok: the goals window is not open");

    ask({{"cmd", "advance"}, {"seconds", 3.0}});
    json s = ask({{"cmd", "state"}});
    EXPECT_EQ(s["goals"]["open"], true);
    EXPECT_EQ(s["goals"]["goals"], json::parse(R"([{"goal":"collect_all_cards","satisfied":false}])"));
    EXPECT_EQ(s["goals"]["lines"], json::parse(R"([{"text":"Collect all cards","done":false}])"));
    EXPECT_EQ(s["board"]["game_started"], false) << "the first card waits for OK";
    EXPECT_EQ(s["coins_text"], profile::format_n0(DataManager::Data.Golds));

    EXPECT_TRUE(ask({{"cmd", "goals_ok"}})["ok"]);
    ask({{"cmd", "advance"}, {"seconds", 1.0}});
    s = ask({{"cmd", "state"}});
    EXPECT_EQ(s["goals"]["open"], false);
    ASSERT_EQ(s["board"]["game_started"], true);
    ASSERT_EQ(s["board"]["player_can_move"], true);

    // Play what the board offers until one card has left, then let the counter count.
    const int before = DataManager::Data.Golds;
    // No fixed card is expected to be playable. The loop draws until the state lists a move, at
    // most 30 times, and gives each draw a second to land before asking again.
    for (int i = 0; i < 30 && s["board"]["moves"].empty(); ++i) {
        ask({{"cmd", "tap_stock"}});
        ask({{"cmd", "advance"}, {"seconds", 1.0}});
        s = ask({{"cmd", "state"}});
    }
    // Guards moves[0] below: if the draws ran out without a move, the test stops here.
    ASSERT_FALSE(s["board"]["moves"].empty());
    ask({{"cmd", "tap_card"}, {"index", s["board"]["moves"][0]}});
    // Two seconds cover both the card's way out and the counter's animation; the text would still
    // lag behind the balance if it were read at once.
    ask({{"cmd", "advance"}, {"seconds", 2.0}});
    s = ask({{"cmd", "state"}});
    EXPECT_EQ(DataManager::Data.Golds, before + 4) << "the first card after a draw pays 4";
    EXPECT_EQ(s["coins_text"], profile::format_n0(before + 4));
    EXPECT_EQ(s["score"]["current_score"], 4);
}
