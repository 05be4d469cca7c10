// The move search on a full 52-card board: it runs after every change of the board and on every
// draw, so it has to stay cheap.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "board/board_template.hpp"
#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "platform/engine.hpp"
#include "profile/data_manager.hpp"

namespace {

// Four rows of 13 cards, each row covering the lower edge of the one above, so the free test
// has covering lists to walk.
std::shared_ptr<board::board_template> board_of_52() {
    auto b = std::make_shared<board::board_template>();
    b->name = "bench52";
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 13; ++col) {
            board::card_design c;
            c.name = "c" + std::to_string(row) + "_" + std::to_string(col);
            c.position = {-7.2f + 1.2f * static_cast<float>(col), 3.0f - 1.0f * static_cast<float>(row),
                          -0.1f * static_cast<float>(row)};
            c.big_radius = 0.3f;
            c.small_radius = 0.2f;
            c.overlap_small = {{-0.6f, -0.9f}, {0.6f, -0.9f}};
            b->cards.push_back(c);
        }
    return b;
}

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
    s->board = board_of_52();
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

}  // namespace

// Goal: under 2 microseconds per call on a 52-card board.
BENCHMARK(BM_CheckAllAvaibleMoves_chain)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CheckAllAvaibleMoves_sum13)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CheckAllAvaibleMoves_matchSameRank)->Unit(benchmark::kNanosecond);
