// Statistics through the automation protocol: a won, a lost and an abandoned board, then a
// restart of the game on the same data directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "board/play_scene.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/kv_store.hpp"
#include "platform/scene.hpp"
#include "profile/data_manager.hpp"
#include "profile/profile_state.hpp"
#include "profile/statistics.hpp"
#include "rules/end_part.hpp"
#include "support/game_env.hpp"
#include "support/protocol_env.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using test_support::send_ok;

// Checks how boards are counted as won, lost or abandoned, first through whole games driven by
// protocol commands and then by calling Statistics directly. A board becomes open with its first
// move, carries a provisional result while its scene lives, and is settled when the scene goes or
// the next run starts. The protocol test boots several times on one data directory, so its totals
// build up from board to board and the order of its steps matters. The fixture registers the
// statistics commands before the first boot.
class StatisticsProtocol : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-e2e-stats");
        ASSERT_EQ(test_support::start_fixture_game(dir), "");
        profile::register_profile_state_sections();
        register_end_commands();
        profile::register_statistics_automation();
    }
    void TearDown() override { test_support::end_fixture_game(dir); }
    void boot_level(int level) {
        send_ok({{"cmd", "boot"}, {"level", level}, {"seed", 5}, {"data_dir", dir.string()}});
        send_ok({{"cmd", "advance"}, {"seconds", 3.5}});
    }
    // Plays the first move offered, else draws, until the board ends (without `take_moves`: draws
    // the whole stock first, which loses). Returns the draws made.
    int play_to_end(bool take_moves) {
        json board = send_ok({{"cmd", "state"}})["board"];
        int draws = 0;
        for (int step = 0; step < 3000 && !board["game_end"].get<bool>(); ++step) {
            json offers = send_ok({{"cmd", "state"}})["offers"];
            // The offer is looked at before the moves. Once it is shown, it has to be answered for
            // the board to end, and this loop answers with id 0.
            if (!offers.empty() && offers[0]["shown"].get<bool>()) {
                send_ok({{"cmd", "offer"}, {"id", 0}});  // "End board"
                send_ok({{"cmd", "advance"}, {"seconds", 0.5}});
            } else if (!board["player_can_move"].get<bool>()) {
                // With take_moves false, moves are played only once the stock is down to 1. By
                // then no draws are left to rescue the board.
                send_ok({{"cmd", "advance"}, {"seconds", 0.1}});
            } else if ((take_moves || board["stock_left"].get<int>() <= 1) && !board["moves"].empty()) {
                send_ok({{"cmd", "tap_card"}, {"index", board["moves"][0]}});
                send_ok({{"cmd", "advance"}, {"seconds", 0.3}});
            } else {
                send_ok({{"cmd", "tap_stock"}});
                send_ok({{"cmd", "advance"}, {"seconds", 0.3}});
                ++draws;
            }
            board = send_ok({{"cmd", "state"}})["board"];
        }
        // The step limit can end the loop too, so the end of the board is confirmed before the
        // draw count is used.
        EXPECT_TRUE(board["game_end"].get<bool>()) << "the board never ended";
        return draws;
    }
    json stats() { return send_ok({{"cmd", "state"}})["statistics"]; }
    fs::path dir;
};

}  // namespace

TEST_F(StatisticsProtocol, WonLostAndAbandonedBoardsAreCountedAndKeptAcrossARestart) {
    boot_level(1);
    EXPECT_EQ(stats()["overall"]["played"], 0);
    EXPECT_TRUE(stats()["open"].is_null()) << "a dealt board counts from the first move";
    // The draw count is kept because it must come back as best_draws, here and after the restart.
    const int draws = play_to_end(true);
    json s = stats();
    ASSERT_TRUE(send_ok({{"cmd", "state"}})["board"]["player_win"].get<bool>());
    EXPECT_EQ(s["overall"]["won"], 1);
    EXPECT_EQ(s["chain"]["won"], 1);
    EXPECT_EQ(s["chain"]["best_draws"], draws);
    EXPECT_EQ(s["overall"]["current_streak"], 1);
    EXPECT_GT(s["overall"]["coins"].get<int>(), 500) << "play coins and the win's award";

    // Drawing only runs out of moves; "End board" loses it, and the loss is final once the
    // scene goes (here: the next boot).
    boot_level(1);
    play_to_end(false);
    ASSERT_FALSE(send_ok({{"cmd", "state"}})["board"]["player_win"].get<bool>());
    // The loss is still held in the open entry at this point and can be taken back. The next boot
    // moves it into the totals.
    EXPECT_EQ(stats()["open"]["result"], "lost");
    boot_level(1);
    s = stats();
    EXPECT_EQ(s["overall"]["lost"], 1);
    EXPECT_EQ(s["overall"]["current_streak"], 0);
    EXPECT_EQ(s["overall"]["best_streak"], 1);

    // One draw, then the game goes away mid-board: abandoned.
    send_ok({{"cmd", "tap_stock"}});
    // The draw above is the first move on this board, which is what opens its entry. Without it
    // the shutdown would leave nothing to count as abandoned.
    send_ok({{"cmd", "advance"}, {"seconds", 0.5}});
    EXPECT_EQ(stats()["open"]["result"], "playing");
    pellavo::Engine::shutdown();

    boot_level(21);  // the restart, into a board of another rule
    s = stats();
    const json overall = s["overall"];
    EXPECT_EQ(overall["played"], 3);
    EXPECT_EQ(overall["won"], 1);
    // An abandoned board is also a loss: one lost and one abandoned give lost 2, and 1 won + 2
    // lost = 3 played. The win rate is therefore 1/3.
    EXPECT_EQ(overall["lost"], 2);
    EXPECT_EQ(overall["abandoned"], 1);
    EXPECT_NEAR(overall["win_rate"].get<double>(), 1.0 / 3, 1e-9);
    // Draws count towards the best only on a won board, so the single draw of the abandoned one
    // does not replace it.
    EXPECT_EQ(overall["best_draws"], draws);
    EXPECT_EQ(s["chain"]["played"], 3);
    EXPECT_EQ(s["sum13"]["played"], 0);
    // The sum13 board has been dealt but not moved on, so it adds nothing, and a rule without a
    // win reports null instead of 0.
    EXPECT_TRUE(s["sum13"]["best_draws"].is_null());
    // The recent list runs from oldest to newest.
    EXPECT_EQ(s["recent"], json::parse(R"([{"result":"won","rule":"chain"},{"result":"lost","rule":"chain"},
                                           {"result":"abandoned","rule":"chain"}])"));
}

TEST(Statistics, AnOpenBoardFoundAtStartIsAbandonedAndResetClearsEverything) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-stats");
    pellavo::open_prefs(dir);
    // The calls up to the second open_prefs concern one board: moved, lost, resumed and moved
    // again. That is why played is 1 and not 2 after settling.
    profile::Statistics::board_moved(1);
    profile::Statistics::board_lost();
    profile::Statistics::board_resumed();  // the loss was taken back: in play again
    profile::Statistics::board_moved(1);
    EXPECT_TRUE(profile::Statistics::board_open());
    pellavo::open_prefs(dir);  // the next run
    // Opening the preferences again loads the entry still marked open, and settle() closes it as
    // abandoned.
    profile::Statistics::settle();
    EXPECT_EQ(profile::Statistics::for_rule(1).abandoned, 1);
    EXPECT_EQ(profile::Statistics::overall().played, 1);

    // The ring keeps the newest 30.
    for (int i = 0; i < 31; ++i) {
        // The rules cycle through 0, 1 and 2, and i serves as the draw count. With the abandoned
        // board, 32 boards have ended, so the ring drops that one and the win with i = 0. The
        // newest entry has i = 30, hence rule 0.
        profile::Statistics::board_moved(i % 3);
        profile::Statistics::board_won(i, 0);
    }
    const auto recent = profile::Statistics::recent();
    ASSERT_EQ(recent.size(), profile::kRecentBoards);
    EXPECT_EQ(recent.back().rule, 30 % 3);
    EXPECT_EQ(profile::Statistics::overall().best_streak, 31);
    // The win with i = 0 has left the ring, yet its 0 draws remain the best, so the totals do not
    // depend on the ring. Zero is a real value here, while after the reset best_draws is empty.
    EXPECT_EQ(*profile::Statistics::overall().best_draws, 0);

    profile::Statistics::reset();
    EXPECT_EQ(profile::Statistics::overall().played, 0);
    EXPECT_TRUE(profile::Statistics::recent().empty());
    EXPECT_FALSE(profile::Statistics::overall().best_draws);
    fs::remove_all(dir);
}
