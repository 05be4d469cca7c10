#include "frontend/circle_transition.hpp"

#include <memory>

#include "frontend/launcher.hpp"
#include "platform/input.hpp"
#include "platform/input_router.hpp"
#include "platform/render.hpp"
#include "platform/resources.hpp"
#include "platform/tween.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace frontend {

namespace {

struct Current {
    Ref<GameObject> owner;
    Ref<RectTransform> mask;
    TransitionPhase phase = TransitionPhase::opening;
    std::string to;
    bool on = false;
    // Weak, so the record does not keep a finished or killed sequence alive; close_circle locks it
    // to stop an opening that still runs.
    std::weak_ptr<Tween> opening;
};
Current g_now;

bool closing_for(const GameObject& owner) {
    return g_now.on && g_now.phase == TransitionPhase::closing && g_now.owner.get() == &owner;
}

}  // namespace

void note_transition(GameObject& owner, RectTransform* mask, TransitionPhase phase, std::string to) {
    // Replaces the whole record, including the opening handle, so open_circle stores its sequence
    // after this call and close_circle kills the old one before it.
    g_now = {Ref<GameObject>(&owner), Ref<RectTransform>(mask), phase, std::move(to), true, {}};
}

void end_transition(GameObject& owner) {
    // Another owner's record is left alone: a late end from an old scene must not clear the new
    // scene's transition.
    if (g_now.owner.get() == &owner) g_now.on = false;
}

bool scene_closing() { return g_now.on && g_now.phase == TransitionPhase::closing && g_now.owner; }

void open_circle(GameObject& owner, RectTransform* mask, std::function<void()> after_open) {
    SoundManager::Instance().PlaySoundCircleIn();
    note_transition(owner, mask, TransitionPhase::opening);
    auto seq = tween::sequence();
    if (mask)
        seq->append(tween::size(*mask, kCircleOpenSize, kCircleSeconds));
    else
        seq->append_interval(kCircleSeconds);
    Ref<GameObject> self(&owner);
    seq->append_callback([self, after_open = std::move(after_open)] {
        // A closing begun meanwhile stays on record.
        if (GameObject* o = self.get(); o && !closing_for(*o)) end_transition(*o);
        // Runs after the record is cleared, so a close_circle begun inside this step is not wiped
        // by end_transition.
        if (after_open) after_open();
    });
    seq->set_target(&owner);
    g_now.opening = seq;
}

namespace {
// Over everything but the circle, and a layer of the input router of its own: from a closing's
// start no tap or key reaches the scene. It goes with the scene.
void raise_shield() {
    GameObject* shield = GameObject::create("closing_shield");  // goes with the scene
    shield->add_component<Canvas>()->sorting_order = CircleMask::kCanvasOrder + 1;
    shield->add_component<RectTransform>()->stretch();
    auto* img = shield->add_component<Image>();
    img->sprite = load_sprite("Textures/UI/table_0");
    img->color = Color(0, 0, 0, 0);
    push_input_layer("closing circle", LayerKind::transition, {shield});
}
}  // namespace

bool close_circle(GameObject& owner, RectTransform* mask, std::string to, std::function<void()> after_close) {
    if (closing_for(owner)) return false;
    // Raised after the refusal test, so a second call adds no second shield.
    raise_shield();
    // A mask put to sleep once open draws again for its closing.
    if (mask) mask->game_object().set_active(true);
    SoundManager::Instance().PlaySoundCircleOut();
    // An opening still running would fight the closing over the mask: it stops where it is.
    if (g_now.owner.get() == &owner)
        if (auto open = g_now.opening.lock()) open->kill();
    note_transition(owner, mask, TransitionPhase::closing, std::move(to));
    auto seq = tween::sequence();
    if (mask)
        seq->append(tween::size(*mask, kCircleShutSize, kCircleSeconds));
    else
        seq->append_interval(kCircleSeconds);
    seq->append_callback(std::move(after_close));
    seq->set_target(&owner);
    return true;
}

Json transition_state() {
    if (!g_now.on || !g_now.owner) return nullptr;
    Json out;
    out["phase"] = g_now.phase == TransitionPhase::opening ? "opening" : "closing";
    if (RectTransform* m = g_now.mask.get())
        out["mask"] = Json::array({json_float(m->size_delta.x), json_float(m->size_delta.y)});
    else
        out["mask"] = nullptr;
    out["to"] = g_now.to.empty() ? Json(nullptr) : Json(g_now.to);
    return out;
}

}  // namespace frontend
