// The board through the automation protocol: boot by level, the state section, taps.
#include <map>
#include <set>

#include "board_support.hpp"
#include "platform/automation.hpp"
#include "platform/scene.hpp"

using namespace board_test;
using nlohmann::json;

using BoardProtocol = ProtocolTest;

// Levels count through the areas in runs of twenty, so level 21 is the first board of area 2: (21
// - 1) / 20 + 1 = 2 for the area and (21 - 1) % 20 = 0 for current_board.
TEST_F(BoardProtocol, LevelBootsItsAreaAndBoardAndStateReadsTheLiveBoard) {
    json r = boot(21);
    ASSERT_TRUE(r["ok"]) << r.dump();
    EXPECT_EQ(r["scene"], "area_2");
    EXPECT_EQ(DataManager::Data.CurrentLevel, 21);
    EXPECT_EQ(DataManager::Data.currentArea, 2);
    // Three seconds of game time pass before the state is read, so the checks see a board in play
    // rather than one just booted.
    ask({{"cmd", "advance"}, {"seconds", 3.0}});
    json s = ask({{"cmd", "state"}});
    ASSERT_TRUE(s["board"].is_object()) << s.dump();
    const json& b = s["board"];
    EXPECT_EQ(b["rule"], "sum13");
    EXPECT_EQ(b["current_board"], 0);
    EXPECT_EQ(b["total_card_on_board"], b["cards"].size());
    EXPECT_EQ(b["stock_left"], 18);  // level 21's stock (tools/boardgen)
    ASSERT_FALSE(b["cards"].empty());
    int free = 0;
    std::map<std::string, std::set<std::pair<int, int>>> faces;  // image -> the suits and ranks drawing it
    for (auto& c : b["cards"]) {
        for (const char* k : {"index", "name", "suit", "rank", "type", "joker", "padlock", "hp", "active",
                              "free", "face_up", "x", "y", "z", "covered_by"})
            EXPECT_TRUE(c.contains(k)) << k;
        EXPECT_EQ(c["type"], "normal");
        // The bool adds 1 for a free card and 0 for a covered one; the sum is checked after the
        // loop, since a board without a free card could not be played.
        free += c["free"].get<bool>();
        if (!c["free"].get<bool>()) {
            EXPECT_FALSE(c["covered_by"].empty());
        }
        // The entries of covered_by are positions in the same cards array, so each must lie below
        // its size.
        for (auto& k : c["covered_by"]) EXPECT_LT(k.get<int>(), static_cast<int>(b["cards"].size()));
        // The sprite the card draws: its face when turned up, the skin's back otherwise.
        ASSERT_TRUE(c["image"].is_string()) << c.dump();
        if (c["face_up"].get<bool>()) {
            EXPECT_NE(c["image"], b["images"]["card_back"]) << c.dump();
            faces[c["image"]].insert({c["suit"].get<int>(), c["rank"].get<int>()});
        } else {
            EXPECT_EQ(c["image"], b["images"]["card_back"]) << c.dump();
        }
    }
    EXPECT_GT(free, 0);
    EXPECT_FALSE(faces.empty());
    // A set keeps equal pairs once, so two cards of the same suit and rank still count as 1; a
    // size of 2 means one picture stands for two different faces.
    for (const auto& [image, cards] : faces)
        EXPECT_EQ(cards.size(), 1u) << image << " is drawn for two faces";
    EXPECT_TRUE(b["stock"].is_array());
    EXPECT_TRUE(b["pile"].is_array());
}

TEST_F(BoardProtocol, BadLevelAndNoBoardAreClearErrors) {
    // The campaign ends at level 60, so 61 is the first level above the range; boot(0) further
    // down tries the first one below it.
    json r = boot(61);
    EXPECT_FALSE(r["ok"]);
    EXPECT_NE(r["error"].get<std::string>().find("level"), std::string::npos) << r.dump();
    EXPECT_FALSE(fs::exists(dir / "gamesave.save")) << "a refused boot writes nothing";
    // Booting by scene name gives a running game without naming a level, which the refused boot
    // below must then leave alone.
    r = ask({{"cmd", "boot"}, {"data_dir", dir.string()}, {"scene", "area_1"}});
    ASSERT_TRUE(r["ok"]) << r.dump();
    ask({{"cmd", "advance"}, {"seconds", 3.0}});
    // A refused boot leaves the running game as it was.
    const double frame = ask({{"cmd", "state"}})["frame"].get<double>();
    EXPECT_FALSE(boot(0)["ok"]);
    json s = ask({{"cmd", "state"}});
    EXPECT_TRUE(s["board"].is_object()) << s.dump();
    // The frames match exactly because neither the refused boot nor the two state requests may
    // advance the game.
    EXPECT_EQ(s["frame"].get<double>(), frame);
    // A board holds at most 200 cards, so index 999 is out of range on whichever board is up.
    r = ask({{"cmd", "tap_card"}, {"index", 999}});
    EXPECT_FALSE(r["ok"]);
    EXPECT_NE(r["error"].get<std::string>().find("index"), std::string::npos);
}

TEST_F(BoardProtocol, TapsReachTheBoardObjects) {
    ASSERT_TRUE(boot(1)["ok"]);
    ask({{"cmd", "advance"}, {"seconds", 3.0}});
    json r = ask({{"cmd", "tap_card"}, {"index", 0}});
    EXPECT_TRUE(r["ok"]) << r.dump();
    r = ask({{"cmd", "tap_stock"}});
    EXPECT_TRUE(r["ok"]) << r.dump();
    json s = ask({{"cmd", "state"}});
    // Level 1 plays by chain where level 21 plays by sum13, so the rule shows which board the taps
    // went to.
    EXPECT_EQ(s["board"]["rule"], "chain");
}
