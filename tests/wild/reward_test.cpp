// The random reward offer: when it pops up, what it gives and says, and its window as the
// automation protocol sees it.
#include <set>

#include "platform/device.hpp"
#include "services/reward_part.hpp"
#include "wild_support.hpp"

using namespace wild_test;

namespace {

// Checks the random reward offer from the decision to pop up, through the draw of a gift, to the
// text, badge and buttons its window shows. The offer object exists once play() has built the
// scene, so the tests call play() before they touch it. booster_gift() and wild_gift() then narrow
// the random settings until the kind and amount are certain, and Open_gift() or Give_Reward() runs
// the gift. The last test needs no scene: it parses the offer's settings from JSON.
class RewardTest : public WildTest {
  protected:
    // Reachability is set for the whole process, so a test that takes the network away must not
    // leave it that way for the next one.
    void TearDown() override {
        pellavo::set_network_reachability(pellavo::NetworkReachability::local_area_network);
        WildTest::TearDown();
    }
    VantisAds& offer() { return *VantisAds::my_vantis_ads.get(); }
    std::string message() { return offer().WindowMessage->text; }
    // A booster gift of exactly n charges of one kind, or a wild-card gift of n cards.
    void booster_gift(int n, std::vector<int> weights) {
        offer().bonusChances = 100;
        offer().bonusChanceOfSuperQuantity = 0;
        offer().bonusNormalMinQuantity = n;
        // The upper bound is excluded: n = 3 draws from 3 up to but not including 4, which is
        // exactly 3.
        offer().bonusNormalMaxQuantity = n + 1;
        offer().bonus_array_chances = std::move(weights);
        // The draw works from a table made out of the weights, so new weights need a new table.
        offer().build_draw_table();
    }
    // A joker chance of 100 makes each card a joker and 0 makes each a ranked card; no table has
    // to be rebuilt for this kind.
    void wild_gift(int n, float joker_chance) {
        offer().bonusChances = 0;
        offer().wildcardChanceOfSuperQuantity = 0;
        offer().wildcardNormalMinQuantity = n;
        offer().wildcardNormalMaxQuantity = n + 1;
        offer().wildcard_joker_chances = joker_chance;
    }
};

}  // namespace

TEST_F(RewardTest, WithCertainChanceItPopsUpAtMostOncePerInterval) {
    play(board_test::spread_board(3));
    ASSERT_NE(VantisAds::my_vantis_ads.get(), nullptr) << "the play scene makes the offer";
    offer().chance_to_show_me = 100;
    offer().minimum_time_interval_between_ads = 60;
    offer().Check_if_show_vantisADS();
    EXPECT_FALSE(offer().shown()) << "not before 60 s since start";
    // The deal in play() has already used up part of the first 60 s, so 58.5 s more is enough.
    wait(58.5);  // past 60 s since start
    offer().Check_if_show_vantisADS();
    ASSERT_TRUE(offer().shown());
    EXPECT_TRUE(DataManager::IsShowDialog()) << "board taps wait while it shows";
    offer().Close_canvas();
    EXPECT_FALSE(DataManager::IsShowDialog());
    int pops = 0;
    // The checks fall 10, 20, 30, 40 and 50 s after the pop-up, all inside the interval, and a
    // wrong pop-up is closed so that the next one would count too.
    for (int i = 0; i < 5; ++i) {  // every 10 s for 50 s
        wait(10.0);
        offer().Check_if_show_vantisADS();
        if (offer().shown()) {
            ++pops;
            offer().Close_canvas();
        }
    }
    EXPECT_EQ(pops, 0);
    // 50 s have gone by in the loop, so this check comes at 61 s, just past the interval.
    wait(11.0);
    offer().Check_if_show_vantisADS();
    EXPECT_TRUE(offer().shown()) << "60 s after the last pop-up";
}

TEST_F(RewardTest, NoChanceOrNoLocalNetworkNeverPopsUp) {
    play(board_test::spread_board(3));
    offer().minimum_time_interval_between_ads = 0;
    // A chance of 0 cannot be met by a draw that starts at 1, and with no interval each of the 50
    // checks is free to draw.
    offer().chance_to_show_me = 0;
    for (int i = 0; i < 50; ++i) {
        wait(0.1);
        offer().Check_if_show_vantisADS();
    }
    EXPECT_FALSE(offer().shown()) << "the draw is at least 1";

    offer().chance_to_show_me = 100;
    booster_gift(1, {0, 0, 0, 1});
    // Starting from the reward state makes the reset visible: the text and both buttons have to
    // change back.
    offer().Give_Reward();  // the window in its reward state
    for (auto net :
         {pellavo::NetworkReachability::carrier_data, pellavo::NetworkReachability::not_reachable}) {
        pellavo::set_network_reachability(net);
        wait(0.1);
        offer().Check_if_show_vantisADS();
        EXPECT_FALSE(offer().shown());
        EXPECT_EQ(message(), offer().ads_message) << "its content is still reset to the offer";
        EXPECT_TRUE(offer().okButton->active_self());
        EXPECT_FALSE(offer().continueButton->active_self());
    }
}

TEST_F(RewardTest, GiftsSayWhatTheBoosterOrTheRowTook) {
    play(board_test::spread_board(3), [](board::scene_design& s) {
        s.current_bonus_quantity = {0, 0, 0, 1};
        s.max_bonus_quantity = {9, 9, 9, 3};
    });
    offer().reward_message = "You got";
    // Drawn charges against a shuffle holding 1 of 3: what it took, never more.
    const struct {
        int drawn;
        const char* message;
        bool badge;
        // Charges held after the gift. The rows build on each other: 1 + 1 = 2, then 2 + 3 stops
        // at the limit of 3, then 3 + 2 stays at 3.
        int after;
    } charges[] = {
        {1, "You got one shuffle", false, 2},
        {3, "You got one shuffle", false, 3},  // room for one only
        {2, "Your shuffle is full: nothing was added", false, 3},
    };
    for (const auto& c : charges) {
        SCOPED_TRACE(c.drawn);
        booster_gift(c.drawn, {0, 0, 0, 1});
        offer().Open_gift();
        EXPECT_EQ(message(), c.message);
        // The badge follows what was taken, not what was drawn: three drawn with room for one
        // shows no badge.
        EXPECT_EQ(offer().quantityBadge->active_self(), c.badge);
        EXPECT_EQ(d->current_bonus_quantity[3], c.after);
        EXPECT_LE(offer().reward_given(), offer().reward_quantity());
        EXPECT_TRUE(offer().continueButton->active_self());
        EXPECT_FALSE(offer().okButton->active_self());
    }
    // Several at once show their number on the badge.
    d->max_bonus_quantity[3] = 9;
    // The limit is now 9 and the shuffle holds 3, so all three drawn charges fit.
    booster_gift(3, {0, 0, 0, 1});
    offer().Open_gift();
    EXPECT_EQ(message(), "You got 3 shuffle");
    EXPECT_TRUE(offer().quantityBadge->active_self());
    EXPECT_EQ(offer().quantityText->text, "3");
}

TEST_F(RewardTest, WildCardGiftsFillTheRowAndSayHowMany) {
    play(board_test::spread_board(3));
    offer().reward_message = "You got";
    wild_gift(3, 100);
    offer().Open_gift();
    EXPECT_EQ(message(), "You got 3 wild cards");
    ASSERT_EQ(row().current_wild_cards, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row().slot(i)->my_joker, card_class::joker_type::normal);
    wild_gift(1, 0);
    offer().Open_gift();
    EXPECT_EQ(message(), "You got one wild card");
    EXPECT_EQ(row().slot(3)->my_joker, card_class::joker_type::none);
    // A card that is not a joker gets a real rank, one of the thirteen from 0 to 12.
    EXPECT_GE(row().slot(3)->my_rank, 0);
    EXPECT_LE(row().slot(3)->my_rank, 12);
    // A row with room for fewer than drawn says what it took; a full one that it took none.
    const int room = row().max_wild_cars - row().current_wild_cards;
    ASSERT_GT(room, 0);
    // Two more than fit. With room for one, three are drawn and one is given, so the message must
    // use the given number.
    wild_gift(room + 2, 100);
    offer().Open_gift();
    EXPECT_EQ(row().current_wild_cards, row().max_wild_cars);
    EXPECT_EQ(offer().reward_given(), room);
    EXPECT_EQ(message(), room == 1 ? std::string("You got one wild card")
                                   : "You got " + std::to_string(room) + " wild cards");
    wild_gift(2, 100);
    offer().Open_gift();
    EXPECT_EQ(message(), "Your wild-card row is full: nothing was added");
    EXPECT_FALSE(offer().quantityBadge->active_self());
}

TEST_F(RewardTest, TheDrawTableFollowsTheWeightsAndAWeightOfZeroIsNeverDrawn) {
    play(board_test::spread_board(3));
    offer().bonus_array_chances = {3, 1, 2, 0};
    offer().build_draw_table();
    // Each kind's index appears as often as its weight, so kind 0 is drawn in 3 of 6 cases and
    // kind 3 has no entry.
    EXPECT_EQ(offer().draw_table(), (std::vector<int>{0, 0, 0, 1, 2, 2}));
    booster_gift(1, {2, 0, 1, 0});
    std::set<int> drawn;
    // The table is {0, 0, 2}; over 300 draws, missing either kind by bad luck is practically
    // impossible.
    for (int i = 0; i < 300; ++i) {
        offer().Decide_Reward();
        drawn.insert(offer().reward_kind());
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 2}));
}

TEST_F(RewardTest, SceneContentSetsTheOfferAndRefusesAnEmptyRange) {
    board::board_library boards(PELLAVO_FIXTURES_DIR "/boards");
    // Wraps the given offer in the smallest scene the tests need, so a parse error can only come
    // from the offer itself.
    auto scene = [&](const std::string& offer_json) {
        return board::parse_scene(
            R"({"deck":{"main_rule_selected":"chain","boards_to_use_selected":"current_only",
            "arrayLength":0,"board_array":[],"board_array_length":1,"board":"small_pyramid","deck_card_left":5,
            "card_back_sprite":"Textures/Cards/back_0","background_image":"Textures/UI/table_0"},
            "reward_offer":)" +
                offer_json + "}",
            "area_9.json", "area_9", boards);
    };
    auto good = scene(R"({"chance_to_show_me":100,"ads_message":"Open me","bonus_array_chances":[1,0,0,4]})");
    ASSERT_TRUE(good) << good.error;
    EXPECT_EQ(good.value->reward_offer.chance_to_show_me, 100);
    EXPECT_EQ(good.value->reward_offer.ads_message, "Open me");
    // With the upper bound excluded, 2 to 2 holds no number to draw, so the scene is refused and
    // the error names the field.
    auto bad = scene(R"({"wildcardNormalMinQuantity":2,"wildcardNormalMaxQuantity":2})");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error.find("wildcardNormalMaxQuantity"), std::string::npos) << bad.error;
    // A key the parser does not know is an error, so a misspelt setting cannot pass unnoticed.
    auto typo = scene(R"({"chance_to_show":5})");
    ASSERT_FALSE(typo);
    EXPECT_NE(typo.error.find("chance_to_show"), std::string::npos) << typo.error;
}
