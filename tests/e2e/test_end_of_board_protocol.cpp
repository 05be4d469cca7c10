// A board of area 1 played to its end through the automation protocol: the result dialog says
// "YOU WIN" with the area's award, paid with the win; the counter runs up by it once slid in.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "board/play_scene.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "profile/data_manager.hpp"
#include "profile/number_format.hpp"
#include "profile/profile_state.hpp"
#include "rules/end_part.hpp"
#include "rules/score_automation.hpp"
#include "support/game_env.hpp"
#include "support/protocol_env.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using test_support::send_ok;

class EndOfBoardProtocol : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-e2e-end");
        // An error text here ends the test before its body runs, so no command is sent to a game
        // that did not start.
        ASSERT_EQ(test_support::start_fixture_game(dir), "");
        profile::register_profile_state_sections();
        register_end_commands();
        rules::register_score_automation();
    }
    void TearDown() override { test_support::end_fixture_game(dir); }
    fs::path dir;
};

// This is the balance in the profile, not the counter on screen: while the result dialog slides
// in, the two differ by the award.
int coins(const json& state) { return state["profile"]["Golds"].get<int>(); }

}  // namespace

TEST_F(EndOfBoardProtocol, AnAreaOneBoardPlayedToTheEndIsWonAndPaysItsAward) {
    send_ok({{"cmd", "boot"}, {"level", 1}, {"seed", 5}, {"data_dir", dir.string()}});
    send_ok({{"cmd", "advance"}, {"seconds", 3.5}});
    json state = send_ok({{"cmd", "state"}});
    ASSERT_TRUE(state["result"].is_null());
    json board = state["board"];
    // Takes the first open move, or turns a stock card when there is none. The cap of 2000 steps
    // keeps a board that never empties from looping forever; the check after the loop then fails.
    for (int step = 0; step < 2000 && board["current_total_card_on_board"] != 0; ++step) {
        if (!board["player_can_move"].get<bool>()) {
            send_ok({{"cmd", "advance"}, {"seconds", 0.1}});
        } else if (!board["moves"].empty()) {
            send_ok({{"cmd", "tap_card"}, {"index", board["moves"][0]}});
            send_ok({{"cmd", "advance"}, {"seconds", 0.3}});
        } else {
            // stock_left reads one higher than the cards that count as saved, so a value of 1 with
            // no move open means there is nothing left to turn.
            ASSERT_GT(board["stock_left"].get<int>(), 1) << "stuck before the end";
            send_ok({{"cmd", "tap_stock"}});
            send_ok({{"cmd", "advance"}, {"seconds", 0.3}});
        }
        board = send_ok({{"cmd", "state"}})["board"];
    }
    ASSERT_EQ(board["current_total_card_on_board"], 0);
    // With stock_left at 8, seven cards are saved and the award is 500 + 10 * 7 = 570.
    const int saved = board["stock_left"].get<int>() - 1;
    const int award = 500 + 10 * saved;

    // The dialog is sliding in: shown, and the award already paid and saved with the level.
    state = send_ok({{"cmd", "state"}});
    EXPECT_EQ(state["profile"]["MaxLevel"], 1) << "the level counts as won";
    json result = state["result"];
    ASSERT_TRUE(result.is_object()) << state.dump();
    EXPECT_EQ(result["title"], "YOU WIN");
    EXPECT_EQ(result["buttons"], json::array({"replay", "continue"}));
    // The factor is left out when nothing was saved: seven cards read "Card Saved: 7 x 10", none
    // read "Card Saved: 0".
    const std::string saved_line = "Card Saved: " + std::to_string(saved) + (saved > 0 ? " x 10" : "");
    EXPECT_EQ(result["lines"],
              json::array({saved_line, "Level Bonus: 500", "Total: " + std::to_string(award)}));
    EXPECT_EQ(result["award"], award);
    EXPECT_FALSE(result["cancellable"].get<bool>());
    EXPECT_TRUE(state["board"]["game_end"].get<bool>());

    // Balance and score are noted before time moves on, as the checks after the slide compare
    // against them.
    const int paid = coins(state);
    const int score = state["score"]["current_score"].get<int>();
    // The balance holds the award already while the text still lags behind: with 1570 paid and an
    // award of 570, the text is that of 1000.
    EXPECT_EQ(state["coins_text"], profile::format_n0(paid - award)) << "shown once slid in";
    // Across the slide (it ends one second after it began) the counter runs up by the award,
    // and the balance stays: paid once.
    send_ok({{"cmd", "advance"}, {"seconds", 3.0}});
    state = send_ok({{"cmd", "state"}});
    EXPECT_EQ(coins(state), paid);
    EXPECT_EQ(state["coins_text"], profile::format_n0(paid));
    // Unlike the balance, the score takes in the award during the slide.
    EXPECT_EQ(state["score"]["current_score"].get<int>(), score + award);
}

TEST_F(EndOfBoardProtocol, OfferPressesNeedAShownOffer) {
    send_ok({{"cmd", "boot"}, {"level", 1}, {"seed", 5}, {"data_dir", dir.string()}});
    send_ok({{"cmd", "advance"}, {"seconds", 3.5}});
    json state = send_ok({{"cmd", "state"}});
    EXPECT_EQ(state["offers"], json::parse(R"([{"id":0,"shown":false},{"id":1,"shown":false},
                                                {"id":2,"shown":false}])"));
    // Offers 0 and 2 exist but are not shown, 3 is past the end of the list, and "x" is not a
    // number.
    for (const json& id : {json(0), json(2), json(3), json("x")}) {
        const json answer =
            json::parse(pellavo::Automation::handle_line(json{{"cmd", "offer"}, {"id", id}}.dump()));
        // The default is true, so an answer without an "ok" field fails as well.
        EXPECT_FALSE(answer.value("ok", true)) << id;
        EXPECT_TRUE(answer.contains("error")) << answer.dump();
    }
}
