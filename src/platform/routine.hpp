#pragma once
// Timed routines as C++20 coroutines.
//
//   Routine deck::FlipTheFirstCard() { co_await wait_seconds(0.2f); ...; }
//   start_routine(*this, FlipTheFirstCard());
//
// The body runs up to its first co_await inside the call that creates it. A started routine is
// resumed by the engine once per frame when what it waits for is done, after every update(). It
// stops (its frame is destroyed) when the owner component's object is deactivated or destroyed,
// or when stopped by hand.
#include <cstdint>
#include <memory>

#include "platform/coroutine.hpp"
#include "platform/object.hpp"

namespace pellavo {

class Tween;

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class Wait { none, frame, seconds, seconds_realtime, tween, child };

    struct promise_type {
        Wait wait = Wait::none;
        double wake_time = 0;          // for seconds waits, in (scaled or real) engine time
        std::uint64_t frame_mark = 0;  // frame it suspended in; no wait ends in that frame
        std::shared_ptr<Tween> tween;  // for tween waits
        Handle child;                  // for a nested routine
        Handle parent;                 // set on a child
        bool done = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    bool done() const { return !handle_ || handle_.promise().done; }
    Handle release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }

    // co_await another routine: the caller waits until it has finished.
    bool await_ready() const noexcept { return done(); }
    void await_suspend(std::coroutine_handle<promise_type> caller) noexcept;
    void await_resume() const noexcept {}

  private:
    Handle handle_;
};

// Identifies a started routine, to stop it by hand.
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

// Starts a routine on the owner's object. A routine that already finished in its first step is
// dropped. Starting on an inactive object drops it too, like the engine refuses it.
RoutineId start_routine(Component& owner, Routine routine);
void stop_routine(RoutineId id);
void stop_all_routines(Component& owner);
bool routine_running(RoutineId id);
// How many routines are running (for tests and the frame benchmark).
std::size_t running_routine_count();

// Awaitables.
struct WaitSeconds {
    float seconds;
    bool realtime = false;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};
struct TweenDone {
    std::shared_ptr<Tween> tween;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits in scaled time (time_scale 0 pauses it).
inline WaitSeconds wait_seconds(float s) { return {s, false}; }
inline WaitSeconds wait_seconds_realtime(float s) { return {s, true}; }
inline NextFrame next_frame() { return {}; }
inline TweenDone tween_done(std::shared_ptr<Tween> t) { return {std::move(t)}; }

namespace detail {
// Called by the engine once per frame after update().
void resume_routines();
// Seconds of real time until a routine next wakes: 0 when one waits for a frame or a tween,
// infinity when none runs.
double next_routine_wake();
// Called when an object is deactivated or destroyed.
void stop_routines_of_object(const GameObject& obj);
void clear_routines();
}  // namespace detail

}  // namespace pellavo
