// Flights of a card image between two board places.
#include "obstacles/flight.hpp"

#include "platform/time.hpp"

using namespace pellavo;

namespace obstacles {

namespace {

// The x component of the quaternion is raised by this much for a striking image.
constexpr float kStrikeTilt = 0.7853982f;

}  // namespace

Routine fly_image(Ref<Transform> image, Ref<Transform> from, Ref<Transform> to, bool tilt, float seconds) {
    if (!from || !to) co_return;
    float t = 0;
    do {
        t += seconds > 0 ? time().smooth_delta_time / seconds : 1.0f;
        Transform* img = image.get();
        if (!img || !from || !to) co_return;
        Quat end = to->rotation();
        if (tilt) end.x += kStrikeTilt;
        const float k = t < 1.0f ? t : 1.0f;
        img->set_position(lerp(from->position(), to->position(), k));
        img->set_rotation(nlerp(from->rotation(), end, k));
        co_await next_frame();
    } while (t < 1.0f);
}

GameObject* ghost_copy(Transform& ghost, const Transform& at) {
    GameObject& g = ghost.game_object();
    const bool was_shown = g.active_self();
    g.set_active(true);
    GameObject* copy = GameObject::instantiate(g, ghost.parent());
    g.set_active(was_shown);
    copy->set_name("ghost_card_clone");
    copy->transform().set_position(at.position());
    copy->transform().set_rotation(at.rotation());
    copy->set_active(true);
    return copy;
}

}  // namespace obstacles
