// The shipped boards driven through the automation protocol: a profile whose area does not hold
// its level, where the deal leaves the cards' recorded places, and a seeded soak of random taps
// at random moments under each rule.
#include <cstdlib>
#include <random>
#include <sstream>

#include "board_support.hpp"
#include "frontend/launcher.hpp"

using namespace board_test;
using nlohmann::json;

namespace {

class PlayProtocol : public ProtocolTest {
  protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        // As the game boots: a run straight into a scene reads the profile first.
        pellavo::set_boot_hook([](const json& req) {
            frontend::boot_profile(req.contains("scene") && !req.contains("level"));
            return board::boot_with_level(req);
        });
    }
    static json board_state() { return ask({{"cmd", "state"}})["board"]; }
    static bool goals_open() { return ask({{"cmd", "state"}})["goals"].value("open", false); }
    static void advance(double s) { ask({{"cmd", "advance"}, {"seconds", s}}); }
};

int env_int(const char* name, int fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return (end && *end == '\0' && n > 0 && n < 1000000) ? static_cast<int>(n) : fallback;
}

}  // namespace

TEST_F(PlayProtocol, AProfileWhoseAreaDoesNotHoldItsLevelStillPlaysIt) {
    DataManager::set_data_dir(dir);
    DataManager::reset();
    DataManager::Data.IAmNew = true;
    DataManager::Data.Golds = 5000;
    DataManager::Data.timeBonusCoinBegin = 1700000000;
    DataManager::Data.MaxLevel = 30;
    DataManager::Data.CurrentLevel = 25;
    DataManager::Data.currentArea = 1;  // level 25 lies in area 2
    ASSERT_TRUE(DataManager::Save());

    json r = ask(
        {{"cmd", "boot"}, {"data_dir", dir.string()}, {"seed", 3}, {"now", 1700000000}, {"scene", "area_1"}});
    ASSERT_TRUE(r["ok"]) << r.dump();
    EXPECT_EQ(DataManager::Data.currentArea, 2);
    advance(3.5);
    const json b = board_state();
    ASSERT_TRUE(b.is_object()) << b.dump();
    EXPECT_EQ(b["current_board"], 4) << "the level's place in its own area";
    EXPECT_GT(b["total_card_on_board"].get<int>(), 0) << "a board to play, not an empty table";
    EXPECT_TRUE(b["game_started"]);
    EXPECT_TRUE(b["player_can_move"]);
}

// A board copied from the scene's list starts its cards while the deal has them off-screen; the
// landing is where both their resting places are taken.
TEST_F(PlayProtocol, DealtCardsOfACopiedBoardRestWhereTheyLanded) {
    ASSERT_TRUE(boot(5)["ok"]);
    advance(3.5);
    deck* d = deck::this_deck;
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(d->cards_on_board.empty());
    for (auto& r : d->cards_on_board) {
        const card& c = *r;
        const pellavo::Vec3 at = c.transform().position();
        EXPECT_NEAR(c.my_current_position.x, at.x, 1e-4) << c.game_object().name();
        EXPECT_NEAR(c.my_current_position.y, at.y, 1e-4) << c.game_object().name();
        EXPECT_NEAR(c.my_start_position.x, at.x, 1e-4) << c.game_object().name();
        EXPECT_NEAR(c.my_start_position.y, at.y, 1e-4) << c.game_object().name();
    }
}

// ---- Soak: random taps at random moments, from the first frame of the deal on ----
//
// PELLAVO_SOAK_SEEDS and PELLAVO_SOAK_TAPS make the run longer (bench/soak.sh); the defaults keep
// it to a few seconds.

namespace {

struct SoakCase {
    const char* name;
    int level;
};

class Soak : public PlayProtocol, public ::testing::WithParamInterface<SoakCase> {
  protected:
    // What must hold once every move has played out.
    static void expect_settled(const json& b, const std::string& where) {
        int active = 0;
        for (auto& c : b["cards"]) active += c.value("active", false) ? 1 : 0;
        EXPECT_EQ(b["current_total_card_on_board"].get<int>(), active) << where;
        EXPECT_EQ(b["stock_left"].get<int>(), static_cast<int>(b["stock"].size())) << where;
        EXPECT_TRUE(b["player_can_move"].get<bool>() || b["game_end"].get<bool>())
            << where << ": control never came back";
        // Every stock card is either drawn or still to be drawn, never both.
        const deck* d = deck::this_deck;
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->current_deck_position + d->deck_card_left, d->start_deck_card_left) << where;
        // Under chain nothing leaves the pile, so its bottom card is the first flip: stock card 0.
        if (b["rule"] == "chain" && !b["pile"].empty() && !d->deck_cards.empty()) {
            EXPECT_EQ(b["pile"][0]["suit"], d->deck_cards[0]->suit) << where;
            EXPECT_EQ(b["pile"][0]["rank"], d->deck_cards[0]->rank) << where;
        }
    }
};

}  // namespace

TEST_P(Soak, RandomTapsNeverCorruptTheBoard) {
    const SoakCase& sc = GetParam();
    const int seeds = env_int("PELLAVO_SOAK_SEEDS", 8);
    const int taps = env_int("PELLAVO_SOAK_TAPS", 300);
    for (int seed = 1; seed <= seeds; ++seed) {
        json r = ask({{"cmd", "boot"},
                      {"data_dir", dir.string()},
                      {"seed", seed},
                      {"now", 1700000000},
                      {"level", sc.level}});
        ASSERT_TRUE(r["ok"]) << r.dump();
        json b = board_state();
        const int total = b["total_card_on_board"].get<int>();
        const int stock = b["stock_left"].get<int>();
        ASSERT_GT(total, 0);
        std::mt19937 rng(static_cast<unsigned>(seed * 1000 + sc.level));
        std::uniform_int_distribution<int> what(0, 9), which(0, total - 1);
        std::uniform_real_distribution<double> pause(0.0, 0.6);
        for (int t = 0; t < taps; ++t) {
            std::ostringstream where;
            where << sc.name << " seed " << seed << " tap " << t;
            // Half the taps go to cards the last state offered as moves, so that plays, picks
            // and pairs happen often enough to overlap; the rest land anywhere. While the goals
            // window is open some taps go to its OK, as a player closes it after a look.
            const int w = what(rng);
            const json& moves = b["moves"];
            const bool window_open = goals_open();
            if (window_open && w >= 7) {
                ASSERT_TRUE(ask({{"cmd", "goals_ok"}})["ok"]) << where.str();
            } else if (w < 5 && !moves.empty())
                ask({{"cmd", "tap_card"},
                     {"index", moves[static_cast<std::size_t>(which(rng)) % moves.size()]}});
            else if (w < 7)
                ask({{"cmd", "tap_card"}, {"index", which(rng)}});  // free, covered or gone
            else if (w < 8)
                ask({{"cmd", "tap_stock"}});
            else
                ask({{"cmd", "tap_pile"}});
            if (window_open && w < 7) {
                // A tap under the open window moves nothing and leaves it open.
                const json now = board_state();
                ASSERT_TRUE(goals_open()) << where.str();
                ASSERT_FALSE(now["player_can_move"].get<bool>()) << where.str();
                ASSERT_EQ(now["current_total_card_on_board"], b["current_total_card_on_board"])
                    << where.str();
                ASSERT_EQ(now["stock_left"], b["stock_left"]) << where.str();
                ASSERT_EQ(now["pile"], b["pile"]) << where.str();
            }
            advance(pause(rng));
            b = board_state();
            ASSERT_GE(b["current_total_card_on_board"].get<int>(), 0) << where.str();
            if (!b["game_started"].get<bool>()) {
                ASSERT_EQ(b["current_total_card_on_board"].get<int>(), total) << where.str() << ": mid-deal";
                ASSERT_EQ(b["stock_left"].get<int>(), stock) << where.str() << ": mid-deal";
                ASSERT_LE(b["pile"].size(), 1u) << where.str() << ": only the first flip is on the pile";
            }
            if (t % 50 == 49 || t + 1 == taps || b["game_end"].get<bool>()) {
                advance(3.0);
                // With the board's model the scene shows the inputs it took one after another, so
                // fast taps leave a queue that takes longer to show than one move.
                for (int i = 0; i < 60 && deck::this_deck && !deck::this_deck->waiting_inputs().empty(); ++i)
                    advance(0.5);
                // The open goals window holds control until its OK, which gives it back.
                if (goals_open()) {
                    ASSERT_TRUE(ask({{"cmd", "goals_ok"}})["ok"]) << where.str();
                    advance(3.0);
                }
                expect_settled(board_state(), where.str());
                if (HasFailure()) return;
            }
            if (b["game_end"].get<bool>()) break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedBoards, Soak,
                         ::testing::Values(SoakCase{"chain", 1}, SoakCase{"sum13", 21},
                                           SoakCase{"matchSameRank", 41}),
                         [](const auto& info) { return std::string(info.param.name); });
