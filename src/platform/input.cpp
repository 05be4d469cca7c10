#include "platform/input.hpp"

#include <vector>

#include "platform/input_router.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "platform/ui.hpp"

namespace pellavo {

namespace {
enum class EventKind { down, move, up, key, wheel };
struct Event {
    EventKind kind;
    Vec2 point;
    float steps = 0;
    KeyPress key{};
};

// A handler found on an object; used only while the object and the component are still there.
template <typename H>
struct HandlerRef {
    Ref<GameObject> obj;
    Component* comp = nullptr;
    H* get() const {
        GameObject* g = obj.get();
        if (!g || !g->active_in_hierarchy()) return nullptr;
        for (auto& c : g->components())
            if (c.get() == comp) return c->enabled() ? dynamic_cast<H*>(comp) : nullptr;
        return nullptr;
    }
};
struct InputModel {
    InputState state;
    std::vector<Event> queue;
    Ref<GameObject> pressed_ui;  // the UI element a press landed on, waiting for its release
    bool press_on_ui = false;
    Vec2 press_point{};  // reference-screen
    HandlerRef<DragHandler> drag;
    // A press on a world object that may be picked up: a click at the release, or a carry.
    HandlerRef<WorldDragHandler> carry;
    // A pressed button shrinks a little until the release.
    Ref<GameObject> shrunk;
    Vec3 shrunk_from{}, shrunk_to{};
};

constexpr float kPressedScale = 0.95f;

void restore_pressed_scale(InputModel& m) {
    if (GameObject* g = m.shrunk.get()) {
        // Leave it alone if something else (a tween) has changed the scale since.
        if (g->transform().local_scale() == m.shrunk_to) g->transform().set_local_scale(m.shrunk_from);
    }
    m.shrunk = nullptr;
}
InputModel& model() {
    static InputModel m;
    return m;
}

bool has_tap_widget(const GameObject& g) {
    return g.get_component<Button>() || g.get_component<Toggle>() || g.get_component<Slider>();
}

// The element a UI hit stands for: the hit object or its nearest ancestor that is a widget; a
// plain graphic (such as a dialog's backdrop) stands for itself.
GameObject* ui_element(Graphic* hit) {
    if (!hit) return nullptr;
    for (Transform* t = &hit->transform(); t; t = t->parent())
        if (has_tap_widget(t->game_object())) return &t->game_object();
    return &hit->game_object();
}

// The nearest enabled handler on the hit object or its ancestors.
template <typename H>
HandlerRef<H> handler_above(Graphic* hit) {
    if (!hit) return {};
    for (Transform* t = &hit->transform(); t; t = t->parent())
        for (auto& c : t->game_object().components())
            if (dynamic_cast<H*>(c.get()) && c->enabled())
                return {Ref<GameObject>(&t->game_object()), c.get()};
    return {};
}

// The handler of a world object that may be picked up now, on the object itself.
HandlerRef<WorldDragHandler> pick_up_handler(GameObject& obj) {
    for (auto& c : obj.components())
        if (auto* w = dynamic_cast<WorldDragHandler*>(c.get()); w && c->enabled() && w->can_pick_up())
            return {Ref<GameObject>(&obj), c.get()};
    return {};
}

Vec2 world_at(Vec2 screen) { return main_camera().screen_to_world(screen); }

// A press or carry of a world object ends the moment input stops reaching it: a carry is put
// back, and the release taps nothing.
void check_carry(InputModel& m) {
    if (!m.carry.obj) return;
    GameObject* obj = m.carry.obj.get();
    if (obj && m.carry.get() && input_reaches(*obj)) return;
    WorldDragHandler* w = m.carry.get();
    const bool carrying = m.state.carrying;
    m.carry = {};
    m.state.carrying = false;
    if (carrying && w) w->on_drag_cancelled();
}

// on_tap on every enabled component, as they are now; a handler may destroy or deactivate the
// object, after which the rest are skipped.
void deliver_tap(GameObject& obj) {
    Ref<GameObject> ref(&obj);
    std::vector<Component*> comps;
    for (auto& c : obj.components()) comps.push_back(c.get());
    for (Component* c : comps) {
        if (!ref || !obj.active_in_hierarchy()) return;
        bool still_there = false;
        for (auto& own : obj.components())
            if (own.get() == c) still_there = true;
        if (still_there && c->enabled()) c->on_tap();
    }
}

void press(Vec2 screen) {
    auto& m = model();
    m.pressed_ui = nullptr;
    m.press_on_ui = false;
    m.press_point = screen;
    m.drag = {};
    m.carry = {};
    m.state.dragging = false;
    m.state.carrying = false;
    detail::input_router_count_press();
    if (Graphic* hit = ui_hit(screen_to_layout(screen))) {
        // The UI takes this press; whatever world object lies under it gets nothing. Under a
        // modal layer that does not own it, nothing does.
        m.press_on_ui = true;
        if (!input_reaches(hit->game_object())) return;
        m.drag = handler_above<DragHandler>(hit);
        GameObject* element = ui_element(hit);
        m.pressed_ui = Ref<GameObject>(element);
        if (auto* b = element->get_component<Button>(); b && b->interactable && b->enabled()) {
            restore_pressed_scale(m);
            Vec3 s = element->transform().local_scale();
            m.shrunk = Ref<GameObject>(element);
            m.shrunk_from = s;
            m.shrunk_to = {s.x * kPressedScale, s.y * kPressedScale, s.z};
            element->transform().set_local_scale(m.shrunk_to);
        }
        return;
    }
    Vec2 world = world_at(screen);
    if (Collider2D* c = collider_at_point(world); c && input_reaches(c->game_object())) {
        // An object that may be picked up waits for the release (a click) or a carry.
        if (auto h = pick_up_handler(c->game_object()); h.get()) {
            m.carry = h;
            return;
        }
        deliver_tap(c->game_object());
    }
}

// A held pointer at a new point: past the threshold the press becomes a drag and taps nothing.
void held_move(Vec2 screen) {
    auto& m = model();
    check_carry(m);
    if (!m.state.dragging) {
        if ((screen - m.press_point).length() <= kDragThreshold) return;
        m.state.dragging = true;
        m.pressed_ui = nullptr;
        restore_pressed_scale(m);
        if (DragHandler* h = m.drag.get()) h->on_begin_drag(screen_to_layout(m.press_point));
        if (WorldDragHandler* w = m.carry.get()) {
            m.state.carrying = true;
            w->on_pick_up(world_at(m.press_point));
        }
    }
    if (DragHandler* h = m.drag.get()) h->on_drag(screen_to_layout(screen));
    if (WorldDragHandler* w = m.state.carrying ? m.carry.get() : nullptr) w->on_carry(world_at(screen));
}

void wheel(Vec2 screen, float steps) {
    Vec2 layout = screen_to_layout(screen);
    Graphic* hit = ui_hit(layout);
    if (!hit || !input_reaches(hit->game_object())) return;
    if (WheelHandler* h = handler_above<WheelHandler>(hit).get()) h->on_wheel(layout, steps);
}

void release(Vec2 screen) {
    auto& m = model();
    bool was_ui = m.press_on_ui;
    GameObject* pressed = m.pressed_ui.get();
    m.pressed_ui = nullptr;
    m.press_on_ui = false;
    restore_pressed_scale(m);  // before the hit test, so an edge release still lands
    check_carry(m);
    WorldDragHandler* carried = m.carry.get();
    GameObject* carried_obj = m.carry.obj.get();
    m.carry = {};
    if (m.state.dragging) {
        m.state.dragging = false;
        DragHandler* h = m.drag.get();
        m.drag = {};
        if (h) h->on_end_drag(screen_to_layout(screen));
        if (m.state.carrying && carried) {
            m.state.carrying = false;
            carried->on_drop(world_at(screen));
        }
        m.state.carrying = false;
        return;
    }
    m.drag = {};
    // A world object pressed and let go without a drag: a click.
    if (carried_obj) {
        deliver_tap(*carried_obj);
        return;
    }
    if (!was_ui || !pressed) return;
    Vec2 layout = screen_to_layout(screen);
    GameObject* now = ui_element(ui_hit(layout));
    // A layer pushed since the press (in the same frame too) takes the release from what is under.
    if (now != pressed || !input_reaches(*pressed)) return;
    Ref<GameObject> ref(pressed);
    if (auto* s = pressed->get_component<Slider>(); s && s->enabled()) s->tap_at(layout);
    if (ref) deliver_tap(*pressed);
}
}  // namespace

const InputState& input() { return model().state; }

void input_pointer_down(Vec2 p) { model().queue.push_back({EventKind::down, p}); }
void input_pointer_move(Vec2 p) { model().queue.push_back({EventKind::move, p}); }
void input_pointer_up(Vec2 p) { model().queue.push_back({EventKind::up, p}); }
namespace {
void deliver_key(const KeyPress& key) {
    // Collected first: a handler may make or destroy objects.
    std::vector<HandlerRef<KeyHandler>> handlers;
    auto objs = World::current().objects();
    for (auto it = objs.rbegin(); it != objs.rend(); ++it) {
        GameObject* g = *it;
        if (!input_reaches(*g)) continue;
        for (auto& c : g->components())
            if (dynamic_cast<KeyHandler*>(c.get()) && c->enabled())
                handlers.push_back({Ref<GameObject>(g), c.get()});
    }
    for (const auto& h : handlers)
        if (KeyHandler* k = h.get(); k && k->on_key(key)) {
            detail::input_router_note_key(true, {});
            return;
        }
    const InputLayerInfo* top = top_modal_layer();
    detail::input_router_note_key(false, top ? top->name : "scene");
}
}  // namespace

void input_key_down() { model().queue.push_back({EventKind::key, {}}); }
void input_key(KeyPress key) { model().queue.push_back({EventKind::key, {}, 0, std::move(key)}); }
void input_wheel(Vec2 p, float steps) { model().queue.push_back({EventKind::wheel, p, steps}); }

void tap_point(Vec2 p) {
    input_pointer_down(p);
    input_pointer_up(p);
}

bool tap_object(GameObject& obj) {
    if (obj.destroyed() || !obj.active_in_hierarchy()) return false;
    // Delivered as inside a frame, so a scene load asked for by one listener waits for the end
    // of the next frame instead of freeing what the other listeners still use.
    struct AsInFrame {
        bool was = detail::in_frame();
        AsInFrame() { detail::set_in_frame(true); }
        ~AsInFrame() { detail::set_in_frame(was); }
    } as_in_frame;
    deliver_tap(obj);
    return true;
}

bool takes_taps(const GameObject& obj) {
    for (auto& c : obj.components()) {
        Component* p = c.get();
        if (!p->enabled()) continue;
        if (dynamic_cast<Button*>(p) || dynamic_cast<Toggle*>(p) || dynamic_cast<Slider*>(p) ||
            dynamic_cast<Collider2D*>(p))
            return true;
    }
    return false;
}

namespace detail {

void input_begin_frame() {
    auto& m = model();
    InputState& s = m.state;
    s.pointer_pressed_this_frame = false;
    s.pointer_released_this_frame = false;
    s.key_pressed_this_frame = false;
    s.wheel_steps_this_frame = 0;
    // Handlers may queue more events (a tap from a tap); those wait for the next frame.
    std::vector<Event> events;
    events.swap(m.queue);
    for (const Event& e : events) {
        if (e.kind != EventKind::key) s.pointer_position = e.point;
        switch (e.kind) {
            case EventKind::down:
                mark_changed();
                s.pointer_down = true;
                s.touch_count = 1;
                s.pointer_pressed_this_frame = true;
                press(e.point);
                break;
            case EventKind::move:
                if (s.pointer_down) {
                    mark_changed();
                    held_move(e.point);
                }
                break;
            case EventKind::wheel:
                mark_changed();
                s.wheel_steps_this_frame += e.steps;
                wheel(e.point, e.steps);
                break;
            case EventKind::key:
                mark_changed();
                s.key_pressed_this_frame = true;
                if (!e.key.name.empty()) deliver_key(e.key);
                break;
            case EventKind::up:
                if (!s.pointer_down) break;  // a release without a press (focus change): ignore
                mark_changed();
                held_move(e.point);  // a release far from its press ends a drag, even with no move
                s.pointer_down = false;
                s.touch_count = 0;
                s.pointer_released_this_frame = true;
                release(e.point);
                break;
        }
    }
    check_carry(m);
}

void input_end_frame() {}

bool input_pending() { return !model().queue.empty(); }

void input_reset() {
    auto& m = model();
    m.state = InputState{};
    m.queue.clear();
    m.pressed_ui = nullptr;
    m.press_on_ui = false;
    m.drag = {};
    m.carry = {};
    m.shrunk = nullptr;
    input_router_reset();
}

}  // namespace detail

}  // namespace pellavo
