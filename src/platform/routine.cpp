/*
 * Runs coroutines as timed routines, each started one held by an Entry in a single scheduler.
 * Awaiting records the wait in the coroutine's promise; resume_routines checks that record and
 * resumes the innermost coroutine once the wait is over. A nested routine is linked to its caller
 * through child and parent, so its end hands control back up the chain in the same pass. Frames
 * are freed by hand: a Routine owns its frame until start_routine or await_suspend takes it over,
 * and from then on the scheduler does.
 */
#include "platform/routine.hpp"

#include <algorithm>
#include <exception>
#include <limits>

#include "platform/log.hpp"
#include "platform/time.hpp"
#include "platform/tween.hpp"

namespace pellavo {

namespace {

// The handle is the outermost coroutine; nested ones are reached through its promise. The owner
// pointer is just compared, not followed, as the component may be gone.
struct Entry {
    std::uint64_t id = 0;
    Ref<GameObject> object;
    Component* owner = nullptr;
    Routine::Handle handle;
    bool stopped = false;
};

struct Scheduler {
    // Held by pointer so that an Entry keeps its address when a running routine starts another and
    // the vector grows.
    std::vector<std::unique_ptr<Entry>> entries;
    // Starts at 1 because a RoutineId of 0 means no routine.
    std::uint64_t next_id = 1;
    Entry* running = nullptr;
};

Scheduler& scheduler() {
    static Scheduler s;
    return s;
}

// Frees the innermost frame first, since the link to a child is stored in its parent's promise and
// would be lost with it.
void destroy_chain(Routine::Handle h) {
    if (!h) return;
    if (h.promise().child) destroy_chain(h.promise().child);
    h.destroy();
}

bool wait_over(Routine::promise_type& p, std::uint64_t suspend_frame) {
    const Time& t = time();
    switch (p.wait) {
        case Routine::Wait::none:
            return true;
        case Routine::Wait::frame:
            return t.frame_count > suspend_frame;
        case Routine::Wait::seconds:
            // A wait of 0.2 begun at time 10.0 ends in the first later frame whose time is at
            // least 10.2; a wait of 0 still lasts until the next frame.
            return t.frame_count > suspend_frame && t.time >= p.wake_time;
        case Routine::Wait::seconds_realtime:
            return t.frame_count > suspend_frame && t.unscaled_time >= p.wake_time;
        case Routine::Wait::tween:
            return !p.tween || !p.tween->alive() || p.tween->is_complete();
        case Routine::Wait::child:
            // A finished child clears this state from resume_routines, so it is not polled here.
            return false;
    }
    return true;
}

}  // namespace

// The exception ends here: the coroutine goes on to its final suspend and counts as done, so a
// caller awaiting it continues as after a normal finish.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log_error(std::string("routine failed: ") + e.what());
    } catch (...) {
        log_error("routine failed");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) destroy_chain(handle_);
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) destroy_chain(handle_);
}

void Routine::await_suspend(std::coroutine_handle<promise_type> caller) noexcept {
    auto& cp = caller.promise();
    cp.wait = Wait::child;
    cp.child = handle_;
    handle_.promise().parent = caller;
    // The frame now belongs to the chain. Keeping the handle would make this object's destructor
    // free it a second time.
    handle_ = {};
}

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    auto& p = h.promise();
    p.wait = realtime ? Routine::Wait::seconds_realtime : Routine::Wait::seconds;
    p.wake_time = (realtime ? time().unscaled_time : time().time) + seconds;
    p.frame_mark = time().frame_count;
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    h.promise().wait = Routine::Wait::frame;
    h.promise().frame_mark = time().frame_count;
}

bool TweenDone::await_ready() const noexcept { return !tween || !tween->alive() || tween->is_complete(); }

void TweenDone::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    h.promise().wait = Routine::Wait::tween;
    h.promise().tween = tween;
    h.promise().frame_mark = time().frame_count;
}

// On an early return the routine parameter still owns the frame and frees it; after release() the
// scheduler must do so. The caller gets a zero id in the first case.
RoutineId start_routine(Component& owner, Routine routine) {
    if (routine.done()) return {};
    if (!owner.game_object().active_in_hierarchy() || owner.game_object().destroyed()) {
        log_warning("routine not started: object '" + owner.game_object().name() + "' is inactive");
        return {};
    }
    auto& s = scheduler();
    auto e = std::make_unique<Entry>();
    e->id = s.next_id++;
    e->object = Ref<GameObject>(&owner.game_object());
    e->owner = &owner;
    e->handle = routine.release();
    RoutineId id{e->id};
    s.entries.push_back(std::move(e));
    return id;
}

// Leaves the entry in the vector because callers are looping over it; resume_routines erases it
// later.
static void stop_entry(Entry& e) {
    if (e.stopped) return;
    e.stopped = true;
    // A routine that stops itself (deactivating its own object) is freed once it has suspended.
    if (scheduler().running != &e) {
        destroy_chain(e.handle);
        e.handle = {};
    }
}

void stop_routine(RoutineId id) {
    for (auto& e : scheduler().entries)
        if (e->id == id.value) stop_entry(*e);
}

void stop_all_routines(Component& owner) {
    for (auto& e : scheduler().entries)
        if (e->owner == &owner) stop_entry(*e);
}

bool routine_running(RoutineId id) {
    for (auto& e : scheduler().entries)
        if (e->id == id.value && !e->stopped) return true;
    return false;
}

std::size_t running_routine_count() {
    std::size_t n = 0;
    for (auto& e : scheduler().entries)
        if (!e->stopped) ++n;
    return n;
}

namespace detail {

void resume_routines() {
    auto& s = scheduler();
    std::exception_ptr failure;
    // Routines started while this runs wait for the next frame.
    const std::size_t count = s.entries.size();
    // By index, because a resumed body may append entries and invalidate iterators.
    for (std::size_t i = 0; i < count; ++i) {
        Entry* e = s.entries[i].get();
        if (e->stopped) continue;
        if (!e->object) {
            stop_entry(*e);
            continue;
        }
        // Walk down to the innermost routine being waited on.
        Routine::Handle h = e->handle;
        while (h.promise().wait == Routine::Wait::child && h.promise().child) h = h.promise().child;
        auto& p = h.promise();
        if (!wait_over(p, p.frame_mark)) continue;
        mark_changed();
        s.running = e;
        // If A awaits B and B finishes, B's frame is freed and A resumes at once, without losing a
        // frame. The loop ends when a coroutine suspends on a new wait or the outermost one is
        // done.
        while (true) {
            h.promise().wait = Routine::Wait::none;
            h.promise().tween.reset();
            h.resume();
            if (!h.promise().done) break;
            // Read before destroy(), as the promise lives inside the frame being freed.
            Routine::Handle parent = h.promise().parent;
            if (!parent) break;
            h.destroy();
            // Cleared so that destroy_chain cannot free the child again.
            parent.promise().child = {};
            parent.promise().wait = Routine::Wait::none;
            h = parent;
            // The child stopped its own routine during its last step, so the parent must not run.
            if (e->stopped) break;
        }
        s.running = nullptr;
        // final_suspend suspends, so even a finished coroutine keeps its frame until it is
        // destroyed here.
        if (e->stopped || e->handle.promise().done) {
            e->stopped = true;
            destroy_chain(e->handle);
            e->handle = {};
        }
    }
    s.entries.erase(std::remove_if(s.entries.begin(), s.entries.end(),
                                   [](const std::unique_ptr<Entry>& e) { return e->stopped; }),
                    s.entries.end());
    if (failure) std::rethrow_exception(failure);
}

double next_routine_wake() {
    const Time& t = time();
    double soonest = std::numeric_limits<double>::infinity();
    for (auto& e : scheduler().entries) {
        if (e->stopped) continue;
        if (!e->object) return 0;  // stopped next frame
        Routine::Handle h = e->handle;
        while (h.promise().wait == Routine::Wait::child && h.promise().child) h = h.promise().child;
        const auto& p = h.promise();
        double in = 0;
        // Scaled time is turned into real time: 0.5 left at time_scale 0.5 is 1 real second. At
        // scale 0 the wait cannot end by itself, hence infinity.
        if (p.wait == Routine::Wait::seconds)
            in = t.time_scale > 0 ? (p.wake_time - t.time) / t.time_scale
                                  : std::numeric_limits<double>::infinity();
        else if (p.wait == Routine::Wait::seconds_realtime)
            in = p.wake_time - t.unscaled_time;
        // Due now (or a frame or tween wait): the next frame, at the usual pace.
        soonest = std::min(soonest, std::max(0.0, in));
        if (soonest == 0) break;
    }
    return soonest;
}

void stop_routines_of_object(const GameObject& obj) {
    // By the handle's pointer: the owner component may already be gone.
    for (auto& e : scheduler().entries)
        if (!e->stopped && e->object.raw() == &obj) stop_entry(*e);
}

void clear_routines() {
    auto& s = scheduler();
    // A coroutine handle does not own its frame, so dropping the entries alone would leak the
    // frames.
    for (auto& e : s.entries) stop_entry(*e);
    s.entries.clear();
}

}  // namespace detail

}  // namespace pellavo
