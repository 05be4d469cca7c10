/*
 * Drives one coroutine that, frame by frame, turns an image about its z axis while scaling it
 * between full size and nothing.
 */
#include "board/card_spin.hpp"

#include "platform/math.hpp"
#include "platform/time.hpp"

using namespace pellavo;

namespace board {

namespace {
constexpr float kSpinSeconds = 0.5f;
// Over the half second this comes to about 500 degrees, not quite one and a half turns.
constexpr float kSpinDegreesPerSecond = 1000.0f;
}  // namespace

Routine spin(Ref<Transform> image, spin_way way) {
    const bool out = way == spin_way::out;
    const Vec3 axis = out ? Vec3{0, 0, 1} : Vec3{0, 0, -1};
    const Vec3 from = out ? Vec3::one() : Vec3{};
    const Vec3 to = out ? Vec3{} : Vec3::one();
    float t = 0;
    do {
        t += time().smooth_delta_time / kSpinSeconds;
        if (Transform* tr = image.get()) {
            tr->rotate_around_self(time().delta_time * kSpinDegreesPerSecond, axis);
            tr->set_local_scale(lerp(from, to, t));
        }
        co_await next_frame();
    } while (t < 1.0f);
}

}  // namespace board
