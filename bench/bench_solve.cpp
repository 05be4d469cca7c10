// Solve time over many dealt boards per rule: each deal is a 52-card board dealt by the real game
// headless with its own seed, then solved once from the position after the first draw. The
// counters give the verdicts and the time distribution (p50, p90, p99, max in milliseconds).
// PELLAVO_SOLVE_DEALS sets the number of deals (default 1000); PELLAVO_SOLVE_CHARGES the charges
// of each booster kind the boards carry (default 1; with any, destroy_one keeps a board from a
// proved `lost`, since it is tried on free cards only); PELLAVO_SOLVE_STOCK the stock's cards
// (default 24; a short stock gives many lost deals, so the `lost` proofs show); PELLAVO_SOLVE_ROWS
// the board's rows (default 4: 28 to 52 cards; 1 gives 7 to 13); PELLAVO_SOLVE_NODES a budget
// in positions instead of 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "board/board_template.hpp"
#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "profile/data_manager.hpp"
#include "row_board.hpp"
#include "solver/solver.hpp"

namespace {

void run(benchmark::State& state, deck::main_rule rule) {
    const char* env = std::getenv("PELLAVO_SOLVE_DEALS");
    const int deals = env ? std::max(1, std::atoi(env)) : 1000;
    const char* charges_env = std::getenv("PELLAVO_SOLVE_CHARGES");
    const int charges = charges_env ? std::max(0, std::atoi(charges_env)) : 1;
    const char* stock_env = std::getenv("PELLAVO_SOLVE_STOCK");
    const int stock = stock_env ? std::max(2, std::atoi(stock_env)) : 24;
    const char* rows_env = std::getenv("PELLAVO_SOLVE_ROWS");
    const int rows = rows_env ? std::clamp(std::atoi(rows_env), 1, 4) : 4;
    const char* nodes_env = std::getenv("PELLAVO_SOLVE_NODES");
    const std::int64_t node_budget = nodes_env ? std::max<std::int64_t>(1, std::atoll(nodes_env)) : 0;
    std::vector<double> ms;
    int won = 0, lost = 0, unknown = 0;
    std::int64_t won_nodes = 0, lost_nodes = 0, max_lost_nodes = 0;
    for (auto _ : state) {
        for (int i = 0; i < deals; ++i) {
            pellavo::EngineConfig config;
            config.data_dir = std::filesystem::temp_directory_path() / "pellavo-bench-solve";
            config.seed = static_cast<std::uint64_t>(1000 + i);
            pellavo::Engine::boot(config);
            DataManager::reset();
            auto s = std::make_shared<board::scene_design>();
            s->name = "bench";
            s->main_rule_selected = rule;
            s->boards_to_use_selected = deck::boards_to_use::current_only;
            // 28 to 52 cards: four rows of 7 to 13 (fewer rows, smaller boards).
            s->board = bench::dealt_row_board("bench_solve", rows, 7 + i % 7);
            s->deck_card_left = stock;
            s->current_bonus_quantity = {charges, charges, charges, charges};
            deck* d = board::build_play_scene(s);
            pellavo::Engine::advance(5.0);
            // The first board of a new profile opens its goals window: answer it.
            if (d && d->goals_window_is_open)
                if (pellavo::Button* ok = d->goals_ok_button.get()) {
                    ok->click();
                    pellavo::Engine::advance(3.0);
                }
            if (!d || !d->game_started) {
                state.SkipWithError("the board did not deal");
                return;
            }
            solver::Budget b;
            // Bounded by time here, as the figures in the README are; the positions are not capped
            // below what 50 ms can reach. With PELLAVO_SOLVE_NODES, by positions alone, so the
            // verdicts are the same on any machine.
            b.ms = node_budget ? std::numeric_limits<double>::infinity() : 50;
            b.nodes = node_budget ? node_budget : 2'000'000;
            const solver::Result r = solver::solve(solver::from_live(*d), b);
            ms.push_back(r.ms);
            if (r.verdict == solver::Verdict::won) won_nodes += r.nodes;
            if (r.verdict == solver::Verdict::lost) {
                lost_nodes += r.nodes;
                max_lost_nodes = std::max(max_lost_nodes, r.nodes);
            }
            (r.verdict == solver::Verdict::won    ? won
             : r.verdict == solver::Verdict::lost ? lost
                                                  : unknown) += 1;
            pellavo::Engine::shutdown();
        }
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
    state.counters["won"] = won;
    state.counters["lost"] = lost;
    state.counters["unknown"] = unknown;
    state.counters["unknown_share"] = static_cast<double>(unknown) / static_cast<double>(ms.size());
    // Nodes per proof: the work a verdict took, apart for wins and for `lost` proofs.
    state.counters["nodes_per_won"] = won ? static_cast<double>(won_nodes) / won : 0.0;
    state.counters["nodes_per_lost"] = lost ? static_cast<double>(lost_nodes) / lost : 0.0;
    state.counters["max_lost_nodes"] = static_cast<double>(max_lost_nodes);
    state.counters["p50_ms"] = at(0.5);
    state.counters["p90_ms"] = at(0.9);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
}

void BM_Solve_chain(benchmark::State& state) { run(state, deck::main_rule::chain); }
void BM_Solve_sum13(benchmark::State& state) { run(state, deck::main_rule::sum13); }
void BM_Solve_matchSameRank(benchmark::State& state) { run(state, deck::main_rule::matchSameRank); }

}  // namespace

// Goal: most deals decided well under 50 ms (p90 under 50 ms, few `unknown`).
BENCHMARK(BM_Solve_chain)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Solve_sum13)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Solve_matchSameRank)->Iterations(1)->Unit(benchmark::kMillisecond);
