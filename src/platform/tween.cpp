/*
 * Drives timed changes of objects' values: a factory builds a tween that reads its start value
 * when it first moves, then writes an eased value on later frames until it finishes or is killed.
 * TweenManager::update advances the top-level tweens, whose apply_time turns a clock into a loop
 * number and a progress, eases that and hands it to the virtual apply. A Sequence is itself a
 * tween and sets its children's time through goto_time, so the manager must no longer hold them.
 * One shared store keeps the lists. Callbacks may create, kill or move tweens in the middle of an
 * update, which is why killed_ is tested again after calls that can run one.
 */
#include "platform/tween.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace pellavo {

// ---- Easing (the standard Penner set) ---------------------------------------------------------

namespace {
// Four parabolas of the same steepness, each shifted to its own low point and raised to meet its
// neighbours. At t = 1 the last gives 7.5625 * (0.125 / 2.75)^2 + 0.984375 = 1. The other bounce
// eases are mirrored or halved from this one.
float out_bounce(float t) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}
}  // namespace

// Takes progress and returns eased progress, which for Back and Elastic leaves the range 0 to 1 on
// the way: InBack at 0.5 is about -0.088. Code that uses the result must accept that or clamp it.
// A NaN fails t > 0 and so gives 0.
float ease_value(Ease e, float t) {
    // Every ease starts at 0 and ends at 1 exactly, whatever rounding does in between.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    constexpr float back = 1.70158f;
    constexpr float back_io = back * 1.525f;
    // Angle factor for the elastic sines. They multiply t by 10 first, so one swing of InElastic
    // or OutElastic lasts 0.3 of the tween.
    constexpr float elastic = 2 * kPi / 3;
    constexpr float elastic_io = 2 * kPi / 4.5f;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            return 1 - std::pow(1 - t, 5.0f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        case Ease::InExpo:
            return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::InBack:
            return (back + 1) * t * t * t - back * t * t;
        case Ease::OutBack:
            return 1 + (back + 1) * std::pow(t - 1, 3.0f) + back * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((back_io + 1) * 2 * t - back_io)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((back_io + 1) * (t * 2 - 2) + back_io) + 2) / 2;
        case Ease::InElastic:
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * elastic);
        case Ease::OutElastic:
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * elastic) + 1;
        case Ease::InOutElastic:
            return t < 0.5f
                       ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * elastic_io)) / 2
                       : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * elastic_io)) / 2 + 1;
        case Ease::InBounce:
            // An In bounce is the Out bounce played backwards and upside down. InOutBounce joins
            // the two at half size, and both halves give 0.5 at t = 0.5.
            return 1 - out_bounce(1 - t);
        case Ease::OutBounce:
            return out_bounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - out_bounce(1 - 2 * t)) / 2 : (1 + out_bounce(2 * t - 1)) / 2;
    }
    // Reached for a value outside the enumeration, which then moves linearly.
    return t;
}

// ---- Bookkeeping ------------------------------------------------------------------------------

namespace {
struct Child {
    Tween::Ptr tween;
    // Used as an identity to compare with, never dereferenced, and it does not keep the parent
    // alive.
    const Tween* parent;
};
// While `updating` is set, the active list must neither grow nor shift: new tweens go to `pending`
// and a tween taken away leaves a null behind.
struct Store {
    std::vector<Tween::Ptr> active;   // top-level tweens the manager drives; null = moved away
    std::vector<Tween::Ptr> pending;  // created during an update: first advanced next frame
    std::vector<Child> children;      // owned by sequences, kept here so kill_tweens finds them
    bool updating = false;
    std::uint64_t shake_counter = 0;
};
Store& store() {
    static Store* s = new Store;  // outlives tweens captured in statics at exit
    return *s;
}

// Takes a tween out of the manager's hands (it now belongs to a sequence).
void detach_top(const Tween* t) {
    auto& s = store();
    // Searched from the back, where the newest tweens are. A tween put into a sequence has often
    // just been made.
    for (std::size_t i = s.active.size(); i-- > 0;)
        if (s.active[i].get() == t) {
            // The update loop walks this vector by index: leave a hole instead of shifting.
            if (s.updating)
                s.active[i] = nullptr;
            else
                s.active.erase(s.active.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    // The pending list is not walked while callbacks run, so it can be shifted even during an
    // update.
    for (std::size_t i = s.pending.size(); i-- > 0;)
        if (s.pending[i].get() == t) {
            s.pending.erase(s.pending.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// Marks the living children of a sequence, and through the recursion those of nested sequences.
// The entries stay in the list, so the indices of the outer calls remain valid; update drops them
// later.
void kill_children_of(const Tween* parent, void (*quiet_kill)(Tween&)) {
    auto& kids = store().children;
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (kids[i].parent == parent && kids[i].tween->alive()) {
            Tween* c = kids[i].tween.get();
            quiet_kill(*c);
            kill_children_of(c, quiet_kill);
        }
}

// Turns from a to b at a steady angular speed. Progress below 0 or above 1 goes on along the same
// arc, so overshooting eases and incremental loops work on rotations too.
Quat slerp_unclamped(Quat a, Quat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negative are the same rotation. Flipping b when the dot product is
    // negative picks the shorter of the two arcs.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    // Near 1 the angle is close to zero and so is the sine the other branch divides by. Straight
    // mixing is close enough there, and normalized() restores unit length.
    if (d > 0.9995f) {
        wa = 1 - t;
        wb = t;
    } else {
        float th = std::acos(std::min(d, 1.0f));
        float s = std::sin(th);
        wa = std::sin((1 - t) * th) / s;
        wb = std::sin(t * th) / s;
    }
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

// Not clamped: an overshooting ease gives channels beyond the two end colours.
Color lerp_color(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

// ---- Tween ------------------------------------------------------------------------------------

Tween& Tween::set_delay(float seconds) {
    // Sequence::add reads the delay and full duration once. A delay or loop count changed after
    // that neither lengthens the sequence nor moves the point where join places the next tween.
    delay_ = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::set_ease(Ease e) {
    ease_ = e;
    return *this;
}
Tween& Tween::set_loops(int loops, LoopType type) {
    // Any negative count means endless and is stored as -1, while 0 becomes 1, so a tween plays at
    // least once.
    loops_ = loops < 0 ? -1 : std::max(1, loops);
    loop_type_ = type;
    return *this;
}
Tween& Tween::set_relative(bool relative) {
    // The factory tweens read this in setup, so changing it after the tween has started has no
    // effect on them.
    relative_ = relative;
    return *this;
}
Tween& Tween::set_target(GameObject* obj) {
    target_ = Ref<GameObject>(obj);
    has_target_ = obj != nullptr;
    return *this;
}
Tween& Tween::set_unscaled(bool unscaled) {
    unscaled_ = unscaled;
    return *this;
}
// There is one slot per event: setting a callback again replaces the earlier one. on_start runs
// once in a tween's life, since a rewind leaves started_ set.
Tween& Tween::on_start(std::function<void()> f) {
    on_start_ = std::move(f);
    return *this;
}
Tween& Tween::on_update(std::function<void()> f) {
    on_update_ = std::move(f);
    return *this;
}
Tween& Tween::on_complete(std::function<void()> f) {
    on_complete_ = std::move(f);
    return *this;
}
Tween& Tween::on_kill(std::function<void()> f) {
    on_kill_ = std::move(f);
    return *this;
}

// The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5. An endless
// tween counts as one loop, which gives a sequence a finite length to plan with.
float Tween::full_duration() const {
    return delay_ + duration_ * static_cast<float>(loops_ < 0 ? 1 : loops_);
}

void Tween::fire_complete() {
    // The function is copied before the call, so the callback may replace on_complete_ without
    // destroying the code that is running. The other callbacks are called the same way.
    if (auto f = on_complete_) f();
}

void Tween::ensure_started() {
    if (started_) return;
    // Set before setup and the callback, so a nested call cannot start the tween twice. setup
    // comes first: what on_start changes no longer affects the captured start values.
    started_ = true;
    setup();
    if (auto f = on_start_) f();
}

// Puts the tween at absolute time t, delay included, forwards or backwards. With delay 0.5 and
// duration 2, t = 5.5 is 2.5 loops in: loop 2 at progress 0.5.
void Tween::apply_time(float t) {
    elapsed_ = t;
    // Progress k of loop `loop`: yoyo runs odd loops backwards, incremental ones build on the
    // loops before (an interpolation fed k + p continues past its end by whole steps).
    auto apply_loop = [this](int loop, float p) {
        if (loop_type_ == LoopType::Yoyo && (loop & 1)) p = 1 - p;
        float e = ease_value(ease_, p);
        if (loop_type_ == LoopType::Incremental) e += static_cast<float>(loop);
        apply(e);
    };
    if (t < delay_) {
        // A sequence going back over this tween's delay puts its start values back.
        if (started_) {
            // Counting starts over, so the next forward pass goes through its loops again.
            completed_loops_ = 0;
            apply_loop(0, 0);
        }
        finished_ = false;
        return;
    }
    ensure_started();
    // on_start may have killed the tween, and then nothing more may be written to its target.
    if (killed_) return;
    const double local = static_cast<double>(t) - delay_;
    int loop;
    float frac;
    bool done;
    // Without a length there is nothing to divide by: the tween goes straight to the end of its
    // last loop. With 4 loops that is loop 3 at progress 1.
    if (duration_ <= 0) {
        loop = (loops_ < 0 ? 1 : loops_) - 1;
        frac = 1;
        done = true;
    } else {
        double n = local / duration_;
        // At exactly n = loops_ the floor below would name one loop too many at progress 0,
        // showing start values. The end is held at progress 1 of the last loop instead.
        if (loops_ >= 0 && n >= loops_) {
            loop = loops_ - 1;
            frac = 1;
            done = true;
        } else {
            loop = static_cast<int>(std::floor(n));
            frac = static_cast<float>(n - loop);
            done = false;
        }
    }
    // A long frame may pass several loops. Each one is first brought to its end, so a sequence
    // still plays its late items before on_loop_increment rewinds it. Going from 0 completed loops
    // to loop 2 applies the ends of loops 0 and 1.
    while (completed_loops_ < loop) {
        apply_loop(completed_loops_, 1);
        ++completed_loops_;
        on_loop_increment();
        if (killed_) return;
    }
    // Time went backwards: the count follows without replaying the loops in between.
    if (loop < completed_loops_) completed_loops_ = loop;
    apply_loop(loop, frac);
    finished_ = done;
    if (auto f = on_update_) f();
}

// One frame's step of a top-level tween. It returns false once the tween is dead; a paused one
// keeps its clock and returns true.
bool Tween::advance(float dt) {
    if (killed_) return false;
    // Children get just the flag, so their own on_kill is not called when the parent ends.
    auto quiet = [](Tween& c) { c.killed_ = true; };
    if (target_gone()) {
        // Its object is gone: no callbacks, they would reach for what was destroyed.
        killed_ = true;
        kill_children_of(this, quiet);
        return false;
    }
    // A tween that goto_time has already brought to its end has had its on_complete there, so it
    // goes straight to the kill below.
    if (!finished_) {
        if (paused_) return true;
        apply_time(elapsed_ + std::max(0.0f, dt));
        if (killed_) return false;
        if (!finished_) {
            // Endless loops: keep the clock small so float time stays precise for hours.
            if (loops_ < 0 && loop_type_ != LoopType::Incremental && completed_loops_ >= 2 && duration_ > 0) {
                // Whole pairs of loops are removed, so a yoyo keeps its direction. With delay 1,
                // duration 2 and elapsed 11.5, five loops are complete: two pairs go, leaving
                // elapsed 3.5 and one loop, at the same progress. Incremental tweens are left out
                // because their value depends on the loop number.
                int pairs = completed_loops_ / 2;
                elapsed_ -= static_cast<float>(2 * pairs) * duration_;
                completed_loops_ -= 2 * pairs;
            }
            return true;
        }
        fire_complete();
        // If on_complete killed the tween, kill() has already called on_kill, and going on would
        // call it twice.
        if (killed_) return false;
    }
    // Set before on_kill, so a kill() from inside that callback returns at once.
    killed_ = true;
    kill_children_of(this, quiet);
    if (auto f = on_kill_) f();
    return false;
}

// Moves the clock to a given time, as a sequence does with its children. Unlike advance it leaves
// a finished tween alive, so that it can be rewound and played again. on_complete fires when
// finished_ turns from false to true, not on repeated calls at the end.
void Tween::goto_time(float t) {
    if (killed_) return;
    if (target_gone()) {
        killed_ = true;
        kill_children_of(this, [](Tween& c) { c.killed_ = true; });
        return;
    }
    t = std::clamp(t, 0.0f, full_duration());
    bool was_finished = finished_;
    apply_time(t);
    if (!killed_ && finished_ && !was_finished) fire_complete();
}

void Tween::kill(bool complete_first) {
    if (killed_) return;
    if (complete_first) {
        complete();
        return;
    }
    killed_ = true;
    kill_children_of(this, [](Tween& c) { c.killed_ = true; });
    if (auto f = on_kill_) f();
}

void Tween::complete() {
    if (killed_ || completing_) return;
    // Blocks a second complete() from a callback of this one. The local object clears the flag on
    // every way out, exceptions included.
    completing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{completing_};
    if (target_gone()) {
        killed_ = true;
        kill_children_of(this, [](Tween& c) { c.killed_ = true; });
        return;
    }
    // An endless tween completes the loop it is in.
    if (loops_ < 0) loops_ = completed_loops_ + 1;
    bool was_finished = finished_;
    // This also starts a tween still waiting in its delay, so start values are captured and
    // on_start runs before the end value is written. An endless tween with 3 loops behind it has
    // just been given 4, so it stops at the end of the fourth.
    apply_time(full_duration());
    if (killed_) return;
    // Adding the delay and taking it off again can round to just under the last loop's end, so the
    // flag is set here whatever apply_time found.
    finished_ = true;
    if (!was_finished) fire_complete();
    if (killed_) return;
    killed_ = true;
    kill_children_of(this, [](Tween& c) { c.killed_ = true; });
    if (auto f = on_kill_) f();
}

// ---- LambdaTween ------------------------------------------------------------------------------

LambdaTween::LambdaTween(float duration, std::function<std::function<void(float)>()> setup)
    : make_(std::move(setup)) {
    duration_ = std::max(0.0f, duration);
}

void LambdaTween::setup() {
    // The setup function runs at the start and returns the function that apply feeds. Both may be
    // empty, and the tween then just takes up its time.
    if (make_) apply_ = make_();
}

void LambdaTween::apply(float eased) {
    if (apply_) apply_(eased);
}

// ---- Sequence ---------------------------------------------------------------------------------

Sequence::Sequence() { ease_ = Ease::Linear; }

// Takes over a tween and places it at `at`. Example: at 2 with delay 0.5 and duration 1, the
// sequence becomes at least 3.5 long and a following join starts at 2.5.
void Sequence::add(float at, Tween::Ptr t) {
    if (!t || t.get() == this || t->killed_) return;
    at = std::max(0.0f, at);
    // Without this the manager would go on advancing the tween while the sequence also sets its
    // time. in_sequence_ then makes TweenManager::add refuse it.
    detach_top(t.get());
    t->in_sequence_ = true;
    store().children.push_back({t, this});
    Item item;
    item.at = at;
    item.tween = t;
    // Items stay sorted by time, which lets apply stop at the first one still to come. upper_bound
    // puts a new item after those of equal time, so they run in the order they were added.
    auto pos =
        std::upper_bound(items_.begin(), items_.end(), at, [](float v, const Item& i) { return v < i.at; });
    items_.insert(pos, std::move(item));
    duration_ = std::max(duration_, at + t->full_duration());
    // What joins this starts when it really starts moving, after its own delay.
    last_start_ = at + t->delay();
}

Sequence& Sequence::append(Tween::Ptr t) {
    add(duration_, std::move(t));
    return *this;
}

Sequence& Sequence::join(Tween::Ptr t) {
    // Intervals and callbacks leave last_start_ alone, so a join after append_interval still
    // starts with the last tween, not after the gap.
    add(last_start_, std::move(t));
    return *this;
}

Sequence& Sequence::insert(float at, Tween::Ptr t) {
    add(at, std::move(t));
    return *this;
}

Sequence& Sequence::prepend(Tween::Ptr t) {
    if (!t || t.get() == this) return *this;
    float d = t->full_duration();
    // Everything already placed moves back by the new tween's whole length to make room at 0.
    // last_start_ needs no shift here, because add sets it to the start of the new tween.
    for (auto& i : items_) i.at += d;
    duration_ += d;
    add(0, std::move(t));
    return *this;
}

Sequence& Sequence::append_interval(float seconds) {
    duration_ += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::prepend_interval(float seconds) {
    seconds = std::max(0.0f, seconds);
    for (auto& i : items_) i.at += seconds;
    duration_ += seconds;
    // No tween is added, so the join point has to move along with the tween it belongs to.
    last_start_ += seconds;
    return *this;
}

Sequence& Sequence::append_callback(std::function<void()> f) {
    return insert_callback(duration_, std::move(f));
}

Sequence& Sequence::insert_callback(float at, std::function<void()> f) {
    at = std::max(0.0f, at);
    Item item;
    item.at = at;
    // An item without a tween is a callback; apply tells the two kinds apart by that null.
    item.callback = std::move(f);
    auto pos =
        std::upper_bound(items_.begin(), items_.end(), at, [](float v, const Item& i) { return v < i.at; });
    items_.insert(pos, std::move(item));
    duration_ = std::max(duration_, at);
    return *this;
}

void Sequence::setup() { local_time_ = 0; }

void Sequence::apply(float eased) {
    // An overshooting ease is held at the two ends, since the sequence has nothing to play beyond
    // them.
    const float now = std::clamp(eased, 0.0f, 1.0f) * duration_;
    // Equal times count as forward, so items placed at 0 are played on a first call with progress
    // 0.
    if (now >= local_time_) {
        local_time_ = now;
        // Forward: items in time order. A child first reached now captures its start values now.
        // Index loop: a callback may add items.
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].at > now) break;
            if (items_[i].fired) continue;
            if (!items_[i].tween) {
                // Marked before the call, while i still names this item: the callback may insert
                // items and shift the list. The function is copied for the same reason.
                items_[i].fired = true;
                if (auto f = items_[i].callback) f();
                if (killed_) return;
                continue;
            }
            Tween::Ptr child = items_[i].tween;
            float full = child->full_duration();
            // A child that a long frame skips over still gets its end value: now 3, start 2 and
            // length 0.5 give 0.5, and the item is then done.
            float ct = std::min(now - items_[i].at, full);
            child->goto_time(ct);
            if (ct >= full) items_[i].fired = true;
            if (killed_) return;
        }
    } else {
        local_time_ = now;
        // Backward (yoyo): latest first, so the earliest child has the last word.
        for (std::size_t i = items_.size(); i-- > 0;) {
            Item& it = items_[i];
            if (!it.tween) {
                // Callbacks are not called on the way back, just made ready for the next forward
                // pass.
                if (it.at > now) it.fired = false;
                continue;
            }
            Tween::Ptr child = it.tween;
            if (it.at > now) {
                // The test on elapsed_ rewinds a child once instead of on every backward frame, so
                // it does not keep overwriting what earlier children write.
                if (child->started_ && child->elapsed_ > 0) child->goto_time(0);
                it.fired = false;
            } else {
                float full = child->full_duration();
                float ct = std::min(now - it.at, full);
                child->goto_time(ct);
                it.fired = ct >= full;
            }
            if (killed_) return;
        }
    }
}

// Restart (and incremental, which a sequence plays as restart): rewind every child to its start
// values so the next loop plays the same again. Yoyo plays backwards instead.
void Sequence::on_loop_increment() {
    if (loop_type_ == LoopType::Yoyo) return;
    // Latest first matters when children share a value. If one moves x from 0 to 1 and the next
    // from 1 to 2, undoing them in this order leaves 0; the other order would leave 1.
    for (std::size_t i = items_.size(); i-- > 0;) {
        Item& it = items_[i];
        it.fired = false;
        // An unstarted child is left alone: with no delay, goto_time(0) would start it and capture
        // its start values too early.
        if (it.tween && it.tween->started_) it.tween->goto_time(0);
    }
    // Makes the next apply count as forward; otherwise its smaller time would look like playing
    // backwards.
    local_time_ = 0;
}

// ---- Manager ----------------------------------------------------------------------------------

void TweenManager::add(Tween::Ptr t) {
    if (!t || t->killed_ || t->in_sequence_) return;
    auto& s = store();
    auto& list = s.updating ? s.pending : s.active;
    if (std::find(list.begin(), list.end(), t) != list.end()) return;
    list.push_back(std::move(t));
}

// Tweens created while tweens update (from a callback) are first advanced in the next frame, so
// a chain of callbacks never runs unbounded inside one frame.
void TweenManager::update(float scaled_dt, float unscaled_dt) {
    auto& s = store();
    if (!s.active.empty()) detail::mark_changed();
    s.updating = true;
    // Walked by index with the size read each time, so a clear() from a callback ends the loop.
    // The local pointer keeps the tween alive during its own step.
    for (std::size_t i = 0; i < s.active.size(); ++i) {
        Tween::Ptr t = s.active[i];
        if (!t || t->killed_) continue;
        t->advance(t->unscaled_ ? unscaled_dt : scaled_dt);
    }
    s.updating = false;
    // Holes and dead tweens go before the pending ones join. That happens after the loop, so a new
    // tween gets no step in the frame that made it.
    std::erase_if(s.active, [](const Tween::Ptr& t) { return !t || t->killed_ || t->in_sequence_; });
    for (auto& t : s.pending)
        if (t && !t->killed_ && !t->in_sequence_) s.active.push_back(std::move(t));
    s.pending.clear();
    std::erase_if(s.children, [](const Child& c) { return c.tween->killed_; });
}

// Children are not asked, as they move with their sequence, which is in one of these lists. A
// tween still in its delay counts as running.
bool TweenManager::any_running() {
    auto& s = store();
    for (auto* list : {&s.active, &s.pending})
        for (auto& t : *list)
            if (t && !t->killed_ && !t->paused_) return true;
    return false;
}

void TweenManager::clear() {
    auto& s = store();
    // The flags are set as well as the lists emptied, because other code may still hold these
    // tweens. No callbacks run.
    for (auto& t : s.active)
        if (t) t->killed_ = true;
    for (auto& t : s.pending) t->killed_ = true;
    for (auto& c : s.children) c.tween->killed_ = true;
    s.active.clear();
    s.pending.clear();
    s.children.clear();
    // Shakes made after a clear go through the same seeds again, so a restarted run repeats them.
    s.shake_counter = 0;
}

int kill_tweens(GameObject& obj, bool complete_first) {
    auto& s = store();
    // Matches are collected first, because kill runs callbacks that may change the lists. A
    // sequence among them takes its children along; those are then skipped and not counted. A
    // child killed alone leaves its sequence playing.
    std::vector<Tween::Ptr> hits;
    auto consider = [&](const Tween::Ptr& t) {
        if (t && t->alive() && t->has_target() && t->target() == &obj) hits.push_back(t);
    };
    for (auto& t : s.active) consider(t);
    for (auto& t : s.pending) consider(t);
    for (auto& c : s.children) consider(c.tween);
    int n = 0;
    for (auto& t : hits)
        if (t->alive()) {
            t->kill(complete_first);
            ++n;
        }
    return n;
}

std::size_t live_tween_count() {
    auto& s = store();
    std::size_t n = 0;
    for (auto& t : s.active)
        if (t && t->alive()) ++n;
    for (auto& t : s.pending)
        if (t->alive()) ++n;
    return n;
}

// ---- Factories --------------------------------------------------------------------------------

namespace {
// The tween the factories make: `make` captures the start values when the tween starts (told
// whether the end value is relative) and returns the function that applies eased progress.
class Tweener final : public Tween {
  public:
    using Apply = std::function<void(float)>;
    using Make = std::function<Apply(bool relative)>;
    Tweener(float duration, Make make, Ease ease) : make_(std::move(make)) {
        duration_ = std::max(0.0f, duration);
        ease_ = ease;
    }

  protected:
    // relative_ is read now, not at construction, so options chained onto the factory's result
    // still count.
    void setup() override { apply_ = make_(relative_); }
    void apply(float eased) override {
        if (apply_) apply_(eased);
    }

  private:
    Make make_;
    Apply apply_;
};

// The tween is registered at once and needs no further call to run. The functions passed in often
// hold a raw component pointer: such a factory must give that component's object as target, since
// the target check is what stops the tween before the pointer is used.
Tween::Ptr make_tween(float duration, GameObject* target, Tweener::Make make, Ease ease = kDefaultEase) {
    auto t = std::make_shared<Tweener>(duration, std::move(make), ease);
    if (target) t->set_target(target);
    TweenManager::add(t);
    return t;
}

// Not clamped. An incremental move from 0 to 2, halfway through its second loop, gets t = 1.5 and
// stands at 3.
Vec3 lerp_u(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

Tween::Ptr color_tween(Color* c, GameObject* target, Color to, float duration, bool alpha_only) {
    return make_tween(duration, target, [c, to, alpha_only](bool rel) -> Tweener::Apply {
        Color from = *c;
        Color end = to;
        if (rel) end = {from.r + to.r, from.g + to.g, from.b + to.b, from.a + to.a};
        if (alpha_only) {
            float a0 = from.a, a1 = rel ? from.a + to.a : to.a;
            // Writes alpha alone, so whatever changes red, green and blue meanwhile is kept.
            return [c, a0, a1](float e) { c->a = a0 + (a1 - a0) * e; };
        }
        return [c, from, end](float e) { *c = lerp_color(from, end, e); };
    });
}

Tween::Ptr rotate_tween(Transform& tr, Vec3 euler, float duration, RotateMode mode, bool local) {
    Transform* t = &tr;
    return make_tween(duration, &tr.game_object(), [t, euler, mode, local](bool rel) -> Tweener::Apply {
        Quat q0 = local ? t->local_rotation() : t->rotation();
        auto set = [t, local](Quat q) {
            if (local)
                t->set_local_rotation(q);
            else
                t->set_rotation(q);
        };
        switch (mode) {
            case RotateMode::Fast:
                if (!rel) {
                    Quat q1 = Quat::euler(euler);
                    return [set, q0, q1](float e) { set(slerp_unclamped(q0, q1, e)); };
                }
                // A relative turn means the turn asked for, spins included (a spinner's +360 in
                // fast mode must go round, not stand still): same as below.
                [[fallthrough]];
            case RotateMode::FastBeyond360: {
                // Angles are interpolated as numbers, so +1440 about z makes four whole turns.
                Vec3 e0 = q0.euler_angles();
                // A relative +360 about z from 30 runs the number from 30 to 390. Between the
                // quaternions of those two angles there would be no turn at all.
                Vec3 e1 = rel ? e0 + euler : euler;
                return [set, e0, e1](float e) { set(Quat::euler(lerp_u(e0, e1, e))); };
            }
            case RotateMode::WorldAxisAdd:
                // The growing turn stands to the left of the start rotation for world axes, and to
                // the right of it for the object's own axes below. Both modes add to the start
                // whether or not the tween is relative.
                return [set, q0, euler](float e) { set(Quat::euler(euler * e) * q0); };
            case RotateMode::LocalAxisAdd:
                return [set, q0, euler](float e) { set(q0 * Quat::euler(euler * e)); };
        }
        // A mode outside the enumeration gives an empty function, which Tweener::apply skips.
        return {};
    });
}

// Small deterministic noise for shakes: they must not draw from the game's random source.
float shake_noise(std::uint64_t seed, std::uint64_t i) {
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + i * 0xBF58476D1CE4E5B9ull + 0x94D049BB133111EBull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift leaves 24 bits, as many as a float holds exactly, so the result cannot round up to
    // 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1u << 24);  // [0, 1)
}
}  // namespace

namespace tween {

std::shared_ptr<Sequence> sequence() {
    auto s = std::make_shared<Sequence>();
    // Registered while still empty, so it should be filled before the next update: a sequence
    // whose length is still zero finishes and dies at its first step.
    TweenManager::add(s);
    return s;
}

Ptr move(Transform& tr, Vec3 to, float duration) {
    Transform* t = &tr;
    return make_tween(duration, &tr.game_object(), [t, to](bool rel) -> Tweener::Apply {
        // The start is read when the tween begins, so moves chained in a sequence each set out
        // from where the one before ended.
        Vec3 a = t->position(), b = rel ? a + to : to;
        return [t, a, b](float e) { t->set_position(lerp_u(a, b, e)); };
    });
}

Ptr move_local(Transform& tr, Vec3 to, float duration) {
    Transform* t = &tr;
    return make_tween(duration, &tr.game_object(), [t, to](bool rel) -> Tweener::Apply {
        Vec3 a = t->local_position(), b = rel ? a + to : to;
        return [t, a, b](float e) { t->set_local_position(lerp_u(a, b, e)); };
    });
}

Ptr move_x(Transform& tr, float to, float duration) {
    Transform* t = &tr;
    return make_tween(duration, &tr.game_object(), [t, to](bool rel) -> Tweener::Apply {
        float a = t->position().x, b = rel ? a + to : to;
        return [t, a, b](float e) {
            // The position is read afresh and one coordinate replaced, so move_x and move_y can
            // run on the same object together.
            Vec3 p = t->position();
            p.x = a + (b - a) * e;
            t->set_position(p);
        };
    });
}

Ptr move_y(Transform& tr, float to, float duration) {
    Transform* t = &tr;
    return make_tween(duration, &tr.game_object(), [t, to](bool rel) -> Tweener::Apply {
        float a = t->position().y, b = rel ? a + to : to;
        return [t, a, b](float e) {
            Vec3 p = t->position();
            p.y = a + (b - a) * e;
            t->set_position(p);
        };
    });
}

Ptr move_path(Transform& tr, std::vector<Vec3> waypoints, float duration) {
    Transform* t = &tr;
    return make_tween(duration, &tr.game_object(),
                      [t, wp = std::move(waypoints)](bool rel) -> Tweener::Apply {
                          // Legs are walked at one speed: progress is a share of the whole length.
                          std::vector<Vec3> pts{t->position()};
                          // Relative waypoints are all measured from the start point, not from one
                          // another.
                          for (Vec3 w : wp) pts.push_back(rel ? pts.front() + w : w);
                          std::vector<float> at{0};
                          for (std::size_t i = 1; i < pts.size(); ++i)
                              at.push_back(at.back() + distance(pts[i - 1], pts[i]));
                          return [t, pts, at](float e) {
                              float total = at.back();
                              // No waypoints, or all of them on the start point: there is no leg
                              // to walk and no length to divide by.
                              if (pts.size() < 2 || total <= 0) {
                                  t->set_position(pts.back());
                                  return;
                              }
                              // Legs of length 3 and 1 give marks 0, 3 and 4. At progress 0.5 the
                              // distance is 2, which is two thirds along the first leg. Clamping
                              // keeps overshooting eases on the path.
                              float d = std::clamp(e, 0.0f, 1.0f) * total;
                              std::size_t i = 1;
                              while (i + 1 < pts.size() && at[i] < d) ++i;
                              float leg = at[i] - at[i - 1];
                              // A repeated waypoint makes a leg of no length, which counts as
                              // walked.
                              float f = leg > 0 ? (d - at[i - 1]) / leg : 1;
                              t->set_position(lerp_u(pts[i - 1], pts[i], f));
                          };
                      });
}

Ptr jump(Transform& tr, Vec3 to, float jump_power, int jumps, float duration) {
    Transform* t = &tr;
    int n = std::max(1, jumps);
    return make_tween(duration, &tr.game_object(), [t, to, jump_power, n](bool rel) -> Tweener::Apply {
        Vec3 a = t->position(), b = rel ? a + to : to;
        return [t, a, b, jump_power, n](float e) {
            Vec3 p = lerp_u(a, b, e);
            float s = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(n);
            // The fraction is the progress within the current jump. With 2 jumps, progress 0.25
            // gives 0.5, the top of the first; at 1 it wraps to 0, so the object lands on the
            // target.
            s -= std::floor(s);
            p.y += jump_power * 4 * s * (1 - s);  // one parabola per jump, peak = jump_power
            t->set_position(p);
        };
    });
}

Ptr rotate(Transform& t, Vec3 euler, float duration, RotateMode mode) {
    return rotate_tween(t, euler, duration, mode, false);
}

Ptr rotate_local(Transform& t, Vec3 euler, float duration, RotateMode mode) {
    return rotate_tween(t, euler, duration, mode, true);
}

Ptr rotate_quat(Transform& tr, Quat to, float duration) {
    Transform* t = &tr;
    return make_tween(duration, &tr.game_object(), [t, to](bool rel) -> Tweener::Apply {
        // A relative turn is multiplied on the right of the start rotation. The slerp takes the
        // shorter way, so this cannot make whole spins.
        Quat a = t->rotation(), b = rel ? a * to : to;
        return [t, a, b](float e) { t->set_rotation(slerp_unclamped(a, b, e)); };
    });
}

Ptr scale(Transform& tr, Vec3 to, float duration) {
    Transform* t = &tr;
    return make_tween(duration, &tr.game_object(), [t, to](bool rel) -> Tweener::Apply {
        Vec3 a = t->local_scale(), b = rel ? a + to : to;
        return [t, a, b](float e) { t->set_local_scale(lerp_u(a, b, e)); };
    });
}

Ptr scale(Transform& t, float to, float duration) { return scale(t, Vec3{to, to, to}, duration); }

Ptr punch_scale(Transform& tr, Vec3 punch, float duration, int vibrato, float elasticity) {
    Transform* t = &tr;
    float waves = static_cast<float>(std::max(1, vibrato));
    float el = std::clamp(elasticity, 0.0f, 1.0f);
    return make_tween(
        duration, &tr.game_object(),
        [t, punch, waves, el](bool) -> Tweener::Apply {
            Vec3 a = t->local_scale();
            return [t, a, punch, waves, el](float e) {
                float p = std::clamp(e, 0.0f, 1.0f);
                // Out to the punch and back, swinging past the start by `elasticity`, dying away.
                float amp = std::sin(kPi * waves * p) * (1 - p);
                // With vibrato 2 and elasticity 0.5, a quarter of the way in the factor is 0.75,
                // and at three quarters it is -0.25 halved to -0.125. It reaches 0 at the end,
                // restoring the start scale.
                if (amp < 0) amp *= el;
                t->set_local_scale(a + punch * amp);
            };
        },
        Ease::Linear);
}

Ptr shake_position(Transform& tr, float duration, float strength, int vibrato) {
    Transform* t = &tr;
    // Taken at creation, so shakes differ from one another but repeat when the same ones are made
    // in the same order.
    std::uint64_t seed = ++store().shake_counter;
    // vibrato is a number of steps per second: 10 over half a second gives 5. At least 2 are
    // needed for one offset between the fixed ends.
    int steps = std::max(2, static_cast<int>(static_cast<float>(vibrato) * std::max(0.0f, duration)));
    return make_tween(
        duration, &tr.game_object(),
        [t, seed, steps, strength](bool) -> Tweener::Apply {
            Vec3 a = t->local_position();
            // Random offsets on the card plane, shrinking to nothing at the end.
            std::vector<Vec3> offs(static_cast<std::size_t>(steps) + 1);
            // The first and last entries are left untouched, so the shake begins and ends at the
            // start position. With 5 steps and strength 10, the offsets in between are 8, 6, 4 and
            // 2 long.
            for (int i = 1; i < steps; ++i) {
                float ang = shake_noise(seed, static_cast<std::uint64_t>(i)) * 2 * kPi;
                float mag = strength * (1 - static_cast<float>(i) / static_cast<float>(steps));
                offs[static_cast<std::size_t>(i)] = {std::cos(ang) * mag, std::sin(ang) * mag, 0};
            }
            return [t, a, offs, steps](float e) {
                float x = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(steps);
                // At progress 1, x equals steps, and the entry after that would lie past the end.
                // Staying on the last pair with fraction 1 gives the final entry.
                int i = std::min(static_cast<int>(x), steps - 1);
                Vec3 o = lerp_u(offs[static_cast<std::size_t>(i)], offs[static_cast<std::size_t>(i) + 1],
                                x - static_cast<float>(i));
                t->set_local_position(a + o);
            };
        },
        Ease::Linear);
}

Ptr move_anchored(RectTransform& r, Vec2 to, float duration) {
    RectTransform* rt = &r;
    return make_tween(duration, &r.game_object(), [rt, to](bool rel) -> Tweener::Apply {
        Vec2 a = rt->anchored_position, b = rel ? a + to : to;
        return [rt, a, b](float e) { rt->anchored_position = a + (b - a) * e; };
    });
}

// The rectangle's size_delta: its size wherever the anchors are not stretched.
Ptr size(RectTransform& r, Vec2 to, float duration) {
    RectTransform* rt = &r;
    return make_tween(duration, &r.game_object(), [rt, to](bool rel) -> Tweener::Apply {
        Vec2 a = rt->size_delta, b = rel ? a + to : to;
        return [rt, a, b](float e) { rt->size_delta = a + (b - a) * e; };
    });
}

Ptr fade(SpriteRenderer& s, float alpha, float duration) {
    return color_tween(&s.color, &s.game_object(), Color{0, 0, 0, alpha}, duration, true);
}
Ptr fade(Image& i, float alpha, float duration) {
    return color_tween(&i.color, &i.game_object(), Color{0, 0, 0, alpha}, duration, true);
}
Ptr fade(Text& t, float alpha, float duration) {
    return color_tween(&t.color, &t.game_object(), Color{0, 0, 0, alpha}, duration, true);
}
Ptr color(SpriteRenderer& s, Color to, float duration) {
    return color_tween(&s.color, &s.game_object(), to, duration, false);
}
Ptr color(Image& i, Color to, float duration) {
    return color_tween(&i.color, &i.game_object(), to, duration, false);
}

Ptr fill(Image& img, float to, float duration) {
    Image* i = &img;
    return make_tween(duration, &img.game_object(), [i, to](bool rel) -> Tweener::Apply {
        float a = i->fill_amount, b = rel ? a + to : to;
        // Clamped on every write, since an overshooting ease or a relative end may leave the range
        // 0 to 1.
        return [i, a, b](float e) { i->fill_amount = std::clamp(a + (b - a) * e, 0.0f, 1.0f); };
    });
}

Ptr value(float from, float to, float duration, std::function<void(float)> setter) {
    // There is no object to read from or tie to: the start is the given number, and kill_tweens
    // finds this tween only after set_target.
    return make_tween(duration, nullptr, [from, to, setter = std::move(setter)](bool rel) -> Tweener::Apply {
        float b = rel ? from + to : to;
        return [from, b, setter](float e) {
            if (setter) setter(from + (b - from) * e);
        };
    });
}

Ptr int_value(int from, int to, float duration, std::function<void(int)> setter) {
    return make_tween(duration, nullptr, [from, to, setter = std::move(setter)](bool rel) -> Tweener::Apply {
        // In double the sum of two ints cannot overflow, and large values keep their last digits,
        // which a float loses above 2^24.
        double b = rel ? static_cast<double>(from) + to : to;
        return [from, b, setter](float e) {
            // Rounded to the nearest whole number: from 0 to 10 at progress 0.25 the setter gets
            // 3. It is called on each step, even when the number has not changed.
            if (setter) setter(static_cast<int>(std::lround(from + (b - from) * static_cast<double>(e))));
        };
    });
}

Ptr delay(float seconds) {
    // Writes nothing and just lasts, so its callbacks act as a timer. Inside a sequence it counts
    // as a tween and, unlike append_interval, moves the point where join places the next one.
    return make_tween(
        seconds, nullptr, [](bool) -> Tweener::Apply { return [](float) {}; }, Ease::Linear);
}

}  // namespace tween

}  // namespace pellavo
