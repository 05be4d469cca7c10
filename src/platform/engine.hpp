#pragma once
// The frame loop. Hosts (desktop or headless) call step() once per frame.
//
// One frame: time advances; queued input is delivered; start() and update() run on every active
// component in creation order; routines resume; tweens advance; the audio device advances; a
// pending scene load runs; destroyed objects are freed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/object.hpp"

namespace pellavo {

struct EngineConfig {
    std::filesystem::path data_dir;    // empty: the default per-user data dir
    std::filesystem::path assets_dir;  // empty: leave as set
    std::uint64_t seed = 0;            // 0: seeded from the system clock
    std::optional<double> now;         // fixed wall clock start, else the system clock
};

class Engine {
  public:
    // Resets everything (objects, routines, tweens, input, time) and applies the config.
    static void boot(const EngineConfig& config);
    // Advances one frame by dt real seconds.
    static void step(float dt);
    // Steps fixed frames of 1/60 s until at least `seconds` of engine time have passed.
    static void advance(double seconds, float dt = 1.0f / 60.0f);
    static World& world();

    // For hosts that draw only on change (the desktop); the headless host and automation step
    // fixed frames whatever these say.
    // Real seconds until the engine next has work: 0 when a frame is due now (a tween runs, a
    // routine waits for a frame or a tween, an update() has work, input or a scene load
    // waits), else the time to the soonest timed wait, infinity at rest.
    static double next_work_in();
    // What keeps next_work_in() at 0, one line each ("tweens running", "path: Type"), for
    // PELLAVO_VERBOSE runs of a scene that never comes to rest.
    static std::vector<std::string> busy_with();
    // Moves whenever something that may be drawn changes; a host draws when it moved.
    static std::uint64_t revision();
    // Lets real seconds pass at rest without a frame: the clocks advance, nothing runs.
    static void skip_idle(double seconds);
    static bool booted();
    // Destroys every object and resets the engine's state (tests).
    static void shutdown();
};

constexpr float kFixedStep = 1.0f / 60.0f;

}  // namespace pellavo
