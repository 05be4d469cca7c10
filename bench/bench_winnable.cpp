// Winnable deals at scale: for each rule, 200 seeded boards of the shipped levels (the 20 levels
// of the rule's area, 10 seeds each) dealt by the real game headless with the winnable-deals
// switch on, the solver's own line replayed tap by tap through the protocol; and the same seeds
// with the switch off, whose deal must equal the designed one (a second boot of the seed).
// Counters: boards, lines found (`won`), replays that won the real game (`replayed`), deals made
// per board (`deals_mean`), and switch-off deals equal to the designed one (`off_equal`).
// PELLAVO_WINNABLE_SEEDS sets the seeds per level (default 10).
//
// The shipped levels are winnable on their first deal almost always, so a second set deals 200
// generated boards of 28 to 52 cards per rule with no boosters, where about one first deal in
// twenty has no line the solver finds: there the switch deals again.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "board/board_template.hpp"
#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/kv_store.hpp"
#include "platform/scene.hpp"
#include "profile/data_manager.hpp"
#include "row_board.hpp"
#include "rules/score_automation.hpp"
#include "solver/solver_automation.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json ask(const json& r) { return json::parse(pellavo::Automation::handle_line(r.dump())); }
json board_now() { return ask({{"cmd", "state"}})["board"]; }

json settle() {
    json b;
    for (int i = 0; i < 400; ++i) {
        b = board_now();
        if (!b.is_object() || b["game_end"].get<bool>()) return b;
        if (b["goals_window_is_open"].get<bool>()) {
            ask({{"cmd", "goals_ok"}});
            continue;
        }
        if (b["player_can_move"].get<bool>()) return b;
        ask({{"cmd", "advance"}, {"seconds", 0.05}});
    }
    return b;
}

const fs::path& data_dir() {
    static const fs::path d = fs::temp_directory_path() / "pellavo-bench-winnable";
    return d;
}

json boot(int level, int seed, bool winnable) {
    pellavo::Engine::shutdown();
    fs::remove_all(data_dir());
    fs::create_directories(data_dir());
    ask({{"cmd", "boot"},
         {"data_dir", data_dir().string()},
         {"seed", seed},
         {"now", 1700000000},
         {"level", level}});
    // Set before the first flip, where the deal is chosen, as the options switch would be.
    if (winnable) pellavo::prefs().set_int(deck::kWinnableDealsKey, 1);
    return settle();
}

bool replay(const json& line) {
    json b = board_now();
    for (const json& t : line) {
        ask(solver::tap_command(t));
        ask({{"cmd", "advance"}, {"seconds", 1.5}});
        b = settle();
        if (!b.is_object() || b["game_end"].get<bool>()) break;
    }
    for (int i = 0; i < 100 && b.is_object() && !b["game_end"].get<bool>(); ++i) {
        ask({{"cmd", "advance"}, {"seconds", 0.1}});
        b = board_now();
    }
    return b.is_object() && b["player_win"].get<bool>();
}

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    pellavo::detail::clear_automation_registry();
    pellavo::detail::clear_scene_registry();
    DataManager::set_data_dir(data_dir());
    DataManager::reset();
    board::register_play_scenes();
    board::register_board_automation();
    rules::register_score_automation();
    solver::register_solver_automation();
    pellavo::set_boot_hook([](const json& req) { return board::boot_with_level(req); });
    pellavo::set_boot_check([](const json& req) { return board::boot_level_scene(req); });
}

void run(benchmark::State& state, int area, const char* rule) {
    setup();
    const char* env = std::getenv("PELLAVO_WINNABLE_SEEDS");
    const int seeds = env ? std::max(1, std::atoi(env)) : 10;
    int boards = 0, won = 0, replayed = 0, deals = 0, off_equal = 0;
    std::string failed;
    for (auto _ : state) {
        for (int k = 1; k <= 20; ++k)
            for (int seed = 1; seed <= seeds; ++seed) {
                const int level = (area - 1) * 20 + k;
                ++boards;
                const json designed = boot(level, seed, false)["stock"];
                if (boot(level, seed, false)["stock"] == designed && deck::this_deck &&
                    deck::this_deck->deals_made == 1)
                    ++off_equal;
                boot(level, seed, true);
                if (deck::this_deck) deals += deck::this_deck->deals_made;
                const json r = ask({{"cmd", "solve"}, {"budget_ms", 1000}});
                if (r.value("verdict", "") != "won") {
                    failed += " " + std::to_string(level) + "/" + std::to_string(seed) + ":" +
                              r.value("verdict", "?");
                    continue;
                }
                ++won;
                if (replay(r["line"]))
                    ++replayed;
                else
                    failed += " " + std::to_string(level) + "/" + std::to_string(seed) + ":replay";
            }
    }
    pellavo::Engine::shutdown();
    std::printf(
        "%s: %d boards, solver won %d, replayed to a win %d, %.2f deals a board, switch off equal to "
        "the designed deal %d; not won:%s\n",
        rule, boards, won, replayed, boards ? static_cast<double>(deals) / boards : 0.0, off_equal,
        failed.empty() ? " none" : failed.c_str());
    state.counters["boards"] = boards;
    state.counters["won"] = won;
    state.counters["replayed"] = replayed;
    state.counters["deals_mean"] = boards ? static_cast<double>(deals) / boards : 0.0;
    state.counters["off_equal"] = off_equal;
}

json deal_generated(deck::main_rule rule, int i, bool winnable) {
    pellavo::Engine::shutdown();
    fs::remove_all(data_dir());
    fs::create_directories(data_dir());
    pellavo::EngineConfig config;
    config.data_dir = data_dir();
    config.seed = static_cast<std::uint64_t>(5000 + i);
    pellavo::Engine::boot(config);
    DataManager::set_data_dir(data_dir());
    DataManager::reset();
    // A player past the lessons: a lesson's hint holds the stock until its card is tapped.
    DataManager::Data.Tutorials.fill(true);
    if (winnable) pellavo::prefs().set_int(deck::kWinnableDealsKey, 1);
    auto s = std::make_shared<board::scene_design>();
    s->name = "bench";
    s->main_rule_selected = rule;
    s->boards_to_use_selected = deck::boards_to_use::current_only;
    s->board = bench::dealt_row_board("bench_winnable", 4, 7 + i % 7);
    s->deck_card_left = 24;
    s->current_bonus_quantity = {0, 0, 0, 0};
    board::build_play_scene(s);
    ask({{"cmd", "advance"}, {"seconds", 5.0}});
    return settle();
}

void run_generated(benchmark::State& state, deck::main_rule rule, const char* name) {
    setup();
    int boards = 0, won = 0, replayed = 0, deals = 0, off_equal = 0, dealt_again = 0;
    std::string failed;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            ++boards;
            const json designed = deal_generated(rule, i, false)["stock"];
            if (deal_generated(rule, i, false)["stock"] == designed && deck::this_deck &&
                deck::this_deck->deals_made == 1)
                ++off_equal;
            deal_generated(rule, i, true);
            if (deck::this_deck) {
                deals += deck::this_deck->deals_made;
                dealt_again += deck::this_deck->deals_made > 1 ? 1 : 0;
            }
            const json r = ask({{"cmd", "solve"}, {"budget_ms", 1000}});
            if (r.value("verdict", "") != "won") {
                failed += " " + std::to_string(i) + ":" + r.value("verdict", "?");
                continue;
            }
            ++won;
            if (replay(r["line"]))
                ++replayed;
            else
                failed += " " + std::to_string(i) + ":replay";
        }
    }
    pellavo::Engine::shutdown();
    std::printf(
        "%s, generated boards: %d boards, dealt again %d, solver won %d, replayed to a win %d, %.2f deals a "
        "board, switch off equal to the designed deal %d; not won:%s\n",
        name, boards, dealt_again, won, replayed, boards ? static_cast<double>(deals) / boards : 0.0,
        off_equal, failed.empty() ? " none" : failed.c_str());
    state.counters["boards"] = boards;
    state.counters["dealt_again"] = dealt_again;
    state.counters["won"] = won;
    state.counters["replayed"] = replayed;
    state.counters["deals_mean"] = boards ? static_cast<double>(deals) / boards : 0.0;
    state.counters["off_equal"] = off_equal;
}

void BM_Winnable_generated_chain(benchmark::State& state) {
    run_generated(state, deck::main_rule::chain, "chain");
}
void BM_Winnable_generated_sum13(benchmark::State& state) {
    run_generated(state, deck::main_rule::sum13, "sum13");
}
void BM_Winnable_generated_matchSameRank(benchmark::State& state) {
    run_generated(state, deck::main_rule::matchSameRank, "matchSameRank");
}

void BM_Winnable_chain(benchmark::State& state) { run(state, 1, "chain"); }
void BM_Winnable_sum13(benchmark::State& state) { run(state, 2, "sum13"); }
void BM_Winnable_matchSameRank(benchmark::State& state) { run(state, 3, "matchSameRank"); }

}  // namespace

// Goal: every board won by the solver's own line, and every switch-off deal the designed one.
BENCHMARK(BM_Winnable_chain)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Winnable_sum13)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Winnable_matchSameRank)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Winnable_generated_chain)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Winnable_generated_sum13)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Winnable_generated_matchSameRank)->Iterations(1)->Unit(benchmark::kSecond);
