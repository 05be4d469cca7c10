// One headless frame of a busy board: 200 sprites with a small component each, 200 live tweens
// and 50 routines waiting on the next frame or on a short timer. Goal: under 50 us on one core.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/routine.hpp"
#include "platform/tween.hpp"

using namespace pellavo;

namespace {

struct Spin : Component {
    float phase = 0;
    void update() override { phase += 0.01f; }
};

struct Ticker : Component {
    int ticks = 0;
    Routine every_frame() {
        for (;;) {
            co_await next_frame();
            ++ticks;
        }
    }
    Routine every_tenth() {
        for (;;) {
            co_await wait_seconds(0.1f);
            ++ticks;
        }
    }
};

void BM_Frame(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / ("pellavo_bench_" + std::to_string(::getpid()));
    EngineConfig cfg;
    cfg.data_dir = data;
    cfg.seed = 1;
    cfg.now = 1700000000.0;
    Engine::boot(cfg);

    auto* board = GameObject::create("Board");
    for (int i = 0; i < 200; ++i) {
        auto* card = GameObject::create("card_" + std::to_string(i), &board->transform());
        card->transform().set_position({(i % 20) * 0.5f - 5, (i / 20) * 0.5f - 2.5f, i * 0.01f});
        card->add_component<SpriteRenderer>();
        card->add_component<Spin>();
        // Endless, so the count stays at 200 however long the benchmark runs.
        tween::move(card->transform(), {0, 0.2f, 0}, 0.5f)->set_relative().set_loops(-1, LoopType::Yoyo);
    }
    auto* clock = GameObject::create("Clock");
    for (int i = 0; i < 50; ++i) {
        auto* t = clock->add_component<Ticker>();
        start_routine(*t, i % 2 ? t->every_frame() : t->every_tenth());
    }
    Engine::step(kFixedStep);  // first frame runs start() everywhere

    for (auto _ : state) Engine::step(kFixedStep);

    state.counters["tweens"] = static_cast<double>(live_tween_count());
    state.counters["routines"] = static_cast<double>(running_routine_count());
    Engine::shutdown();
    fs::remove_all(data);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
