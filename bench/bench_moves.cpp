// The move search on a full 52-card board: it runs after every change of the board and on every
// draw, so it has to stay cheap. And the board model's apply: a whole game's taps on a dealt
// 52-card board under each rule, undo records included, timed per tap.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/board_template.hpp"
#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "platform/engine.hpp"
#include "profile/data_manager.hpp"
#include "row_board.hpp"
#include "solver/live_board.hpp"

namespace {

deck* deal(deck::main_rule rule) {
    pellavo::EngineConfig config;
    config.data_dir = std::filesystem::temp_directory_path() / "pellavo-bench-moves";
    config.seed = 3;
    pellavo::Engine::boot(config);
    DataManager::reset();
    auto s = std::make_shared<board::scene_design>();
    s->name = "bench";
    s->main_rule_selected = rule;
    s->boards_to_use_selected = deck::boards_to_use::current_only;
    s->board = bench::row_board("bench52", 4, 13);
    s->deck_card_left = 20;
    s->show_goals_window_at_start_selected = show_goals_window_at_start::no;  // straight to play
    deck* d = board::build_play_scene(s);
    pellavo::Engine::advance(5.0);
    return d;
}

void run(benchmark::State& state, deck::main_rule rule) {
    deck* d = deal(rule);
    if (!d || d->cards_on_board.size() != 52 || !d->game_started) {
        state.SkipWithError("the board did not deal");
        return;
    }
    for (auto _ : state) {
        auto moves = d->CheckAllAvaibleMoves(*d->selected_card);
        benchmark::DoNotOptimize(moves);
    }
    pellavo::Engine::shutdown();
}

void BM_CheckAllAvaibleMoves_chain(benchmark::State& state) { run(state, deck::main_rule::chain); }
void BM_CheckAllAvaibleMoves_sum13(benchmark::State& state) { run(state, deck::main_rule::sum13); }
void BM_CheckAllAvaibleMoves_matchSameRank(benchmark::State& state) {
    run(state, deck::main_rule::matchSameRank);
}

// The taps of one game from the deal: the solver's best-ordered move each time (a draw when
// nothing else plays), until the board ends or 200 taps are made.
std::vector<model::Input> game_taps(const model::Board& start) {
    solver::Position p;
    p.board = start;
    std::vector<model::Input> taps;
    std::vector<solver::Move> ms;
    while (taps.size() < 200) {
        solver::moves(p, ms);
        if (ms.empty()) break;
        for (const model::Input& t : ms.front().taps()) taps.push_back(t);
        solver::play(p, ms.front());
        if (p.won()) break;
    }
    return taps;
}

void apply_run(benchmark::State& state, deck::main_rule rule) {
    deck* d = deal(rule);
    if (!d || d->cards_on_board.size() != 52 || !d->game_started) {
        state.SkipWithError("the board did not deal");
        return;
    }
    const model::Board start = solver::from_live(*d).board;
    pellavo::Engine::shutdown();
    const std::vector<model::Input> taps = game_taps(start);
    std::int64_t applied = 0;
    for (auto _ : state) {
        model::Model m(start);
        for (const model::Input& t : taps) {
            model::Events e = model::apply(m, t);
            benchmark::DoNotOptimize(e);
        }
        applied += static_cast<std::int64_t>(taps.size());
    }
    state.counters["taps_per_game"] = static_cast<double>(taps.size());
    state.counters["per_apply"] = benchmark::Counter(
        static_cast<double>(applied), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ModelApply_chain(benchmark::State& state) { apply_run(state, deck::main_rule::chain); }
void BM_ModelApply_sum13(benchmark::State& state) { apply_run(state, deck::main_rule::sum13); }
void BM_ModelApply_matchSameRank(benchmark::State& state) {
    apply_run(state, deck::main_rule::matchSameRank);
}

}  // namespace

// Goal: under 2 microseconds per call on a 52-card board.
BENCHMARK(BM_CheckAllAvaibleMoves_chain)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CheckAllAvaibleMoves_sum13)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CheckAllAvaibleMoves_matchSameRank)->Unit(benchmark::kNanosecond);
// Goal: the model's apply under 1 microsecond per tap on every rule (per_apply, in seconds).
BENCHMARK(BM_ModelApply_chain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelApply_sum13)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelApply_matchSameRank)->Unit(benchmark::kMicrosecond);
