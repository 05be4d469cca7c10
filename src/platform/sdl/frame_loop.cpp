/*
 * Runs the host's main loop: each turn of run() gathers events, may step the engine, draws what
 * changed and sleeps off the rest of the frame. One counter reading taken after the events, `now`,
 * is handed to the stages that measure time, so they agree on when the turn began. was_idle_,
 * settled at the end of step_engine(), ties the stages together: it decides how the next step
 * counts the time slept, and it gates the rest report, the freeing of images and the frame sleep.
 * Screenshot runs skip waiting and pacing and step by a fixed time.
 */
#include "platform/sdl/frame_loop.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <SDL_image.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/sdl/host_clock.hpp"
#include "platform/sdl/host_events.hpp"
#include "platform/sdl/sdl_draw.hpp"
#include "platform/time.hpp"

namespace pellavo::sdl {

namespace {

constexpr float kMaxFrameDt = 0.1f;  // a stall (window drag, breakpoint) does not jump the game
constexpr double kFallbackFps = 60;
constexpr double kHiddenFrame = 0.05;
// At rest the loop still looks up now and then (a clock the engine cannot see, such as the
// wall clock turning a day); each look costs next to nothing.
constexpr double kIdleWake = 1.0;

// Call it after drawing and before SDL_RenderPresent: once a frame is presented, the back buffer's
// contents can no longer be relied on.
bool save_screenshot(SDL_Renderer* r, const std::string& file) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        log_error(std::string("screenshot: ") + SDL_GetError());
        return false;
    }
    // A null rectangle reads the whole output. The pixels go straight into the surface's memory,
    // so the format asked for must be the one the surface was made with.
    bool ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (!ok) log_error(std::string("screenshot: cannot read the frame: ") + SDL_GetError());
    if (ok && IMG_SavePNG(s, file.c_str()) != 0) {
        log_error("screenshot: cannot write " + file + ": " + IMG_GetError());
        ok = false;
    }
    SDL_FreeSurface(s);
    if (ok) log_info("screenshot: wrote " + file + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    return ok;
}

}  // namespace

FrameLoop::FrameLoop(const HostOptions& options, SDL_Window* window, SDL_Renderer* renderer, Drawer& drawer)
    : options_(options),
      window_(window),
      renderer_(renderer),
      drawer_(drawer),
      stats_(options.stats ? *options.stats : local_stats_),
      shooting_(!options.screenshot.empty()),
      freq_(static_cast<double>(SDL_GetPerformanceFrequency())),
      min_frame_(1.0 / kFallbackFps),
      began_(SDL_GetPerformanceCounter()),
      last_(began_),
      rate_mark_(began_) {}

double FrameLoop::seconds_since(Uint64 mark) const { return (SDL_GetPerformanceCounter() - mark) / freq_; }

int FrameLoop::run() {
    try {
        // The count goes up in the loop header, so the screenshot branch's `continue` counts its
        // turn too.
        for (;; ++stats_.turns) {
            if (options_.before_frame) options_.before_frame(stats_.turns);
            if (!take_events()) break;
            const Uint64 now = SDL_GetPerformanceCounter();
            if (options_.seconds > 0 && (now - began_) / freq_ >= options_.seconds) break;
            const bool stepped = step_engine(now);
            if (shooting_) {
                drawer_.draw_frame();
                // Every screenshot turn steps, so frame_ is the number of the frame just drawn:
                // with frames = 3 two are presented and the third is saved. Zero or less still
                // gives one frame.
                if (frame_ >= std::max(1, options_.frames))
                    return save_screenshot(renderer_, options_.screenshot) ? kExitOk : kExitFailed;
                SDL_RenderPresent(renderer_);
                ++stats_.presents;
                continue;
            }
            const int presents = stats_.presents;
            draw_if_changed();
#ifdef __EMSCRIPTEN__
            // The page counts frames and their cost (the loading bar goes at the first).
            if (stats_.presents != presents)
                EM_ASM(
                    {
                        if (Module.pellavoFrame) Module.pellavoFrame($0);
                    },
                    seconds_since(now) * 1000.0);
#else
            (void)presents;
#endif
            watch_rest(now);
            let_go_at_rest(now);
            // The turn's own count is added only after the body, hence the + 1: frames = 1 stops
            // at the end of the turn where turns is still 0. Turns that drew nothing count as
            // well.
            if (options_.frames > 0 && stats_.turns + 1 >= options_.frames) break;
            // No step means the next work lies ahead, so the wait in the next take_events() holds
            // the loop back instead.
            if (stepped) pace(now);
        }
    } catch (const std::exception& e) {
        log_error(std::string("desktop: game code failed in frame ") + std::to_string(frame_) + ": " +
                  e.what());
        return kExitFailed;
    }
    return kExitOk;
}

bool FrameLoop::take(const SDL_Event& e) {
    const bool open = handle_event(e, window_, renderer_, drawer_);
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
         e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)) {
        // The engine's revision has not moved for these, so without the flag draw_if_changed()
        // would leave the window as it is.
        must_draw_ = true;
        drawer_.invalidate();
    }
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION ||
        e.type == SDL_KEYDOWN)
        input_ = true;
    return open;
}

bool FrameLoop::take_events() {
    bool open = true;
    input_ = false;
    SDL_Event e;
    const double work_in = shooting_ ? 0 : Engine::next_work_in();
    // A forced draw skips the wait, so the first frame and an exposed window are not held up.
    if (!shooting_ && !must_draw_ && work_in > 0) {
        // Nothing going on: sleep until an event or the next timer.
        double wait = std::min(work_in, kIdleWake);
        // The hook runs once a turn, so the sleep is kept to a frame's length for it to be called
        // regularly.
        if (options_.before_frame) wait = std::min(wait, min_frame_);
        if (options_.seconds > 0)
            wait = std::min(wait, std::max(0.0, options_.seconds - seconds_since(began_)));
        // Rounded up to whole milliseconds: 16.2 ms waits 17. Rounding down would turn the last
        // fraction before a timer into waits of 0 and a run of empty turns.
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(wait * 1000))))
            if (!take(e)) open = false;
    }
    while (SDL_PollEvent(&e))
        if (!take(e)) open = false;
    return open;
}

bool FrameLoop::step_engine(Uint64 now) {
    if (was_idle_) {
        // Nothing ran since: the time slept passes at rest, up to a frame's worth is kept for
        // the frame that comes next.
        const double elapsed = (now - last_) / freq_;
        // After 0.5 s asleep, 0.483 s is skipped and 0.017 s kept, and last_ moves to 0.017 s
        // before `now`. A sleep shorter than a frame is kept whole.
        const double keep = std::min(elapsed, min_frame_);
        Engine::skip_idle(elapsed - keep);
        last_ = now - static_cast<Uint64>(keep * freq_);
    }
    const double pending = (now - last_) / freq_;
    const bool step = shooting_ || input_ || Engine::next_work_in() <= pending;
    if (step) {
        float dt = shooting_ ? kFixedStep : static_cast<float>(pending);
        last_ = now;
        // last_ has already moved to `now`, so what the clamp cuts off is dropped, not made up
        // later: a pending 0.4 s steps 0.1 s.
        Engine::step(std::clamp(dt, 0.f, kMaxFrameDt));
        ++stats_.steps;
        ++frame_;
    }
    // Asked after the step, since stepping may itself start or finish work.
    was_idle_ = !shooting_ && Engine::next_work_in() > 0;
    return step;
}

void FrameLoop::draw_if_changed() {
    if (!must_draw_ && Engine::revision() == drawn_revision_) return;
    // Noted before drawing, so a change made while the frame is drawn still counts as new next
    // turn.
    drawn_revision_ = Engine::revision();
    must_draw_ = false;
    drawer_.draw_frame();
    drawer_.present();
    if (++stats_.presents == 1) {
        first_cpu_ = cpu_ms();
        log_debug("desktop: first frame shown after " + std::to_string(ms_since_start()) + " ms");
    }
}

void FrameLoop::watch_rest(Uint64 now) {
    if (stats_.presents == 0) return;
    if (!was_idle_) {
        calm_.on = false;
        return;
    }
    if (!calm_.on) {
        // The figures are taken when the calm begins and logged a second later, so the second of
        // waiting does not count in them.
        calm_ = Calm{now,          ms_since_start(),      stats_.presents,
                     stats_.steps, cpu_ms() - first_cpu_, cpu_ms_with_children(),
                     true};
        return;
    }
    // Logging copies calm_ to last_rest_, which makes the frame counts equal and keeps the
    // following idle turns quiet. A calm reached without a new frame is not logged either.
    if ((now - calm_.at) / freq_ < 1.0 || calm_.presents == last_rest_.presents) return;
    char line[240];
    if (!rested_)
        std::snprintf(
            line, sizeof line,
            "desktop: at rest after %ld ms: %d frames drawn, %.0f ms of CPU since the first; %d engine "
            "steps; %.0f ms of CPU since exec",
            calm_.ms, calm_.presents, calm_.cpu, calm_.steps, calm_.cpu_all);
    else
        std::snprintf(
            line, sizeof line,
            "desktop: at rest again after %ld ms: %d frames drawn, %.1f ms of CPU since the last rest",
            calm_.ms, calm_.presents - last_rest_.presents, calm_.cpu_all - last_rest_.cpu_all);
    log_debug(line);
    rested_ = true;
    last_rest_ = calm_;
}

void FrameLoop::let_go_at_rest(Uint64 now) {
    if (!was_idle_) {
        // Zero stands for "not idle". Any busy turn also clears the flag, so each rest frees the
        // images once.
        idle_since_ = 0;
        undrawn_dropped_ = false;
        return;
    }
    if (idle_since_ == 0) {
        idle_since_ = now;
        return;
    }
    if (undrawn_dropped_ || (now - idle_since_) / freq_ < 1.0) return;
    undrawn_dropped_ = true;
    const std::size_t freed = drawer_.let_go_at_rest();
#ifdef __GLIBC__
    malloc_trim(0);  // hand the freed pages back; the heap keeps them otherwise
#endif
    log_debug("desktop: at rest, freed " + std::to_string(freed >> 20) +
              " MB of scaled copies and images; holding " + std::to_string(drawer_.image_bytes() >> 20) +
              " MB of images and " + std::to_string(drawer_.scaled_bytes() >> 20) + " MB of scaled copies");
}

void FrameLoop::pace(Uint64 now) {
    // Drawing and presenting are included, so a present that waited for vsync leaves little to
    // sleep. With 5 ms spent of 16.7, the delay is 11 ms.
    const double spent = (SDL_GetPerformanceCounter() - now) / freq_;
    // A minimised window shows nothing: tick slowly.
    const bool hidden = (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    const double left = (hidden ? kHiddenFrame : min_frame_) - spent;
    // An idle loop does not sleep here: it waits in take_events(), where input can wake it.
    if (left > 0.002 && !was_idle_) SDL_Delay(static_cast<Uint32>(left * 1000));
#ifdef __EMSCRIPTEN__
    // The page shows a frame and passes input only while the loop gives way.
    else if (!was_idle_)
        emscripten_sleep(0);
#endif
    // Frame rate now and then, for PELLAVO_VERBOSE=1 runs.
    if (frame_ % 600 == 0) {
        // pace() runs only after a step, so this comes once per 600 steps. Time at rest in between
        // counts too and lowers the rate.
        const double secs = seconds_since(rate_mark_);
        rate_mark_ = SDL_GetPerformanceCounter();
        log_debug("desktop: " + std::to_string(static_cast<int>(600 / secs + 0.5)) + " frames/s");
        for (const std::string& why : Engine::busy_with()) log_debug("desktop: busy: " + why);
    }
}

}  // namespace pellavo::sdl
