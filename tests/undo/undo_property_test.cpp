// Undo through the automation protocol, as a driver plays: on the fixture board under each rule a
// seeded random run of moves from the board's move list, draws, pile taps and undos never loses a
// card, keeps the board count true, and undoing every record gives back the board as it was.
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

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json send(const json& request) {
    const std::string line = pellavo::Automation::handle_line(request.dump());
    json answer = json::parse(line);
    EXPECT_TRUE(answer.value("ok", false)) << request.dump() << " -> " << line;
    return answer;
}

struct RuleRun {
    const char* rule;
    int level;  // its area plays the rule
    unsigned seed;
};

const RuleRun kRuns[] = {
    {"chain", 5, 11},
    {"sum13", 25, 12},
    {"matchSameRank", 45, 13},
};

// What undoing everything must give back: each board card as shown, the pile and the stock count.
struct Snapshot {
    json cards = json::array();
    json pile;
    int stock_left = 0;
};

Snapshot snapshot_of(const json& b) {
    Snapshot s;
    for (const json& c : b["cards"])
        s.cards.push_back(json{{"active", c["active"]},
                               {"x", c["x"]},
                               {"y", c["y"]},
                               {"rank", c["rank"]},
                               {"face_up", c["face_up"]}});
    s.pile = b["pile"];
    s.stock_left = b["stock_left"].get<int>();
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
        pellavo::detail::clear_automation_registry();
        pellavo::detail::clear_scene_registry();
        DataManager::set_data_dir(dir);
        DataManager::reset();
        ASSERT_EQ(board::register_play_scenes(fs::path(PELLAVO_FIXTURES_DIR) / "rules" / "content"), "");
        board::register_board_automation();
        pellavo::set_boot_hook([](const json& req) { return board::boot_with_level(req); });
        pellavo::set_boot_check([](const json& req) { return board::boot_level_scene(req); });
    }
    void TearDown() override {
        pellavo::Engine::shutdown();
        pellavo::detail::clear_automation_registry();
        pellavo::detail::clear_scene_registry();
        DataManager::reset();
        fs::remove_all(dir);
    }

    json board() { return send({{"cmd", "state"}})["board"]; }
    // Until the move, the board refresh and the stalemate check after it are done.
    json settle() {
        send({{"cmd", "advance"}, {"seconds", 1.5}});
        json b = board();
        for (int i = 0; i < 60 && !b["player_can_move"].get<bool>() && !b["game_end"].get<bool>(); ++i) {
            if (b["goals_window_is_open"].get<bool>()) send({{"cmd", "goals_ok"}});
            send({{"cmd", "advance"}, {"seconds", 0.1}});
            b = board();
        }
        return b;
    }

    void check_invariants(const json& b, int stock_at_start, const std::string& where) {
        const std::string rule = b["rule"];
        int active = 0;
        json inactive = json::array();
        for (const json& c : b["cards"]) {
            if (c["active"].get<bool>())
                ++active;
            else
                inactive.push_back(c);
        }
        EXPECT_EQ(b["current_total_card_on_board"].get<int>(), active) << where;
        const int drawn = 1 + stock_at_start - b["stock_left"].get<int>();
        const int pile = static_cast<int>(b["pile"].size());
        const int removed = static_cast<int>(b["pile_removed"].size());
        if (rule == "chain") {
            // Every card off the board is on the pile, beside every card drawn.
            EXPECT_EQ(pile, drawn + static_cast<int>(inactive.size())) << where;
            const auto on_pile = count_faces(b["pile"]);
            for (const auto& [face, n] : count_faces(inactive)) {
                auto it = on_pile.find(face);
                EXPECT_TRUE(it != on_pile.end() && it->second >= n)
                    << where << ": board card " << face.second << " of suit " << face.first << " is nowhere";
            }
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
    }

    fs::path dir;
};

}  // namespace

TEST_P(UndoProperty, RandomMovesAndUndosKeepEveryCard) {
    const RuleRun& run = GetParam();
    send({{"cmd", "boot"},
          {"data_dir", dir.string()},
          {"seed", run.seed},
          {"now", 1700000000},
          {"level", run.level}});
    DataManager::Data.Golds = 100000000;  // every undo affordable
    send({{"cmd", "advance"}, {"seconds", 3.5}});
    json b = settle();
    ASSERT_EQ(b["rule"], run.rule);
    ASSERT_TRUE(b["player_can_move"].get<bool>());
    const int stock_at_start = b["stock_left"].get<int>();
    Snapshot base = snapshot_of(b);

    std::mt19937 rng(run.seed);
    const bool pairing = std::string(run.rule) != "chain";
    int undos = 0, moves = 0, draws = 0;
    for (int step = 0; step < 200 && !b["game_end"].get<bool>(); ++step) {
        std::vector<int> playable;
        for (const json& i : b["moves"])
            if (b["cards"][i.get<std::size_t>()]["active"].get<bool>()) playable.push_back(i.get<int>());
        const json& undo = b["undo"];
        const bool can_undo = undo["offered"].get<bool>();
        const bool can_draw = b["stock_left"].get<int>() > 1;
        const bool can_pair_pile = pairing && !b["pile"].empty();

        const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
        std::string did;
        if (roll < 30 && can_undo) {
            send({{"cmd", "tap_undo"}});
            did = "undo";
            ++undos;
        } else if (roll < 45 && can_draw) {
            send({{"cmd", "tap_stock"}});
            did = "draw";
            ++draws;
        } else if (roll < 52 && can_pair_pile) {
            send({{"cmd", "tap_pile"}});
            did = "pile";
        } else if (!playable.empty()) {
            const int k = playable[std::uniform_int_distribution<std::size_t>(0, playable.size() - 1)(rng)];
            send({{"cmd", "tap_card"}, {"index", k}});
            did = "card " + std::to_string(k);
            ++moves;
        } else if (can_draw) {
            send({{"cmd", "tap_stock"}});
            did = "draw";
            ++draws;
        } else if (can_undo) {
            send({{"cmd", "tap_undo"}});
            did = "undo";
            ++undos;
        } else {
            break;  // stalemate with nothing to take back
        }
        b = settle();
        const std::string where = std::string(run.rule) + " step " + std::to_string(step) + " (" + did + ")";
        check_invariants(b, stock_at_start, where);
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

    if (b["game_end"].get<bool>()) return;  // a cleared board takes nothing back
    // Undo whatever is left, newest first.
    while (b["undo"]["records"].get<int>() > 0) {
        ASSERT_TRUE(b["undo"]["offered"].get<bool>()) << b["undo"].dump();
        send({{"cmd", "tap_undo"}});
        b = settle();
        check_invariants(b, stock_at_start, std::string(run.rule) + " final undo");
    }
    expect_as_snapshot(b, base, std::string(run.rule) + ": after undoing every record");
    EXPECT_EQ(b["undo"]["offered"], false);
}

INSTANTIATE_TEST_SUITE_P(EachRule, UndoProperty, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.rule); });
