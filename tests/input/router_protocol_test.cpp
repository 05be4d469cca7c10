// The input router seen through the automation protocol on the real game: what a finger, a key
// or a driver's command reaches while layers are up, and what each refused one answers.
#include <iostream>
#include <string>

#include "board/deck.hpp"
#include "input_support.hpp"
#include "platform/routine.hpp"
#include "services/ads_manager.hpp"
#include "services/reward_part.hpp"

namespace input_test {
namespace {

using Input = GameProtocol;

// Every game command a driver can send at a board, with a first free card's index filled in.
json board_commands(const json& s) {
    const int card = s["board"]["moves"].empty() ? 0 : s["board"]["moves"][0].get<int>();
    return json::array({{{"cmd", "tap_card"}, {"index", card}},
                        {{"cmd", "tap_stock"}},
                        {{"cmd", "tap_pile"}},
                        {{"cmd", "tap_undo"}},
                        {{"cmd", "key"}, {"key", "d"}},
                        {{"cmd", "key"}, {"key", "p"}},
                        {{"cmd", "key"}, {"key", "u"}},
                        {{"cmd", "key"}, {"key", "z"}, {"ctrl", true}},
                        {{"cmd", "key"}, {"key", "h"}}});
}

}  // namespace

TEST_F(Input, UnderThePauseDialogEveryBoardCommandIsRefusedNamingIt) {
    json s = play(3);
    EXPECT_EQ(layer_names(), json::array({"board"}));
    ok({{"cmd", "key"}, {"key", "escape"}});
    advance(1.1);
    s = state();
    ASSERT_EQ(s["dialogs"][0]["name"], "pause");
    EXPECT_EQ(layer_names(), json::array({"board", "pause"}));
    const json before = board_digest(s);
    for (const json& cmd : board_commands(s)) {
        SCOPED_TRACE(cmd.dump());
        const json a = ok(cmd);
        EXPECT_EQ(a["taken"], false) << a.dump() << layer_names();
        EXPECT_EQ(a["layer"], "pause");
    }
    advance(1.0);
    EXPECT_EQ(board_digest(state()), before);
    EXPECT_EQ(state()["dialogs"][0]["name"], "pause");
    // The pause's own buttons still answer, by press and by key.
    EXPECT_EQ(ok({{"cmd", "press"}, {"button", "continue"}})["taken"], true);
    advance(0.5);
    EXPECT_EQ(layer_names(), json::array({"board"}));
    const json drawn = ok({{"cmd", "key"}, {"key", "d"}});
    EXPECT_EQ(drawn["taken"], true);
    advance(1.0);
    EXPECT_EQ(state()["board"]["stock_left"], before["stock"].get<int>() - 1);
}

TEST_F(Input, AFingerOnACardUnderAWindowTakesNothing) {
    json s = play(3);
    const int index = s["board"]["moves"][0];
    const json at = screen_of(s["board"]["cards"][index]["name"].get<std::string>());
    // The goals window shown in mid-game, as when a goal is met.
    deck* d = deck::this_deck;
    ASSERT_NE(d, nullptr);
    pellavo::start_routine(*d, d->Update_goals_window(0));
    ok({{"cmd", "advance"}, {"seconds", 0.1}});
    EXPECT_EQ(layer_names().back(), "goals");
    const json before = board_digest(state());
    const json refused = ok({{"cmd", "tap_card"}, {"index", index}});
    EXPECT_EQ(refused["taken"], false);
    EXPECT_EQ(refused["layer"], "goals");
    advance(0.5);
    EXPECT_EQ(board_digest(state()), before);
    // A finger on the card lands on the window (which a tap closes), not on the card.
    tap_point(at);
    advance(0.5);
    EXPECT_EQ(board_digest(state()), before);
    // Space answers the window, as Enter does.
    if (state()["goals"]["open"] != true) pellavo::start_routine(*d, d->Update_goals_window(0));
    advance(0.1);
    ASSERT_EQ(state()["goals"]["open"], true);
    EXPECT_EQ(ok({{"cmd", "key"}, {"key", "space"}})["taken"], true);
    advance(0.2);
    EXPECT_EQ(state()["goals"]["open"], false);
    EXPECT_EQ(ok({{"cmd", "tap_card"}, {"index", index}})["taken"], true);
    advance(1.0);
    EXPECT_EQ(state()["board"]["current_total_card_on_board"],
              s["board"]["current_total_card_on_board"].get<int>() - 1);
}

TEST_F(Input, TheHeadlessAdvertIsModalAndLeavesNothingBehind) {
    play(3, {{"ads", "ready"}});
    AdsManager::Instance();  // made on first use; it loads from its first frame
    advance(0.5);
    ASSERT_TRUE(state()["ads"]["rewarded_loaded"].get<bool>());
    bool rewarded = false;
    AdsManager::Instance().ShowRewardedAd(
        "", [&] { rewarded = true; }, nullptr);
    ok({{"cmd", "advance"}, {"seconds", 0.05}});
    EXPECT_EQ(state()["ads"]["showing"], "rewarded");
    EXPECT_EQ(layer_names().back(), "rewarded video");
    json s = state();
    const json before = board_digest(s);
    for (const json& cmd : board_commands(s)) {
        SCOPED_TRACE(cmd.dump());
        const json a = ok(cmd);
        EXPECT_EQ(a["taken"], false);
        EXPECT_EQ(a["layer"], "rewarded video");
    }
    // A finger anywhere, Escape and the pause button: none reaches the scene under it.
    tap_point(json::array({960, 540}));
    ok({{"cmd", "key"}, {"key", "escape"}});
    EXPECT_EQ(ok({{"cmd", "press"}, {"button", "pause"}})["taken"], false);
    advance(1.0);
    s = state();
    EXPECT_EQ(board_digest(s), before);
    EXPECT_TRUE(s["dialogs"].empty());

    ok({{"cmd", "ad"}, {"action", "watch"}});
    advance(0.2);
    EXPECT_TRUE(rewarded);
    s = state();
    EXPECT_EQ(layer_names(), json::array({"board"}));
    EXPECT_EQ(s["economy"]["IsShowDialog"], false);
    EXPECT_EQ(ok({{"cmd", "key"}, {"key", "d"}})["taken"], true);
}

TEST_F(Input, TheGiftWindowHoldsTheBoardUntilItCloses) {
    json s = play(3);
    VantisAds* offer = VantisAds::my_vantis_ads.get();
    ASSERT_NE(offer, nullptr);
    offer->time_of_latest_ad_showed = -1e6;
    offer->chance_to_show_me = 100;
    offer->Check_if_show_vantisADS();
    advance(0.1);
    ASSERT_FALSE(state()["reward"].is_null());
    EXPECT_EQ(layer_names().back(), "gift window");
    // Pause over it and back: the window still holds the board.
    ok({{"cmd", "key"}, {"key", "escape"}});
    advance(1.1);
    const json a = ok({{"cmd", "tap_stock"}});
    EXPECT_EQ(a["taken"], false);
    EXPECT_EQ(a["layer"], "gift window");
    ok({{"cmd", "reward"}, {"button", "no"}});
    advance(0.3);
    EXPECT_EQ(ok({{"cmd", "tap_stock"}})["taken"], true);
}

TEST_F(Input, AdvanceByAnyPositiveTimeStepsOneFrame) {
    boot({{"level", 1}});
    for (const double seconds : {1e-12, 1e-7, 0.001}) {
        SCOPED_TRACE(seconds);
        const int before = state()["frame"];
        const json a = ok({{"cmd", "advance"}, {"seconds", seconds}});
        EXPECT_EQ(a["frame"].get<int>(), before + 1);
    }
    const int before = state()["frame"];
    EXPECT_EQ(ok({{"cmd", "advance"}, {"seconds", 0}})["frame"], before);
}

}  // namespace input_test

namespace input_test {

TEST_F(Input, KeysArriveInOrderAndNoneIsDropped) {
    // 36 presses of D, 0.45 s apart: 36 draws, each landing before the next key.
    json s = play(3);
    const int stock = s["board"]["stock_left"];
    ASSERT_GT(stock, 36);
    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(ok({{"cmd", "key"}, {"key", "d"}})["taken"], true) << i;
        advance(0.45);
    }
    advance(1.0);
    EXPECT_EQ(state()["board"]["stock_left"], stock - 36);

    // Faster than a draw lands: each waits its turn. Escape lets the waiting ones go.
    s = play(3, {{"seed", 5}});
    const int full = s["board"]["stock_left"];
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ok({{"cmd", "key"}, {"key", "d"}})["taken"], true) << i;
    advance(3.0);
    EXPECT_EQ(state()["board"]["stock_left"], full - 3);
    for (int i = 0; i < 3; ++i) ok({{"cmd", "key"}, {"key", "d"}});
    ok({{"cmd", "key"}, {"key", "escape"}});
    advance(3.0);
    EXPECT_EQ(state()["board"]["stock_left"], full - 4) << "one drawn, the others let go under the pause";
}

}  // namespace input_test
