// Winnable deals at scale: for each rule, 200 seeded boards of the shipped levels (the 20 levels
// of the rule's area, 10 seeds each) dealt by the real game headless with the winnable-deals
// switch on, the kept deal solved with a large budget and its line replayed tap by tap through
// the protocol; and the same seeds with the switch off, whose deal must equal the designed one (a
// second boot of the seed). Each set prints the share of boards by the deals they took (up to
// the bound, where the last deal is kept unproved), how long the judging of a board took, and
// how many kept deals won. PELLAVO_WINNABLE_SEEDS sets the seeds per level (default 10).
//
// The shipped levels are winnable on their first deal almost always, so two more sets deal 200
// generated boards of 28 to 52 cards per rule with no boosters: one with a stock of 24, where
// some first deals have no line the solver finds, and one with a stock so short that most first
// deals are lost, where the bound is met if anywhere.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

// What one set of boards did with the switch on: how many deals each board took (the bound
// included), how long judging them took, and whether the kept deal wins when replayed.
struct Tally {
    int boards = 0, won = 0, replayed = 0, deals = 0, off_equal = 0, kept_unproved = 0;
    std::map<int, int> by_deals;  // deals made -> boards
    std::vector<double> judge_ms;
    std::string failed;

    void add_deal(int deals_made, double ms) {
        deals += deals_made;
        ++by_deals[deals_made];
        if (deals_made >= deck::kMaxDeals) ++kept_unproved;
        judge_ms.push_back(ms);
    }
    // The kept deal, searched far longer than the judge may; a win is replayed through the game.
    void add_replay(const std::string& name) {
        const json r = ask({{"cmd", "solve"}, {"budget_nodes", 2000000}});
        if (r.value("verdict", "") != "won") {
            failed += " " + name + ":" + r.value("verdict", "?");
            return;
        }
        ++won;
        if (replay(r["line"]))
            ++replayed;
        else
            failed += " " + name + ":replay";
    }
    void report(benchmark::State& state, const std::string& title) {
        std::sort(judge_ms.begin(), judge_ms.end());
        auto at = [&](double q) {
            if (judge_ms.empty()) return 0.0;
            return judge_ms[static_cast<std::size_t>(q * static_cast<double>(judge_ms.size() - 1))];
        };
        // Boards by the deals they took: 1, 2, 3-4, 5-8, 9-16, 17 up to the bound, and the bound.
        const int edges[] = {1, 2, 4, 8, 16, deck::kMaxDeals - 1, deck::kMaxDeals};
        std::string shares;
        int from = 1;
        for (int edge : edges) {
            int n = 0;
            for (const auto& [k, count] : by_deals)
                if (k >= from && k <= edge) n += count;
            const std::string range =
                from == edge ? std::to_string(edge) : std::to_string(from) + "-" + std::to_string(edge);
            char cell[80];
            std::snprintf(cell, sizeof cell, " %s%s %.1f %%", range.c_str(),
                          edge == deck::kMaxDeals ? " (kept unproved)" : "",
                          boards ? 100.0 * n / boards : 0.0);
            shares += cell;
            from = edge + 1;
        }
        std::printf(
            "%s: %d boards, %.2f deals a board; boards by deals made:%s; judging a board p50 %.2f ms, p99 "
            "%.2f ms, max %.2f ms; kept deal won by the solver %d, replayed to a win %d; switch off equal to "
            "the "
            "designed deal %d; not won:%s\n",
            title.c_str(), boards, boards ? static_cast<double>(deals) / boards : 0.0, shares.c_str(),
            at(0.5), at(0.99), judge_ms.empty() ? 0.0 : judge_ms.back(), won, replayed, off_equal,
            failed.empty() ? " none" : failed.c_str());
        state.counters["boards"] = boards;
        state.counters["won"] = won;
        state.counters["replayed"] = replayed;
        state.counters["deals_mean"] = boards ? static_cast<double>(deals) / boards : 0.0;
        state.counters["kept_unproved"] = kept_unproved;
        state.counters["off_equal"] = off_equal;
        state.counters["judge_p99_ms"] = at(0.99);
    }
};

// The judging of one board start (every deal it takes), timed around the game's own judge.
double g_judge_ms = 0;
void time_the_judge() {
    static const auto judge = deck::deal_is_winnable;
    static bool done = false;
    if (done) return;
    done = true;
    deck::deal_is_winnable = [](deck& d) {
        const auto start = std::chrono::steady_clock::now();
        const bool won = judge(d);
        g_judge_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return won;
    };
}

void run(benchmark::State& state, int area, const char* rule) {
    setup();
    time_the_judge();
    const char* env = std::getenv("PELLAVO_WINNABLE_SEEDS");
    const int seeds = env ? std::max(1, std::atoi(env)) : 10;
    Tally t;
    for (auto _ : state) {
        for (int k = 1; k <= 20; ++k)
            for (int seed = 1; seed <= seeds; ++seed) {
                const int level = (area - 1) * 20 + k;
                ++t.boards;
                const json designed = boot(level, seed, false)["stock"];
                if (boot(level, seed, false)["stock"] == designed && deck::this_deck &&
                    deck::this_deck->deals_made == 1)
                    ++t.off_equal;
                g_judge_ms = 0;
                boot(level, seed, true);
                if (!deck::this_deck) continue;
                t.add_deal(deck::this_deck->deals_made, g_judge_ms);
                t.add_replay(std::to_string(level) + "/" + std::to_string(seed));
            }
    }
    pellavo::Engine::shutdown();
    t.report(state, rule);
}

json deal_generated(deck::main_rule rule, int i, bool winnable, int stock) {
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
    auto b = bench::dealt_row_board("bench_winnable", 4, 7 + i % 7);
    b->level_script.totalCard = stock;
    s->board = b;
    s->deck_card_left = stock;
    s->current_bonus_quantity = {0, 0, 0, 0};
    board::build_play_scene(s);
    ask({{"cmd", "advance"}, {"seconds", 5.0}});
    return settle();
}

void run_generated(benchmark::State& state, deck::main_rule rule, const char* name, int stock) {
    setup();
    time_the_judge();
    Tally t;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            ++t.boards;
            const json designed = deal_generated(rule, i, false, stock)["stock"];
            if (deal_generated(rule, i, false, stock)["stock"] == designed && deck::this_deck &&
                deck::this_deck->deals_made == 1)
                ++t.off_equal;
            g_judge_ms = 0;
            deal_generated(rule, i, true, stock);
            if (!deck::this_deck) continue;
            t.add_deal(deck::this_deck->deals_made, g_judge_ms);
            t.add_replay(std::to_string(i));
        }
    }
    pellavo::Engine::shutdown();
    t.report(state, std::string(name) + ", generated boards, stock " + std::to_string(stock));
}

void BM_Winnable_chain(benchmark::State& state) { run(state, 1, "chain"); }
void BM_Winnable_sum13(benchmark::State& state) { run(state, 2, "sum13"); }
void BM_Winnable_matchSameRank(benchmark::State& state) { run(state, 3, "matchSameRank"); }

void BM_Winnable_generated_chain(benchmark::State& state) {
    run_generated(state, deck::main_rule::chain, "chain", 24);
}
void BM_Winnable_generated_sum13(benchmark::State& state) {
    run_generated(state, deck::main_rule::sum13, "sum13", 24);
}
void BM_Winnable_generated_matchSameRank(benchmark::State& state) {
    run_generated(state, deck::main_rule::matchSameRank, "matchSameRank", 24);
}
// A short stock, where most first deals are lost: the redeal's bound is met here if anywhere.
void BM_Winnable_short_chain(benchmark::State& state) {
    run_generated(state, deck::main_rule::chain, "chain", 10);
}
void BM_Winnable_short_sum13(benchmark::State& state) {
    run_generated(state, deck::main_rule::sum13, "sum13", 10);
}
void BM_Winnable_short_matchSameRank(benchmark::State& state) {
    run_generated(state, deck::main_rule::matchSameRank, "matchSameRank", 10);
}

}  // namespace

// Goal: every kept deal won by the solver's own line, a kept unproved deal rare, and every
// switch-off deal the designed one.
BENCHMARK(BM_Winnable_chain)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Winnable_sum13)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Winnable_matchSameRank)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Winnable_generated_chain)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Winnable_generated_sum13)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Winnable_generated_matchSameRank)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Winnable_short_chain)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Winnable_short_sum13)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Winnable_short_matchSameRank)->Iterations(1)->Unit(benchmark::kSecond);
