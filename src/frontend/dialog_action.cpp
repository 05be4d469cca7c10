/*
 * Slides dialogs in and out and keeps the input router's layers in step with them. MoveIn lists a
 * dialog, pushes its layer and starts the tweens; MoveOut takes it off the list at once but leaves
 * its layer up until the slide's last callback pops it and hides both objects. g_shown and
 * g_layers run in parallel, so an entry is added to or erased from both together. Slides still
 * running are kept in g_leaving, which MoveIn settles before it lists the same dialog again.
 * Destroyed dialogs are swept out lazily, when a function that relies on the lists next runs.
 */
#include "frontend/dialog_action.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "frontend/dialog_registry.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/input_router.hpp"
#include "platform/log.hpp"
#include "platform/tween.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace {

std::vector<DialogAction::Shown> g_shown;
// The router's layer of each entry of g_shown, same order.
std::vector<InputLayerId> g_layers;

// The slide-out of each dialog still running, so a dialog moved in again first finishes leaving.
struct Leaving {
    Ref<GameObject> dialog;
    // Weak, so this list never keeps a finished tween alive: a lock that fails means the slide is
    // over.
    std::weak_ptr<Tween> slide;
    std::weak_ptr<Tween> fade;
    InputLayerId layer = 0;
};
std::vector<Leaving> g_leaving;

// Pops the layers of dialogs destroyed without a MoveOut and of slides that have ended, so that
// none goes on blocking input. The walk runs backwards because an erase then shifts only entries
// already visited.
void forget_gone() {
    for (std::size_t i = g_shown.size(); i-- > 0;)
        if (!g_shown[i].dialog) {
            pop_input_layer(g_layers[i]);
            g_shown.erase(g_shown.begin() + static_cast<std::ptrdiff_t>(i));
            g_layers.erase(g_layers.begin() + static_cast<std::ptrdiff_t>(i));
        }
    std::erase_if(g_leaving, [](const Leaving& l) {
        auto t = l.slide.lock();
        const bool gone = !l.dialog || !t || !t->alive();
        if (gone) pop_input_layer(l.layer);
        return gone;
    });
}

// The DialogInfo name comes first, so a layer that refuses a press is reported under the name
// automation knows the dialog by; the object's name stands in when there is none.
std::string layer_name(const RectTransform* dialog) {
    const GameObject& g = dialog->game_object();
    if (const auto* info = g.get_component<frontend::DialogInfo>(); info && !info->name.empty())
        return info->name;
    return g.name();
}

void add_shown(GameObject* modelPanel, RectTransform* dialog, LayerKind kind) {
    g_shown.push_back({Ref<GameObject>(modelPanel), Ref<RectTransform>(dialog)});
    g_layers.push_back(push_input_layer(layer_name(dialog), kind, {modelPanel, &dialog->game_object()}));
}

// A dialog about to come in that is still sliding out ends its slide now (hidden, its action
// run), so the old slide cannot hide it again later.
void finish_leaving(RectTransform* dialog) {
    forget_gone();
    // Works on a copy: complete() runs the closing action, which may itself move dialogs and so
    // change g_leaving during the loop.
    auto leaving = g_leaving;
    for (auto& l : leaving) {
        if (l.dialog.get() != &dialog->game_object()) continue;
        // The fade is a separate tween; left running, it would pull the backdrop's alpha to 0
        // against the new fade-in.
        if (auto f = l.fade.lock()) f->kill();
        if (auto t = l.slide.lock(); t && t->alive()) t->complete();
    }
}

float backdrop_height(GameObject* panel) {
    auto* rt = panel->get_component<RectTransform>();
    return rt ? rt->rect().height : Camera::kReferenceHeight;
}

}  // namespace

void DialogAction::MoveIn(GameObject* modelPanel, RectTransform* dialog, std::function<void()> action,
                          bool playSound) {
    if (!modelPanel || !dialog) return;
    // Must come before the dialog is listed and activated, since ending the old slide pops its
    // layer and hides both objects.
    finish_leaving(dialog);
    if (playSound) SoundManager::Instance().PlaySoundDialogIn();
    add_shown(modelPanel, dialog, LayerKind::dialog);

    modelPanel->set_active(true);
    dialog->game_object().set_active(true);

    if (auto* img = modelPanel->get_component<Image>()) {
        img->color.a = 0;
        tween::fade(*img, kBackdropAlpha, kInSeconds)->set_target(modelPanel);
    }

    // Only x is kept from the current position. The last MoveOut left y far below, so the drop
    // restarts at y = h and always lands on y = 0.
    const float x = dialog->anchored_position.x;
    const float h = backdrop_height(modelPanel);
    dialog->anchored_position = {x, h};
    auto move = tween::move_anchored(*dialog, {x, 0}, kInSeconds);
    move->set_ease(Ease::OutBounce).set_target(&dialog->game_object());
    // Without an action the move plays by itself; with one, a sequence runs it after the bounce
    // has settled.
    if (action) {
        auto seq = tween::sequence();
        seq->append(move);
        seq->append_callback(std::move(action));
        seq->set_target(&dialog->game_object());
    }
}

void DialogAction::MoveOut(GameObject* modelPanel, RectTransform* dialog, std::function<void()> action,
                           bool playSound) {
    if (!modelPanel || !dialog) return;
    if (playSound) SoundManager::Instance().PlaySoundWhoosh();
    modelPanel->set_active(true);
    dialog->game_object().set_active(true);
    forget_gone();
    // Still modal while it slides away, but no longer counted as up.
    InputLayerId layer = 0;
    // Searches from the newest entry and removes one only. A dialog that was not listed leaves
    // layer at 0 and still plays the slide.
    for (std::size_t i = g_shown.size(); i-- > 0;)
        if (g_shown[i].dialog.get() == dialog) {
            layer = g_layers[i];
            set_input_layer_closing(layer, true);
            g_shown.erase(g_shown.begin() + static_cast<std::ptrdiff_t>(i));
            g_layers.erase(g_layers.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }

    std::weak_ptr<Tween> fade;
    if (auto* img = modelPanel->get_component<Image>()) {
        auto f = tween::fade(*img, 0, kBackdropOutSeconds);
        f->set_target(modelPanel);
        fade = f;
    }

    const Vec2 p = dialog->anchored_position;
    const float h = backdrop_height(modelPanel);
    // Both targets are measured from the starting point, not from each other: with p.y = 0 and h =
    // 720 the dialog rises to 50 in 0.1 s, then falls to -720 in 0.2 s.
    auto hop = tween::move_anchored(*dialog, {p.x, p.y + kHop}, kHopSeconds);
    hop->set_ease(Ease::InOutSine);
    auto away = tween::move_anchored(*dialog, {p.x, p.y - h}, kOutSeconds);
    away->set_ease(Ease::InOutSine);
    auto seq = tween::sequence();
    seq->append(hop);
    seq->append(away);
    seq->set_target(&dialog->game_object());
    // Held as Refs because either object may be destroyed before the slide ends; the callback
    // tests each one before hiding it.
    Ref<GameObject> panel_ref(modelPanel);
    Ref<GameObject> dialog_ref(&dialog->game_object());
    seq->append_callback([panel_ref, dialog_ref, layer, action = std::move(action)] {
        // The action goes last, so a dialog it opens finds this layer gone and these objects
        // already hidden.
        pop_input_layer(layer);
        if (GameObject* g = panel_ref.get()) g->set_active(false);
        if (GameObject* g = dialog_ref.get()) g->set_active(false);
        if (action) action();
    });
    g_leaving.push_back({dialog_ref, seq, fade, layer});
    // A slide stopped half way (its tweens killed) ends the dialog's hold on input all the same.
    std::weak_ptr<Tween> slide = seq;
    set_input_layer_alive_check(layer, [slide] {
        auto t = slide.lock();
        return t && t->alive();
    });
}

bool DialogAction::PressedOutside(const GameObject* modelPanel, const RectTransform* dialog) {
    if (!modelPanel || !dialog || !modelPanel->active_in_hierarchy() ||
        !dialog->game_object().active_in_hierarchy())
        return false;
    const InputState& in = input();
    // The second flag catches a press that was also released within the same frame.
    if (!in.pointer_down && !in.pointer_pressed_this_frame) return false;
    // Only the top layer hears a press, and only one made since it came in.
    const InputLayerInfo* top = top_modal_layer();
    const InputLayerId layer = LayerOf(dialog);
    // A layer opened at press 7 ignores press 7 however long it is held; press 8 is the first that
    // can count.
    if (!top || layer == 0 || top->id != layer || press_serial() <= top->opened_at_press) return false;
    return !dialog->rect().contains(screen_to_layout(in.pointer_position));
}

const std::vector<DialogAction::Shown>& DialogAction::shown() {
    forget_gone();
    return g_shown;
}

void DialogAction::List(GameObject* modelPanel, RectTransform* dialog, bool up) {
    if (!dialog) return;
    forget_gone();
    const bool listed = LayerOf(dialog) != 0;
    // Repeating the same state does nothing, so a window listed twice still has one layer to pop.
    if (listed == up) return;
    if (up) {
        add_shown(modelPanel, dialog, LayerKind::window);
        return;
    }
    for (std::size_t i = g_shown.size(); i-- > 0;)
        if (g_shown[i].dialog.get() == dialog) {
            pop_input_layer(g_layers[i]);
            g_shown.erase(g_shown.begin() + static_cast<std::ptrdiff_t>(i));
            g_layers.erase(g_layers.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

InputLayerId DialogAction::LayerOf(const RectTransform* dialog) {
    for (std::size_t i = g_shown.size(); i-- > 0;)
        if (g_shown[i].dialog.get() == dialog) return g_layers[i];
    return 0;
}

int DialogAction::NumDialogShown() { return count_input_layers(LayerKind::dialog); }

void DialogAction::ResetForNewScene() {
    // Whatever was up went with the old scene; left up, it would block the new board for good.
    for (InputLayerId id : g_layers) pop_input_layer(id);
    // Slides cut off by the scene change may never reach the callback that pops their layer, so it
    // is done here.
    for (const Leaving& l : g_leaving) pop_input_layer(l.layer);
    g_shown.clear();
    g_layers.clear();
    g_leaving.clear();
}

double DialogOutsideTap::update_due_in() const {
    // Zero asks for a frame right away while the pointer is held; infinity lets the engine idle,
    // as there is nothing to test without a press.
    return on_outside && input().pointer_down ? 0 : std::numeric_limits<double>::infinity();
}

void DialogOutsideTap::update() {
    if (!on_outside) return;
    // An unset may_close sets no condition of its own.
    if (may_close && !may_close()) return;
    if (DialogAction::PressedOutside(modelPanel.get(), dialog.get())) on_outside();
}

// ---- automation ---------------------------------------------------------------------------------

namespace {

// A reference-screen point outside the rectangle: a corner or an edge's middle, a little in.
bool point_outside(const Rect& r, Vec2& out) {
    constexpr float kIn = 8;
    const float w = Camera::kReferenceWidth, h = Camera::kReferenceHeight;
    const Vec2 candidates[] = {{kIn, kIn},   {w - kIn, kIn},   {kIn, h - kIn}, {w - kIn, h - kIn},
                               {w / 2, kIn}, {w / 2, h - kIn}, {kIn, h / 2},   {w - kIn, h / 2}};
    // Candidates are screen points but the rectangle is in layout coordinates, hence the
    // conversion for the test alone. For a dialog in the middle of the screen the first corner,
    // (8, 8), is already outside.
    for (Vec2 s : candidates)
        if (!r.contains(screen_to_layout(s))) {
            out = s;
            return true;
        }
    return false;
}

}  // namespace

void register_dialog_commands() {
    register_state_section("dialogs_shown", [] { return Json(DialogAction::NumDialogShown()); });
    // The input router's stack, bottom first, over the scene; the last modal one takes input.
    register_state_section("input_layers", [] {
        Json out = Json::array();
        for (const InputLayerInfo& l : input_layers())
            out.push_back(Json{{"name", l.name},
                               {"kind", layer_kind_name(l.kind)},
                               {"modal", l.modal},
                               {"taking", l.taking},
                               {"closing", l.closing}});
        return out;
    });
    register_command("tap_outside", [](const Json&) {
        const DialogAction::Shown* open = nullptr;
        for (const auto& s : DialogAction::shown())
            if (s.dialog && s.dialog->game_object().active_in_hierarchy()) open = &s;
        if (!open) throw std::invalid_argument("no dialog is open");
        // Copied before the tap: closing the dialog erases its entry, and `open` points into that
        // list.
        const std::string path = open->dialog->game_object().path();
        Vec2 p;
        if (!point_outside(open->dialog->rect(), p))
            throw std::invalid_argument("dialog '" + path + "' covers the whole screen");
        // The step between down and up gives DialogOutsideTap a frame in which the pointer is seen
        // pressed.
        input_pointer_down(p);
        Engine::step(kFixedStep);
        input_pointer_up(p);
        Engine::step(kFixedStep);
        return Json{{"ok", true}, {"dialog", path}, {"point", Json::array({p.x, p.y})}};
    });
}
