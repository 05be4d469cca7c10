// The end-state digest replay files keep: what each card line says, the derived checks, and the
// differences a failed replay reports.
#include "board/board_digest.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Builds one entry in the shape the state section gives a card: face up, with no obstacle picture
// or number. Tests overwrite single fields afterwards, so a case shows only what makes it special.
json card(int index, bool active, double x, double y, const char* padlock = "none", int hp = 0) {
    return json{{"index", index},
                {"name", "c" + std::to_string(index)},
                {"active", active},
                {"face_up", true},
                {"x", x},
                {"y", y},
                {"z", -0.1},
                {"padlock", padlock},
                {"hp", hp},
                {"obstacle_image", nullptr},
                {"obstacle_number", nullptr}};
}

// The two counts are passed in rather than added up from the cards, so a case can make them
// disagree with the cards on purpose.
json board_section(json cards, int cards_left, int web_left) {
    return json{
        {"cards", std::move(cards)},
        {"current_total_card_on_board", cards_left},
        {"current_total_padlock_hp_on_board", web_left},
        {"pile", json::array({json{{"suit", 2}, {"rank", 7}, {"type", "normal"}, {"joker", "none"}},
                              json{{"suit", 100}, {"rank", 0}, {"type", "normal"}, {"joker", "normal"}}})},
        {"stock_left", 12},
        {"undo", {{"records", 3}}},
        {"game_end", false},
        {"player_win", false}};
}

}  // namespace

TEST(BoardDigest, CardLinesSayPlaceFaceAndWhatShowsOfTheObstacle) {
    // The place is chosen for its rounding: -0.004 would print as -0.00 and must read 0.00, while
    // 2.456 becomes 2.46.
    json web = card(1, true, -0.004, 2.456, "web", 2);
    web["obstacle_image"] = "Textures/Obstacles/web";
    web["obstacle_number"] = "2";
    json torn = card(2, true, 1, 0.2, "web", 1);  // points left, picture gone
    json down = card(3, true, 3, 0.2);
    down["face_up"] = false;
    // The inactive card still has a place and 3 web points, yet its line must be just "4 off".
    json gone = card(4, false, 5, 5, "web", 3);
    // The counts agree with the cards: four are active, and their webs hold 2 + 1 = 3 points. The
    // 13004 is the coin total, which comes from outside the board section.
    const json d = board::end_state_digest(
        board_section(json::array({card(0, true, 0, 0), web, torn, down, gone}), 4, 3), 13004);
    EXPECT_EQ(d["cards"],
              json::array({"0 on up 0.00,0.00,-0.10", "1 on up 0.00,2.46,-0.10 web:2 pic=2",
                           "2 on up 1.00,0.20,-0.10 web:1", "3 on down 3.00,0.20,-0.10", "4 off"}))
        << "a place reads to two decimals, never -0.00; a card off the board says no more";
    EXPECT_EQ(d["pile"], json::array({"2/7", "100/0 joker:normal"}));
    EXPECT_EQ(d["coins"], 13004);
    EXPECT_EQ(d["undo"], 3);
    EXPECT_EQ(d["stock_left"], 12);
    EXPECT_EQ(d["result"], "playing");
    // Without a board there is no digest: a null section gives null, not an object full of zeros.
    EXPECT_TRUE(board::end_state_digest(nullptr, 0).is_null());
}

TEST(BoardDigest, StackedAndCountGapAreZeroOnlyOnASoundBoard) {
    struct Case {
        const char* name;
        json cards;
        int cards_left, web_left;
        int stacked, gap;
    };
    // Cards left plus web points left must equal active cards plus the points on them. The joker
    // hit balances as 1 + 2 = 2 + 1, so its gap is 0; "count above" has 2 + 0 against 1 + 0, so
    // its gap is 1. In the last case only the two active cards sharing 2,0 count as stacked.
    const Case cases[] = {
        {"whole", json::array({card(0, true, 0, 0), card(1, true, 2, 0, "web", 2)}), 2, 2, 0, 0},
        // A joker's hit under chain: the card stays, the count and its points drop together.
        {"joker hit", json::array({card(0, true, 0, 0), card(1, true, 2, 0, "web", 1)}), 1, 2, 0, 0},
        {"count above", json::array({card(0, true, 0, 0), card(1, false, 2, 0)}), 2, 0, 0, 1},
        {"two on one place", json::array({card(0, true, 2, 0), card(1, true, 2, 0), card(2, false, 0, 0)}), 2,
         0, 1, 0},
    };
    for (const Case& c : cases) {
        const json d = board::end_state_digest(board_section(c.cards, c.cards_left, c.web_left), 0);
        EXPECT_EQ(d["stacked"], c.stacked) << c.name;
        EXPECT_EQ(d["count_gap"], c.gap) << c.name;
    }
}

TEST(BoardDigest, DifferencesNameEachFieldThatDiffers) {
    const json a = board::end_state_digest(board_section(json::array({card(0, true, 0, 0)}), 1, 0), 10);
    // The copy is deep, so the edits below leave the expected digest as it was.
    json b = a;
    EXPECT_TRUE(board::digest_differences(a, b).empty());
    b["coins"] = 12;
    b["cards"][0] = "0 off";
    b["extra"] = 1;
    // The first argument is the expected side. The messages come in key order, cards, coins,
    // extra, which is how the JSON library sorts object keys, and not in the order of the edits
    // above.
    EXPECT_EQ(board::digest_differences(a, b),
              (std::vector<std::string>{"cards[0]: expected \"0 on up 0.00,0.00,-0.10\", got \"0 off\"",
                                        "coins: expected 10, got 12", "extra: not expected"}));
}
