// Boosters, wild cards, the store and the reward window through the automation protocol, on a
// shipped play scene.
#include "frontend/test_store.hpp"
#include "platform/purchase.hpp"
#include "services/reward_part.hpp"
#include "wild_support.hpp"

using nlohmann::json;

namespace {

// Sends JSON commands to a running play scene and checks the JSON state that comes back, reaching
// into the game's own objects where a test needs a particular set-up. Each test boots level 3,
// moves the game clock on, acts, and where a move takes time moves the clock again before it
// looks. Commands that must succeed go through ok(), expected refusals through ask(). snapshot()
// gathers the parts of the board that a full undo has to restore.
class WildProtocol : public board_test::ProtocolTest {
  protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        // A player past the wild card's lesson: the board wild card is out from the start.
        pellavo::set_boot_hook([](const json& req) {
            // The level boots first and the flag is written afterwards, so nothing the boot does
            // to the saved data can clear it again.
            std::string scene = board::boot_with_level(req);
            DataManager::Data.Tutorials[static_cast<std::size_t>(TutorialStep::Wild)] = true;
            return scene;
        });
        register_store_commands();
        register_reward_commands();
        // A ready store with one product; its $0.99 is the label expected once the free wild card
        // is used up.
        pellavo::set_purchase_service(std::make_unique<pellavo::LocalPurchaseService>(
            true, std::vector<pellavo::Product>{{WildCard::wildcard_product_id, "$0.99"}}));
    }
    static json state() { return ask({{"cmd", "state"}}); }
    static json board() { return state()["board"]; }
    static void advance(double s) { ask({{"cmd", "advance"}, {"seconds", s}}); }
    // Returns the reply even when the command was refused: the failed expectation prints request
    // and reply, and the test goes on.
    static json ok(const json& req) {
        json r = ask(req);
        EXPECT_TRUE(r["ok"]) << req.dump() << " -> " << r.dump();
        return r;
    }
    // What the board is, for comparing before and after: the cards, the pile, the stock, the
    // current card, the boosters and the wild cards.
    static json snapshot() {
        // One query feeds all the board fields, so they describe the same moment; used_free is
        // read straight from the saved data.
        json b = board();
        json cards = json::array();
        for (const auto& c : b["cards"])
            cards.push_back({c["name"], c["rank"], c["suit"], c["x"], c["y"], c["z"], c["active"], c["free"],
                             c["face_up"], c["covered_by"]});
        return {{"cards", cards},
                {"pile", b["pile"]},
                {"stock", b["stock"]},
                {"stock_left", b["stock_left"]},
                {"current", b["current"]},
                {"bonus", b["bonus"]},
                {"wild_row", b["wild_row"]},
                {"wild_card", b["wild_card"]},
                {"current_total_card_on_board", b["current_total_card_on_board"]},
                {"used_free", DataManager::Data.UsedFreeWildCard}};
    }
};

}  // namespace

TEST_F(WildProtocol, TheBoardReportsItsBoostersAndWildCards) {
    ASSERT_TRUE(boot(3)["ok"]);
    advance(3.5);
    const json b = board();
    ASSERT_EQ(b["bonus"].size(), 4u);
    EXPECT_EQ(b["bonus"][3]["kind"], "shuffle");
    for (const auto& k : b["bonus"]) {
        EXPECT_TRUE(k["visible"]) << k.dump();
        EXPECT_FALSE(k["armed"]);
    }
    // An empty row is reported as an empty array, while the reward is null as long as no offer
    // shows.
    EXPECT_EQ(b["wild_row"], json::array());
    EXPECT_EQ(b["wild_card"], (json{{"visible", true}, {"label", "Free"}}));
    EXPECT_TRUE(state()["reward"].is_null());
    EXPECT_EQ(state()["store"],
              (json{{"ready", true}, {"initialized", true}, {"open", nullptr}, {"ledger", json::array()}}));

    ok({{"cmd", "tap_bonus"}, {"kind", "destroy_one"}});
    EXPECT_TRUE(board()["bonus"][0]["armed"]);
    EXPECT_FALSE(ask({{"cmd", "tap_bonus"}, {"kind", "boom"}})["ok"]);
    EXPECT_FALSE(ask({{"cmd", "tap_wild_row"}, {"slot", 0}})["ok"]) << "an empty row";
    EXPECT_FALSE(ask({{"cmd", "purchase"}, {"result", "success"}})["ok"]) << "no purchase is open";
    EXPECT_FALSE(ask({{"cmd", "reward"}, {"button", "ok"}})["ok"]) << "no offer showing";
}

TEST_F(WildProtocol, ABoughtWildCardIsAnsweredThroughTheProtocol) {
    DataManager::set_data_dir(dir);
    ASSERT_TRUE(boot(3)["ok"]);
    // With the free take marked as used, the tap below opens a purchase instead of taking the card
    // at no cost.
    DataManager::Data.UsedFreeWildCard = true;
    advance(3.5);
    const std::size_t pile = board()["pile"].size();
    ok({{"cmd", "tap_wild_card"}});
    EXPECT_EQ(state()["store"]["open"], WildCard::wildcard_product_id);
    ok({{"cmd", "purchase"}, {"result", "success"}});
    advance(1.0);
    const json b = board();
    EXPECT_EQ(b["pile"].size(), pile + 1);
    EXPECT_EQ(b["current"]["type"], "WildCard");
}

TEST_F(WildProtocol, TheRewardWindowIsReportedAndAnswered) {
    ASSERT_TRUE(boot(3)["ok"]);
    advance(3.5);
    VantisAds& v = *VantisAds::my_vantis_ads.get();
    v.chance_to_show_me = 100;
    v.minimum_time_interval_between_ads = 0;
    v.bonusChances = 0;  // wild cards
    v.wildcardChanceOfSuperQuantity = 0;
    v.wildcardNormalMinQuantity = 2;
    // The upper bound is excluded, so the range 2 to 3 gives exactly 2, the quantity checked
    // below.
    v.wildcardNormalMaxQuantity = 3;
    v.Check_if_show_vantisADS();
    json r = state()["reward"];
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["message"], v.ads_message);
    EXPECT_EQ(r["buttons"], (json{"ok", "no"}));
    const json before = board();
    // The command itself must succeed; only the unchanged pile shows that the tap did not reach
    // the board.
    ok({{"cmd", "tap_card"}, {"index", 0}});
    EXPECT_EQ(board()["pile"], before["pile"]) << "board taps wait while the offer shows";
    ok({{"cmd", "reward"}, {"button", "ok"}});
    r = state()["reward"];
    EXPECT_EQ(r["quantity"], 2);
    // In this JSON library a braced string makes a one-element array, so this matches a list
    // holding a single button.
    EXPECT_EQ(r["buttons"], (json{"continue"}));
    EXPECT_EQ(r["message"], v.reward_message + " 2 wild cards");
    EXPECT_EQ(board()["wild_row"].size(), 2u);
    ok({{"cmd", "reward"}, {"button", "continue"}});
    EXPECT_TRUE(state()["reward"].is_null());
}

// Each use pushes its own record; three presses of the undo button take them back, newest
// first, and leave the board as it was.
TEST_F(WildProtocol, ARowCardTheBoardWildCardAndAShuffleTakenBackLeaveTheBoardAsItWas) {
    DataManager::set_data_dir(dir);
    ASSERT_TRUE(boot(3)["ok"]);
    advance(3.5);
    deck& d = *deck::this_deck.get();
    d.my_wild_card_deck->Add_wild_card(6, card_class::joker_type::none);
    d.my_wild_card_deck->Add_wild_card(-99, card_class::joker_type::normal);
    // Taken after the row is filled, so the undos must end with both row cards back in place.
    const json before = snapshot();

    ok({{"cmd", "tap_wild_row"}, {"slot", 0}});
    advance(1.0);
    ok({{"cmd", "tap_wild_card"}});
    advance(1.0);
    ok({{"cmd", "tap_bonus"}, {"kind", "shuffle"}});
    advance(3.0);
    const json played = snapshot();
    // Without a change here, the equality at the end would prove nothing about the undo.
    EXPECT_NE(played, before);
    EXPECT_EQ(played["bonus"][3]["charges"], before["bonus"][3]["charges"].get<int>() - 1);
    EXPECT_EQ(played["wild_row"].size(), 1u);
    EXPECT_EQ(played["wild_card"]["label"], "$0.99");
    EXPECT_TRUE(played["used_free"]);

    // The order back is shuffle, board wild card, then row card, each given 3 s to finish before
    // the next press.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(board()["undo"]["offered"]) << "undo " << i;
        ok({{"cmd", "tap_undo"}});
        advance(3.0);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(board()["player_can_move"]);
}
