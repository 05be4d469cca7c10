/*
 * Drives the game frame by frame and owns the clock that `time()` hands out. `boot` first wipes
 * all state through `shutdown`, then sets up folders, store, random seed and wall clock; after
 * that `step` moves the clock and runs each subsystem in a fixed order. Between frames a host can
 * ask `next_work_in` how long it may wait, then report the wait to `skip_idle`, which moves the
 * same clocks without a frame.
 */
#include "platform/engine.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/audio.hpp"
#include "platform/clock.hpp"
#include "platform/data_dir.hpp"
#include "platform/input.hpp"
#include "platform/kv_store.hpp"
#include "platform/random.hpp"
#include "platform/resources.hpp"
#include "platform/routine.hpp"
#include "platform/scene.hpp"
#include "platform/time.hpp"
#include "platform/tween.hpp"

namespace pellavo {

namespace {
Time g_time;
bool g_booted = false;

struct FrameGuard {
    FrameGuard() { detail::set_in_frame(true); }
    ~FrameGuard() { detail::set_in_frame(false); }
};
}  // namespace

Time& time() { return g_time; }

void Engine::shutdown() {
    detail::clear_routines();
    TweenManager::clear();
    World::current().clear_all();
    // Cleared a second time to drop any routine or tween started while the world was being
    // emptied.
    detail::clear_routines();
    TweenManager::clear();
    detail::input_reset();
    detail::clear_scene_registry();
    g_time = Time{};
    g_booted = false;
}

void Engine::boot(const EngineConfig& config) {
    shutdown();
    if (!config.assets_dir.empty()) set_assets_dir(config.assets_dir);
    if (!config.data_dir.empty()) set_data_dir(config.data_dir);
    // Comes after `set_data_dir`, because `data_dir()` creates and returns whichever folder is set
    // at that moment.
    open_prefs(data_dir());
    std::uint64_t seed = config.seed;
    if (seed == 0)
        seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    random_seed(seed);
    if (config.now)
        set_wall_clock(*config.now);
    else
        use_system_clock();
    g_booted = true;
}

bool Engine::booted() { return g_booted; }

World& Engine::world() { return World::current(); }

void Engine::step(float dt) {
    if (dt < 0) dt = 0;
    Time& t = g_time;
    t.unscaled_delta_time = dt;
    // With dt 0.02 and a time scale of 0.5, `time` gains 0.01 while `unscaled_time` and the wall
    // clock gain 0.02.
    t.delta_time = dt * t.time_scale;
    // Smoothed like a short moving average, so one slow frame does not jolt motion.
    t.smooth_delta_time =
        t.frame_count == 0 ? t.delta_time : t.smooth_delta_time * 0.8f + t.delta_time * 0.2f;
    t.time += t.delta_time;
    t.unscaled_time += dt;
    t.frame_count += 1;
    detail::advance_wall_clock(dt);

    FrameGuard guard;
    detail::input_begin_frame();
    World::current().update_components();
    detail::resume_routines();
    TweenManager::update(t.delta_time, t.unscaled_delta_time);
    audio_device().update(dt);
    detail::input_end_frame();
    // The flag has to drop before the scene load, which counts as outside the frame; the guard
    // still clears it if a handler throws.
    detail::set_in_frame(false);
    detail::run_pending_scene_load();
    World::current().collect_garbage();
}

double Engine::next_work_in() {
    if (!g_booted) return std::numeric_limits<double>::infinity();
    if (detail::input_pending() || detail::scene_load_pending() || TweenManager::any_running()) return 0;
    const double routines = detail::next_routine_wake();
    if (routines <= 0) return 0;
    return std::min(routines, World::current().next_update_in());
}

// Mirrors the conditions in `next_work_in`, so a new reason to stay awake belongs in both.
std::vector<std::string> Engine::busy_with() {
    std::vector<std::string> out;
    if (!g_booted) return out;
    if (detail::input_pending()) out.push_back("input waiting");
    if (detail::scene_load_pending()) out.push_back("scene load waiting");
    if (TweenManager::any_running()) out.push_back("tweens running");
    if (detail::next_routine_wake() <= 0) out.push_back("a routine waits for a frame");
    for (auto& c : World::current().busy_components()) out.push_back(std::move(c));
    return out;
}

std::uint64_t Engine::revision() { return detail::g_revision; }

void Engine::skip_idle(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negatives.
    if (!(seconds > 0)) return;
    Time& t = g_time;
    t.time += seconds * t.time_scale;
    t.unscaled_time += seconds;
    detail::advance_wall_clock(seconds);
    audio_device().update(seconds);
}

void Engine::advance(double seconds, float dt) {
    if (!(seconds > 0)) return;
    // A part of a frame is a whole frame, however small.
    const double end = g_time.unscaled_time + seconds - 1e-9;
    // Steps at least once: 0.02 s at 1/60 takes two frames and ends near 0.033. The tiny allowance
    // in `end` keeps rounding from adding an extra frame.
    do step(dt);
    while (g_time.unscaled_time < end);
}

}  // namespace pellavo
