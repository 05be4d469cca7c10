// A board of area 1 played to its end through the automation protocol: the result dialog says
// "YOU WIN" with the area's award, and the balance rises by exactly that award as it is paid.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "board/play_scene.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "profile/data_manager.hpp"
#include "profile/profile_state.hpp"
#include "rules/end_part.hpp"
#include "support/game_env.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json send(const json& request) {
    const std::string line = pellavo::Automation::handle_line(request.dump());
    json answer = json::parse(line);
    EXPECT_TRUE(answer.value("ok", false)) << request.dump() << " -> " << line;
    return answer;
}

class EndOfBoardProtocol : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-e2e-end");
        pellavo::detail::clear_automation_registry();
        pellavo::detail::clear_scene_registry();
        DataManager::set_data_dir(dir);
        DataManager::reset();
        ASSERT_EQ(board::register_play_scenes(fs::path(PELLAVO_FIXTURES_DIR) / "rules" / "content"), "");
        board::register_board_automation();
        profile::register_profile_state_sections();
        register_end_commands();
    }
    void TearDown() override {
        pellavo::Engine::shutdown();
        pellavo::detail::clear_automation_registry();
        pellavo::detail::clear_scene_registry();
        DataManager::reset();
        fs::remove_all(dir);
    }
    fs::path dir;
};

int coins(const json& state) { return state["profile"]["Golds"].get<int>(); }

}  // namespace

TEST_F(EndOfBoardProtocol, AnAreaOneBoardPlayedToTheEndIsWonAndPaysItsAward) {
    send({{"cmd", "boot"}, {"level", 1}, {"seed", 5}, {"data_dir", dir.string()}});
    send({{"cmd", "advance"}, {"seconds", 3.5}});
    json state = send({{"cmd", "state"}});
    ASSERT_TRUE(state["result"].is_null());
    json board = state["board"];
    for (int step = 0; step < 2000 && board["current_total_card_on_board"] != 0; ++step) {
        if (!board["player_can_move"].get<bool>()) {
            send({{"cmd", "advance"}, {"seconds", 0.1}});
        } else if (!board["moves"].empty()) {
            send({{"cmd", "tap_card"}, {"index", board["moves"][0]}});
            send({{"cmd", "advance"}, {"seconds", 0.3}});
        } else {
            ASSERT_GT(board["stock_left"].get<int>(), 1) << "stuck before the end";
            send({{"cmd", "tap_stock"}});
            send({{"cmd", "advance"}, {"seconds", 0.3}});
        }
        board = send({{"cmd", "state"}})["board"];
    }
    ASSERT_EQ(board["current_total_card_on_board"], 0);
    const int saved = board["stock_left"].get<int>() - 1;
    const int award = 500 + 10 * saved;

    // The dialog is sliding in: shown, not yet paid.
    state = send({{"cmd", "state"}});
    json result = state["result"];
    ASSERT_TRUE(result.is_object()) << state.dump();
    EXPECT_EQ(result["title"], "YOU WIN");
    EXPECT_EQ(result["buttons"], json::array({"replay", "continue"}));
    const std::string saved_line = "Card Saved: " + std::to_string(saved) + (saved > 0 ? " x 10" : "");
    EXPECT_EQ(result["lines"],
              json::array({saved_line, "Level Bonus: 500", "Total: " + std::to_string(award)}));
    EXPECT_EQ(result["award"], award);
    EXPECT_FALSE(result["cancellable"].get<bool>());
    EXPECT_TRUE(state["board"]["game_end"].get<bool>());

    // Across the pay-out (the slide ends one second after it began) the balance rises by the award.
    send({{"cmd", "advance"}, {"seconds", 0.8}});
    const int before = coins(send({{"cmd", "state"}}));
    send({{"cmd", "advance"}, {"seconds", 0.4}});
    const int after = coins(send({{"cmd", "state"}}));
    EXPECT_EQ(after - before, award);
    EXPECT_EQ(send({{"cmd", "state"}})["profile"]["MaxLevel"], 1) << "the level counts as won";
}

TEST_F(EndOfBoardProtocol, OfferPressesNeedAShownOffer) {
    send({{"cmd", "boot"}, {"level", 1}, {"seed", 5}, {"data_dir", dir.string()}});
    send({{"cmd", "advance"}, {"seconds", 3.5}});
    json state = send({{"cmd", "state"}});
    EXPECT_EQ(state["offers"], json::parse(R"([{"id":0,"shown":false},{"id":1,"shown":false},
                                                {"id":2,"shown":false}])"));
    for (const json& id : {json(0), json(2), json(3), json("x")}) {
        const json answer =
            json::parse(pellavo::Automation::handle_line(json{{"cmd", "offer"}, {"id", id}}.dump()));
        EXPECT_FALSE(answer.value("ok", true)) << id;
        EXPECT_TRUE(answer.contains("error")) << answer.dump();
    }
}
