#pragma once
// The desktop host's frame loop. Screenshot runs step fixed frames and draw each. A window
// draws only when something changed: between changes it sleeps in SDL_WaitEventTimeout until
// input or the engine's next timer, and the time slept passes in the engine without frames.
// While frames run, vsync paces them; without it (or when the driver ignores it) the loop
// sleeps off what is left of a 60 fps frame, so it never spins.
#include <SDL.h>

#include <cstdint>

#include "platform/sdl/sdl_host.hpp"

namespace pellavo::sdl {

class Drawer;

class FrameLoop {
  public:
    FrameLoop(const HostOptions& options, SDL_Window* window, SDL_Renderer* renderer, Drawer& drawer);
    // Until the window closes (or the options' frames, seconds or screenshot say): an exit code.
    int run();

  private:
    // Sleeps while nothing is going on, then reads every event waiting; false once the window
    // is to close.
    bool take_events();
    // One event to the engine (window events to the loop); false when the window is to close.
    bool take(const SDL_Event& e);
    // Steps the engine when its next work is due or input came; whether it stepped.
    bool step_engine(Uint64 now);
    // Draws and shows a frame when anything changed since the last.
    void draw_if_changed();
    // PELLAVO_VERBOSE=1 lines: when the scene comes to rest (stays idle for a second), with the
    // frames and CPU it took to get there; bench/desktop.sh reads them.
    void watch_rest(Uint64 now);
    // A second at rest: the drawer's scaled copies are let go, and the heap's free pages.
    void let_go_at_rest(Uint64 now);
    // Sleeps off what is left of the frame, and logs the frame rate now and then.
    void pace(Uint64 now);
    double seconds_since(Uint64 mark) const;

    const HostOptions& options_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    Drawer& drawer_;
    HostOptions::Stats local_stats_;
    HostOptions::Stats& stats_;
    const bool shooting_;
    const double freq_;
    const double min_frame_;
    const Uint64 began_;
    Uint64 last_;
    Uint64 rate_mark_;
    std::uint64_t drawn_revision_ = 0;
    bool must_draw_ = true;  // the first frame, an expose, a resize
    bool was_idle_ = false;  // the last turn ended with nothing going on
    bool input_ = false;     // input came this turn
    int frame_ = 0;

    struct Calm {
        Uint64 at = 0;
        long ms = 0;
        int presents = 0;
        int steps = 0;
        double cpu = 0;
        double cpu_all = 0;  // from exec, children included
        bool on = false;     // the board has been calm since `at`
    };
    bool rested_ = false;
    double first_cpu_ = 0;
    Calm calm_;
    Calm last_rest_;  // for the later rests' lines
    Uint64 idle_since_ = 0;
    bool undrawn_dropped_ = false;
};

}  // namespace pellavo::sdl
