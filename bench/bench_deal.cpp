// Dealing and landing a 52-card board headless, from Restart to the last landing, at the fixed
// step. Reports how many times faster than real time it runs (the goal is 500 or more).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "board/board_template.hpp"
#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/time.hpp"
#include "profile/data_manager.hpp"

namespace {

std::shared_ptr<board::scene_design> fifty_two_card_scene() {
    // Four rows of 13 overlapping cards, each row nearer than the one above.
    auto b = std::make_shared<board::board_template>();
    b->name = "bench52";
    b->level_script.totalCard = 24;
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 13; ++i) {
            board::card_design c;
            c.name = "c" + std::to_string(r) + "_" + std::to_string(i);
            c.position = {-7.2f + 1.2f * i + 0.6f * (r % 2), 3.0f - 1.3f * r, -0.1f * r};
            c.big_radius = 0.5f;
            c.small_radius = 0.2f;
            c.overlap_small = {{-0.6f, 0.9f}, {0.6f, 0.9f}, {-0.6f, -0.9f}, {0.6f, -0.9f}};
            b->cards.push_back(c);
        }
    auto s = std::make_shared<board::scene_design>();
    s->boards_to_use_selected = deck::boards_to_use::current_only;
    s->board = b;
    s->deck_card_left = 24;
    s->useMinimumAmountOfDecksToFillBoardAndBottomDeck = true;
    return s;
}

void BM_DealAndLand52(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "pellavo-bench-deal";
    pellavo::set_log_verbose(false);
    auto scene = fifty_two_card_scene();
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pellavo::EngineConfig config;
        config.data_dir = dir;
        config.seed = 11;
        pellavo::Engine::boot(config);
        DataManager::reset();
        deck* d = board::build_play_scene(scene);
        state.ResumeTiming();

        const auto t0 = std::chrono::steady_clock::now();
        const double sim0 = pellavo::time().time;
        // The first frame runs Restart; stop at the frame of the last (shared) landing.
        int frames = 0;
        do {
            pellavo::Engine::step(pellavo::kFixedStep);
            ++frames;
        } while (!d->first_landing_done() && frames < 1000);
        simulated += pellavo::time().time - sim0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!d->first_landing_done()) state.SkipWithError("the deal never landed");

        state.PauseTiming();
        pellavo::Engine::shutdown();
        state.ResumeTiming();
    }
    state.counters["times_real_time"] = wall > 0 ? simulated / wall : 0;
}

}  // namespace

BENCHMARK(BM_DealAndLand52)->Unit(benchmark::kMillisecond);
