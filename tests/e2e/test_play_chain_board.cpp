// A whole chain board played through the automation protocol, as a driver would: each move is
// taken from the board's own move list, and the stock is tapped only when the list is empty.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "board/play_scene.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "profile/data_manager.hpp"
#include "support/game_env.hpp"
#include "support/protocol_env.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using test_support::send_ok;

// Clears a chain board by following the move list in the reported state, and counts plays and
// draws on the way. Those counts are then checked against the cards removed and the size of the
// pile, so a move that is listed but not played, or a card lost between stock and pile, shows up.
// The fixture gives the test a fresh data directory and ends the game afterwards.
class PlayThrough : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-e2e");
        ASSERT_EQ(test_support::start_fixture_game(dir), "");
    }
    void TearDown() override { test_support::end_fixture_game(dir); }
    fs::path dir;
};

}  // namespace

TEST_F(PlayThrough, AChainBoardIsClearedFromItsMoveList) {
    send_ok({{"cmd", "boot"}, {"scene", "area_1"}, {"seed", 5}, {"data_dir", dir.string()}});
    send_ok({{"cmd", "advance"}, {"seconds", 3.5}});

    json board = send_ok({{"cmd", "state"}})["board"];
    ASSERT_TRUE(board.is_object());
    ASSERT_EQ(board["rule"], "chain");
    ASSERT_EQ(board["current_total_card_on_board"], 21);
    ASSERT_TRUE(board["game_started"].get<bool>());

    int plays = 0, draws = 0;
    // The loop also stops after 2000 steps, so the card count is checked again after it.
    for (int step = 0; step < 2000 && board["current_total_card_on_board"] != 0; ++step) {
        if (!board["player_can_move"].get<bool>()) {
            send_ok({{"cmd", "advance"}, {"seconds", 0.1}});
        } else if (!board["moves"].empty()) {
            const int index = board["moves"][0];
            ASSERT_TRUE(board["cards"][index]["free"].get<bool>()) << "a listed move is a free card";
            send_ok({{"cmd", "tap_card"}, {"index", index}});
            json after = send_ok({{"cmd", "state"}})["board"];
            // This is read before time advances: the tapped card must turn inactive at once, not
            // when its movement ends.
            ASSERT_FALSE(after["cards"][index]["active"].get<bool>())
                << "the listed card " << index << " played";
            ++plays;
            send_ok({{"cmd", "advance"}, {"seconds", 0.3}});
        } else {
            // A draw needs more than one card in the stock. At 1 with an empty move list the board
            // is stuck, and the test stops with the number of cards left.
            ASSERT_GT(board["stock_left"].get<int>(), 1)
                << "stuck with " << board["current_total_card_on_board"] << " cards on the board";
            send_ok({{"cmd", "tap_stock"}});
            ++draws;
            send_ok({{"cmd", "advance"}, {"seconds", 0.3}});
        }
        board = send_ok({{"cmd", "state"}})["board"];
    }
    EXPECT_EQ(board["current_total_card_on_board"], 0);
    EXPECT_EQ(plays, 21);
    EXPECT_GT(draws, 0);
    // The pile starts with one card and gains one for each draw and each play. With 6 draws and 21
    // plays it holds 1 + 6 + 21 = 28.
    EXPECT_EQ(board["pile"].size(), static_cast<std::size_t>(1 + draws + plays));
    EXPECT_TRUE(board["moves"].empty());
    EXPECT_GE(board["unused_card_count"].get<int>(), 0);
}
