// The end of a board is final, the quick click opens what it opens and leaves it open, and the
// menu's gift takes the pointer: through the protocol on the real game.
#include <string>

#include "input_support.hpp"
#include "services/ads_manager.hpp"

namespace input_test {
namespace {

using EndOfBoard = GameProtocol;
using Menu = GameProtocol;

// The play events (won or lost boards) in the analytics sent since the last call.
int play_events(const json& analytics) {
    int n = 0;
    for (const auto& e : analytics["events"])
        if (e["name"] == "track_play") ++n;
    return n;
}

// Plays the first move there is, else draws, until the board ends in a result (false) or the
// out-of-moves offers show (true).
bool play_out() {
    for (int i = 0; i < 400; ++i) {
        const json s = GameProtocol::state();
        if (!s["result"].is_null()) return false;
        if (s["offers"][0]["shown"] == true) {
            GameProtocol::advance(1.0);  // slid in
            return true;
        }
        if (s["board"]["player_can_move"] != true)
            GameProtocol::advance(0.2);
        else if (!s["board"]["moves"].empty())
            GameProtocol::ok({{"cmd", "tap_card"}, {"index", s["board"]["moves"][0]}});
        else
            GameProtocol::ok({{"cmd", "tap_stock"}});
        GameProtocol::advance(0.4);
    }
    ADD_FAILURE() << "the board never ended";
    return false;
}

}  // namespace

TEST_F(EndOfBoard, AQuickClickOnEndBoardShowsTheLossAndEndsTheBoardOnce) {
    // A deal that runs out of moves.
    bool offers = false;
    for (int seed = 1; seed <= 8 && !offers; ++seed) {
        play(3, {{"seed", seed}});
        offers = play_out();
    }
    ASSERT_TRUE(offers);
    ok({{"cmd", "analytics"}});
    // Press and release in one frame, as a touchpad sends them.
    tap_point(screen_of("gameEndButton"));
    advance(1.5);
    json s = state();
    ASSERT_FALSE(s["result"].is_null()) << "the loss screen shows";
    EXPECT_EQ(s["result"]["cancellable"], true);
    EXPECT_EQ(s["board"]["game_end"], true);
    EXPECT_EQ(play_events(ok({{"cmd", "analytics"}})), 1);

    // Nothing reaches the board behind it: keys, taps and the pause.
    for (const json& cmd : {json{{"cmd", "key"}, {"key", "escape"}}, json{{"cmd", "key"}, {"key", "d"}},
                            json{{"cmd", "tap_stock"}}, json{{"cmd", "press"}, {"button", "pause"}}}) {
        SCOPED_TRACE(cmd.dump());
        json a = ask(cmd);
        // Escape answers the loss itself (it may be cancelled); everything else is refused.
        if (cmd.value("key", "") == "escape") continue;
        if (a.value("ok", false)) EXPECT_EQ(a["taken"], false) << a.dump();
    }
    advance(1.0);
    s = state();
    EXPECT_EQ(play_events(ok({{"cmd", "analytics"}})), 0);
    for (const auto& d : s["dialogs"]) EXPECT_NE(d["name"], "pause");
}

TEST_F(EndOfBoard, AWonBoardTakesNoPauseDuringTheSlideOutNorUnderTheAdvert) {
    bool won = false;
    for (int seed = 1; seed <= 8 && !won; ++seed) {
        play(3, {{"seed", seed}, {"ads", "ready"}});
        AdsManager::Instance();  // made on first use; it loads from its first frame
        won = !play_out() && state()["result"]["title"] == "YOU WIN";
    }
    ASSERT_TRUE(won);
    advance(1.5);
    EXPECT_EQ(play_events(ok({{"cmd", "analytics"}})), 1);
    const json before = state()["board"];
    // Escape on the result does nothing (a win cannot be cancelled); Continue slides it out, and
    // Escape at once, during the slide and then under the advert, opens no pause.
    ok({{"cmd", "key"}, {"key", "escape"}});
    ok({{"cmd", "press"}, {"button", "continue"}});
    bool saw_advert = false;
    for (int i = 0; i < 30; ++i) {
        const json a = ok({{"cmd", "key"}, {"key", "escape"}});
        EXPECT_EQ(a["taken"], false) << i << a.dump();
        const json s = state();
        if (s["board"].is_null() || s["board"]["game_end"] != true) break;  // the next board
        if (s["ads"]["showing"] == "interstitial") {
            saw_advert = true;
            EXPECT_EQ(ok({{"cmd", "tap_stock"}})["taken"], false);
            ok({{"cmd", "ad"}, {"action", "close"}});
        }
        for (const auto& d : s["dialogs"]) EXPECT_NE(d["name"], "pause");
        EXPECT_EQ(s["board"]["stock_left"], before["stock_left"]);
        advance(0.1);
    }
    EXPECT_TRUE(saw_advert);
    EXPECT_EQ(play_events(ok({{"cmd", "analytics"}})), 0) << "the board ended once";
}

TEST_F(Menu, TheGiftTakesThePointerAndAQuickTapOpensTheShopForGood) {
    boot({{"scene", "MainMenu"}});
    advance(1.5);
    ASSERT_TRUE(state()["dialogs"].empty());
    tap_point(screen_of("bonus"));
    advance(1.2);
    json s = state();
    ASSERT_EQ(s["dialogs"].size(), 1u) << s["dialogs"].dump();
    EXPECT_EQ(s["dialogs"][0]["name"], "bonus");
    ok({{"cmd", "key"}, {"key", "escape"}});
    advance(0.6);
    ASSERT_TRUE(state()["dialogs"].empty());

    // Press and release in the same frame over the shop button: the release that opens it is no
    // tap outside it.
    tap_point(screen_of("shopButton"));
    advance(1.2);
    s = state();
    ASSERT_EQ(s["dialogs"].size(), 1u) << s["dialogs"].dump();
    EXPECT_EQ(s["dialogs"][0]["name"], "shop");
    // A later press outside still closes it.
    ok({{"cmd", "tap_outside"}});
    advance(0.6);
    EXPECT_TRUE(state()["dialogs"].empty());
}

}  // namespace input_test
