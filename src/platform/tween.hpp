#pragma once
// Tweens: timed changes of a value with easing, delays, loops and sequences.
//
// Tweens advance once per frame in scaled time, after routines. A tween whose target object is
// destroyed is killed quietly at its next step. The default ease is out-quad (fast start, soft
// landing), the one most UI moves want; set another with set_ease().
#include <functional>
#include <memory>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"

namespace pellavo {

class SpriteRenderer;
class Image;
class Text;
class RectTransform;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce
};
constexpr Ease kDefaultEase = Ease::OutQuad;
float ease_value(Ease e, float t);  // t in [0,1] -> eased progress

enum class LoopType { Restart, Yoyo, Incremental };

// How a rotation tween reads its target angles.
enum class RotateMode {
    Fast,           // shortest way to the target rotation (a relative turn is taken as given)
    FastBeyond360,  // target angles taken literally, full turns included
    WorldAxisAdd,   // add the angles about world axes
    LocalAxisAdd,   // add the angles about local axes
};

class Sequence;

class Tween : public std::enable_shared_from_this<Tween> {
  public:
    using Ptr = std::shared_ptr<Tween>;
    virtual ~Tween() = default;

    Tween& set_delay(float seconds);
    Tween& set_ease(Ease e);
    Tween& set_loops(int loops, LoopType type = LoopType::Restart);  // -1 = forever
    Tween& set_relative(bool relative = true);  // end value is an offset from the start value
    Tween& set_target(GameObject* obj);         // dies with this object
    Tween& set_unscaled(bool unscaled = true);  // ignores time_scale
    Tween& on_start(std::function<void()> f);
    Tween& on_update(std::function<void()> f);
    Tween& on_complete(std::function<void()> f);
    Tween& on_kill(std::function<void()> f);

    void kill(bool complete_first = false);
    void complete();  // jump to the end, fire on_complete, then die
    void pause() { paused_ = true; }
    void play() { paused_ = false; }

    bool alive() const { return !killed_; }
    bool is_complete() const { return finished_; }
    bool is_playing() const { return alive() && !paused_ && !finished_; }
    float duration() const { return duration_; }
    float delay() const { return delay_; }
    // Duration of all loops and the delay (infinite loops count once).
    float full_duration() const;
    float elapsed() const { return elapsed_; }
    GameObject* target() const { return target_.get(); }
    bool has_target() const { return has_target_; }

    // Advances the tween by dt seconds; returns false once dead. Driven by the tween manager or
    // by the sequence that owns it.
    bool advance(float dt);
    // Sets the tween to a time position in [0, full_duration] (sequences use this).
    void goto_time(float t);

  protected:
    Tween() = default;
    virtual void setup() {}               // capture start values when the tween starts
    virtual void apply(float eased) = 0;  // eased progress of this loop in [0,1] (may overshoot)
    virtual void on_loop_increment() {}   // incremental loops shift their start values
    bool target_gone() const { return has_target_ && !target_; }

    float duration_ = 0;
    Ease ease_ = kDefaultEase;
    bool relative_ = false;

  private:
    friend class Sequence;
    friend class TweenManager;
    void fire_complete();
    void ensure_started();
    void apply_time(float t);

    float delay_ = 0;
    int loops_ = 1;
    LoopType loop_type_ = LoopType::Restart;
    bool unscaled_ = false;
    bool paused_ = false;
    bool killed_ = false;
    bool finished_ = false;
    bool started_ = false;
    bool completing_ = false;  // complete() is running: a callback asking again is ignored
    bool in_sequence_ = false;
    int completed_loops_ = 0;
    float elapsed_ = 0;  // includes the delay
    Ref<GameObject> target_;
    bool has_target_ = false;
    std::function<void()> on_start_, on_update_, on_complete_, on_kill_;
};

// A tween built from a start-capturing setup and an apply function (used by the factories).
class LambdaTween final : public Tween {
  public:
    LambdaTween(float duration, std::function<std::function<void(float)>()> setup);

  protected:
    void setup() override;
    void apply(float eased) override;

  private:
    std::function<std::function<void(float)>()> make_;
    std::function<void(float)> apply_;
};

// Children placed on a time line. append() starts after everything so far; join() starts with
// the last added item (when it starts moving, after its own delay); insert() at an absolute time.
class Sequence final : public Tween {
  public:
    Sequence();
    Sequence& append(Tween::Ptr t);
    Sequence& join(Tween::Ptr t);
    Sequence& insert(float at, Tween::Ptr t);
    Sequence& prepend(Tween::Ptr t);
    Sequence& append_interval(float seconds);
    Sequence& prepend_interval(float seconds);
    Sequence& append_callback(std::function<void()> f);
    Sequence& insert_callback(float at, std::function<void()> f);

  protected:
    void setup() override;
    void apply(float eased) override;
    void on_loop_increment() override;

  private:
    struct Item {
        float at = 0;
        Tween::Ptr tween;  // or a callback
        std::function<void()> callback;
        bool fired = false;
    };
    void add(float at, Tween::Ptr t);
    std::vector<Item> items_;
    float last_start_ = 0;
    float local_time_ = 0;
};

// Factories. Each new tween is registered with the tween manager and starts playing at once.
namespace tween {
using Ptr = Tween::Ptr;
std::shared_ptr<Sequence> sequence();
Ptr move(Transform& t, Vec3 to, float duration);
Ptr move_local(Transform& t, Vec3 to, float duration);
Ptr move_x(Transform& t, float to, float duration);
Ptr move_y(Transform& t, float to, float duration);
Ptr move_path(Transform& t, std::vector<Vec3> waypoints, float duration);  // world points, linear legs
Ptr jump(Transform& t, Vec3 to, float jump_power, int jumps, float duration);
Ptr rotate(Transform& t, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
Ptr rotate_local(Transform& t, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
Ptr rotate_quat(Transform& t, Quat to, float duration);
Ptr scale(Transform& t, Vec3 to, float duration);
Ptr scale(Transform& t, float to, float duration);
Ptr punch_scale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
Ptr shake_position(Transform& t, float duration, float strength = 1, int vibrato = 10);
Ptr move_anchored(RectTransform& r, Vec2 to, float duration);
Ptr size(RectTransform& r, Vec2 to, float duration);
Ptr fade(SpriteRenderer& s, float alpha, float duration);
Ptr fade(Image& i, float alpha, float duration);
Ptr fade(Text& t, float alpha, float duration);
Ptr color(SpriteRenderer& s, Color to, float duration);
Ptr color(Image& i, Color to, float duration);
Ptr fill(Image& i, float to, float duration);
Ptr value(float from, float to, float duration, std::function<void(float)> setter);
Ptr int_value(int from, int to, float duration, std::function<void(int)> setter);
// A tween that does nothing for `seconds` (a plain delay to wait on or chain from).
Ptr delay(float seconds);
}  // namespace tween

// Kills every tween whose target is obj (or a component on it).
int kill_tweens(GameObject& obj, bool complete_first = false);
std::size_t live_tween_count();

// A tween made while tweens update (in a tween callback) gets its first step in the next frame;
// one made anywhere else steps in the same frame. live_tween_count() counts what the manager
// drives: a sequence counts once, with its children.
class TweenManager {
  public:
    static void add(Tween::Ptr t);
    static void update(float scaled_dt, float unscaled_dt);
    static void clear();
    // Whether a tween is running or waiting to run (paused ones do not count).
    static bool any_running();
};

}  // namespace pellavo
