// Undo through the automation protocol, as a driver plays: on the fixture boards under each rule (a
// plain one, and one with webs, bombs, up and down cards, jokers, knives and snakes) a seeded
// random run of moves from the board's move list, knife taps, draws, pile taps and undos never
// loses a card, keeps the board's card and web counts true, and undoing every record gives back
// the board (ranks and web hit points too) as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

struct RuleRun {
    const char* rule;
    int level;  // its area plays the rule; the sixth level of each area has the obstacles
    unsigned seed;
    bool obstacles;
};

const RuleRun kRuns[] = {
    {"chain", 5, 11, false}, {"sum13", 25, 12, false}, {"matchSameRank", 45, 13, false},
    {"chain", 6, 35, true},  {"sum13", 26, 8, true},   {"matchSameRank", 46, 5, true},
};

bool is_web(const json& c) { return c["padlock"] == "web"; }
bool is_bomb(const json& c) { return c["padlock"] == "bomb"; }

// Web hit points still on the active board cards.
int live_web_hp(const json& b) {
    int hp = 0;
    for (const json& c : b["cards"])
        if (c["active"].get<bool>() && is_web(c)) hp += std::max(0, c["hp"].get<int>());
    return hp;
}

// What undoing everything must give back: each board card as shown (a bomb's count runs on with
// the clock, so only its hit points are left out), the pile and the stock count.
struct Snapshot {
    json cards = json::array();
    json pile;
    int stock_left = 0;
    json counts;  // the board's card and web counts
};

Snapshot snapshot_of(const json& b) {
    Snapshot s;
    for (const json& c : b["cards"])
        s.cards.push_back(json{{"active", c["active"]},
                               {"x", c["x"]},
                               {"y", c["y"]},
                               {"rank", c["rank"]},
                               {"hp", is_bomb(c) ? json(nullptr) : c["hp"]},
                               {"face_up", c["face_up"]}});
    s.pile = b["pile"];
    s.stock_left = b["stock_left"].get<int>();
    s.counts = {b["current_total_card_on_board"], b["current_total_padlock_hp_on_board"]};
    return s;
}

using Face = std::pair<int, int>;

std::map<Face, int> count_faces(const json& list) {
    std::map<Face, int> out;
    for (const json& c : list)
        if (c.is_object()) out[{c["suit"].get<int>(), c["rank"].get<int>()}] += 1;
    return out;
}

class UndoProperty : public ::testing::TestWithParam<RuleRun> {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-undo-property");
        ASSERT_EQ(test_support::start_fixture_game(dir), "");
        pellavo::set_boot_hook([](const json& req) { return board::boot_with_level(req); });
        pellavo::set_boot_check([](const json& req) { return board::boot_level_scene(req); });
    }
    void TearDown() override { test_support::end_fixture_game(dir); }

    json board() { return send_ok({{"cmd", "state"}})["board"]; }
    // Until the move, the board refresh and the stalemate check after it are done.
    json settle() {
        send_ok({{"cmd", "advance"}, {"seconds", 1.5}});
        json b = board();
        for (int i = 0; i < 60 && !b["player_can_move"].get<bool>() && !b["game_end"].get<bool>(); ++i) {
            if (b["goals_window_is_open"].get<bool>()) send_ok({{"cmd", "goals_ok"}});
            send_ok({{"cmd", "advance"}, {"seconds", 0.1}});
            b = board();
        }
        return b;
    }

    // web_hp_at_start: the board's web hit points after the first flip.
    void check_invariants(const json& b, int stock_at_start, int web_hp_at_start, const std::string& where) {
        const std::string rule = b["rule"];
        int active = 0;
        json played = json::array();  // off the board by a play, not by a knife
        for (const json& c : b["cards"]) {
            if (c["active"].get<bool>()) {
                ++active;
                if (is_bomb(c)) {
                    EXPECT_GT(c["hp"].get<int>(), 0) << where << ": a bomb ran out";
                }
            } else if (c["type"] != "KnifeCard" && c["type"] != "SnakeCard") {
                played.push_back(c);
            }
        }
        const int card_count = b["current_total_card_on_board"].get<int>();
        const int hp_count = b["current_total_padlock_hp_on_board"].get<int>();
        const int web_hp = live_web_hp(b);
        // A joker's hit on a web under chain takes its point off the card count while the card
        // stays; every other hit takes it off the web count.
        const int joker_hits = active - card_count;
        EXPECT_EQ(hp_count - web_hp, joker_hits) << where << ": web hit points on the board";
        if (rule == "chain")
            EXPECT_GE(joker_hits, 0) << where;
        else
            EXPECT_EQ(card_count, active) << where << ": the board count";
        const int drawn = 1 + stock_at_start - b["stock_left"].get<int>();
        const int pile = static_cast<int>(b["pile"].size());
        const int removed = static_cast<int>(b["pile_removed"].size());
        if (rule == "chain") {
            // The pile holds every card drawn, every card played and the value of every joker's
            // hit, less the pile cards that flew onto a web (each took a point off the web count).
            const int pile_kills = web_hp_at_start - hp_count;
            EXPECT_GE(pile_kills, 0) << where;
            EXPECT_EQ(pile, drawn + static_cast<int>(played.size()) + joker_hits - pile_kills) << where;
            const auto on_pile = count_faces(b["pile"]);
            int missing = 0;
            for (const auto& [face, n] : count_faces(played)) {
                auto it = on_pile.find(face);
                missing += std::max(0, n - (it == on_pile.end() ? 0 : it->second));
            }
            EXPECT_LE(missing, pile_kills) << where << ": played board cards missing from the pile";
        } else {
            // Every drawn card is on the pile or among the pile cards a pairing took.
            EXPECT_EQ(pile + removed, drawn) << where;
        }
    }

    void expect_as_snapshot(const json& b, const Snapshot& s, const std::string& where) {
        const Snapshot now = snapshot_of(b);
        EXPECT_EQ(now.cards, s.cards) << where;
        EXPECT_EQ(now.pile, s.pile) << where;
        EXPECT_EQ(now.stock_left, s.stock_left) << where;
        EXPECT_EQ(now.counts, s.counts) << where;
    }

    fs::path dir;
};

}  // namespace

TEST_P(UndoProperty, RandomMovesAndUndosKeepEveryCard) {
    const RuleRun& run = GetParam();
    const std::string label = std::string(run.rule) + (run.obstacles ? " with obstacles" : "");
    send_ok({{"cmd", "boot"},
             {"data_dir", dir.string()},
             {"seed", run.seed},
             {"now", 1700000000},
             {"level", run.level}});
    DataManager::Data.Golds = 100000000;  // every undo affordable
    send_ok({{"cmd", "advance"}, {"seconds", 3.5}});
    json b = settle();
    ASSERT_EQ(b["rule"], run.rule);
    ASSERT_TRUE(b["player_can_move"].get<bool>());
    const int stock_at_start = b["stock_left"].get<int>();
    const int web_hp_at_start = live_web_hp(b);
    EXPECT_EQ(web_hp_at_start > 0, run.obstacles);
    Snapshot base = snapshot_of(b);

    std::mt19937 rng(run.seed);
    const bool pairing = std::string(run.rule) != "chain";
    int undos = 0, moves = 0, draws = 0;
    int web_hits = 0, knives = 0, drifts = 0, undone_hits = 0;
    for (int step = 0; step < 200 && !b["game_end"].get<bool>(); ++step) {
        std::vector<int> playable;
        for (const json& i : b["moves"])
            if (b["cards"][i.get<std::size_t>()]["active"].get<bool>()) playable.push_back(i.get<int>());
        // A knife is not in the chain move list, yet a tap sends it at a free snake.
        const auto free_of = [&](const char* type) {
            std::vector<int> out;
            for (const json& c : b["cards"])
                if (c["type"] == type && c["active"].get<bool>() && c["free"].get<bool>())
                    out.push_back(c["index"].get<int>());
            return out;
        };
        if (!free_of("SnakeCard").empty())
            for (int k : free_of("KnifeCard"))
                if (std::find(playable.begin(), playable.end(), k) == playable.end()) playable.push_back(k);
        const json before = b;
        const json& undo = b["undo"];
        const bool can_undo = undo["offered"].get<bool>();
        const bool can_draw = b["stock_left"].get<int>() > 1;
        const bool can_pair_pile = pairing && !b["pile"].empty();

        const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
        std::string did;
        if (roll < 30 && can_undo) {
            send_ok({{"cmd", "tap_undo"}});
            did = "undo";
            ++undos;
        } else if (roll < 45 && can_draw) {
            send_ok({{"cmd", "tap_stock"}});
            did = "draw";
            ++draws;
        } else if (roll < 52 && can_pair_pile) {
            send_ok({{"cmd", "tap_pile"}});
            did = "pile";
        } else if (!playable.empty()) {
            const int k = playable[std::uniform_int_distribution<std::size_t>(0, playable.size() - 1)(rng)];
            send_ok({{"cmd", "tap_card"}, {"index", k}});
            did = "card " + std::to_string(k);
            ++moves;
        } else if (can_draw) {
            send_ok({{"cmd", "tap_stock"}});
            did = "draw";
            ++draws;
        } else if (can_undo) {
            send_ok({{"cmd", "tap_undo"}});
            did = "undo";
            ++undos;
        } else {
            break;  // stalemate with nothing to take back
        }
        b = settle();
        const std::string where = label + " step " + std::to_string(step) + " (" + did + ")";
        check_invariants(b, stock_at_start, web_hp_at_start, where);
        const int hp_change = live_web_hp(b) - live_web_hp(before);
        if (did == "undo" && hp_change > 0) ++undone_hits;
        if (did != "undo" && hp_change < 0) ++web_hits;
        for (std::size_t i = 0; i < b["cards"].size(); ++i) {
            const json &was = before["cards"][i], &now = b["cards"][i];
            if (was["type"] == "KnifeCard" && was["active"].get<bool>() && !now["active"].get<bool>())
                ++knives;
            if (did == "draw" && was["active"].get<bool>() && now["active"].get<bool>() &&
                was["rank"] != now["rank"])
                ++drifts;
        }
        if (b["undo"]["records"].get<int>() == 0) {
            if (did == "undo") {
                expect_as_snapshot(b, base, where + ": every record undone");
            } else {
                base = snapshot_of(b);  // a move that cannot be taken back: the history starts here
            }
        }
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(undos, 10);
    EXPECT_GT(moves, 10);
    EXPECT_GT(draws, 3);
    if (run.obstacles) {
        // The run reached every obstacle and took some web hits back.
        EXPECT_GT(web_hits, 0);
        EXPECT_GT(undone_hits, 0);
        EXPECT_GT(knives, 0);
        EXPECT_GT(drifts, 0);
    }

    if (b["game_end"].get<bool>()) return;  // a cleared board takes nothing back
    // Undo whatever is left, newest first.
    while (b["undo"]["records"].get<int>() > 0) {
        ASSERT_TRUE(b["undo"]["offered"].get<bool>()) << b["undo"].dump();
        send_ok({{"cmd", "tap_undo"}});
        b = settle();
        check_invariants(b, stock_at_start, web_hp_at_start, label + " final undo");
    }
    expect_as_snapshot(b, base, label + ": after undoing every record");
    EXPECT_EQ(b["undo"]["offered"], false);
}

INSTANTIATE_TEST_SUITE_P(EachRule, UndoProperty, ::testing::ValuesIn(kRuns), [](const auto& info) {
    return std::string(info.param.rule) + (info.param.obstacles ? "WithObstacles" : "");
});
