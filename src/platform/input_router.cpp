/*
 * Keeps the stack of layers that decides which objects input may reach. Layers are pushed and
 * popped by id, and most queries first sweep out layers whose objects are gone, then look at what
 * is left from the top down. With a modal layer up, only objects belonging to the topmost one
 * pass; otherwise the scene passes and a board's objects pass while it is taking. The same state
 * holds the press count and the outcome of the last key.
 */
#include "platform/input_router.hpp"

#include <algorithm>

namespace pellavo {

namespace {

struct Layer {
    InputLayerInfo info;
    std::vector<Ref<GameObject>> roots;
    // Tells a layer whose roots are all gone, which is swept out, from one that never had a root
    // and must stay until popped.
    bool had_roots = false;
    std::function<bool()> taking_check;
    std::function<bool()> alive_check;
    // An installed check overrides the stored flag.
    bool taking() const { return taking_check ? taking_check() : info.taking; }
    InputLayerInfo view() const {
        InputLayerInfo v = info;
        v.taking = taking();
        return v;
    }
};

struct Router {
    std::vector<Layer> stack;  // bottom first
    // Starts at 1, so the default id 0 in InputLayerInfo never matches a pushed layer.
    InputLayerId next_id = 1;
    std::uint64_t presses = 0;
    KeyOutcome key;
};

// Never destroyed: objects torn down by the world's own static destructor at exit still pop
// their layers, and a router destroyed before them would be written after its end.
Router& router() {
    static Router* r = new Router;
    return *r;
}

// Layers whose every root is gone went with their objects (a scene change).
void forget_gone() {
    // The alive check runs while the stack is being erased from, so it must not push or pop layers
    // itself.
    std::erase_if(router().stack, [](const Layer& l) {
        if (l.alive_check && !l.alive_check()) return true;
        return l.had_roots && std::none_of(l.roots.begin(), l.roots.end(),
                                           [](const Ref<GameObject>& r) { return static_cast<bool>(r); });
    });
}

// The pointer goes into the vector, so it holds only until the next push, pop or sweep.
Layer* find(InputLayerId id) {
    for (auto& l : router().stack)
        if (l.info.id == id) return &l;
    return nullptr;
}

int top_modal_index() {
    const auto& s = router().stack;
    for (int i = static_cast<int>(s.size()) - 1; i >= 0; --i)
        if (s[static_cast<std::size_t>(i)].info.modal) return i;
    return -1;
}

// The highest layer holding the object, -1 for the scene.
int layer_index_of(const GameObject& obj) {
    // The object and all its ancestors, so a layer owns an object when one of its roots is in this
    // chain.
    std::vector<const GameObject*> line;
    for (const Transform* t = &obj.transform(); t; t = t->parent()) line.push_back(&t->game_object());
    const auto& s = router().stack;
    for (int i = static_cast<int>(s.size()) - 1; i >= 0; --i)
        for (const auto& root : s[static_cast<std::size_t>(i)].roots)
            if (const GameObject* r = root.get(); r && std::find(line.begin(), line.end(), r) != line.end())
                return i;
    return -1;
}

}  // namespace

const char* layer_kind_name(LayerKind kind) {
    switch (kind) {
        case LayerKind::board:
            return "board";
        case LayerKind::dialog:
            return "dialog";
        case LayerKind::window:
            return "window";
        case LayerKind::advert:
            return "advert";
        case LayerKind::screen:
            return "screen";
        case LayerKind::transition:
            return "transition";
    }
    return "?";
}

InputLayerId push_input_layer(const std::string& name, LayerKind kind, std::vector<GameObject*> roots) {
    forget_gone();
    Router& r = router();
    Layer l;
    l.info.id = r.next_id++;
    l.info.name = name;
    l.info.kind = kind;
    // Modality follows from the kind alone: everything but a board blocks what lies below it.
    l.info.modal = kind != LayerKind::board;
    l.info.opened_at_press = r.presses;
    for (GameObject* g : roots)
        if (g) {
            l.roots.emplace_back(g);
            l.had_roots = true;
        }
    r.stack.push_back(std::move(l));
    detail::mark_changed();
    // Read back from the stack because l has been moved from.
    return r.stack.back().info.id;
}

void add_input_layer_root(InputLayerId id, GameObject* root) {
    Layer* l = find(id);
    if (!l || !root) return;
    for (const auto& r : l->roots)
        if (r.get() == root) return;
    l->roots.emplace_back(root);
    l->had_roots = true;
}

void pop_input_layer(InputLayerId id) {
    if (std::erase_if(router().stack, [id](const Layer& l) { return l.info.id == id; }) > 0)
        detail::mark_changed();
}

bool input_layer_up(InputLayerId id) {
    forget_gone();
    return find(id) != nullptr;
}

void set_input_layer_taking(InputLayerId id, bool taking) {
    if (Layer* l = find(id)) l->info.taking = taking;
}

void set_input_layer_taking_check(InputLayerId id, std::function<bool()> check) {
    if (Layer* l = find(id)) l->taking_check = std::move(check);
}

void set_input_layer_alive_check(InputLayerId id, std::function<bool()> alive) {
    if (Layer* l = find(id)) l->alive_check = std::move(alive);
}

void set_input_layer_closing(InputLayerId id, bool closing) {
    if (Layer* l = find(id)) l->info.closing = closing;
}

std::optional<InputLayerInfo> input_layer(InputLayerId id) {
    forget_gone();
    Layer* l = find(id);
    if (!l) return std::nullopt;
    return l->view();
}

std::vector<InputLayerInfo> input_layers() {
    forget_gone();
    std::vector<InputLayerInfo> out;
    for (const auto& l : router().stack) out.push_back(l.view());
    return out;
}

// The pointer is into the stack, so use it before layers change. Its taking field is the stored
// flag, not the answer of a taking check, which input_layer() does fill in.
const InputLayerInfo* top_modal_layer() {
    forget_gone();
    const int m = top_modal_index();
    return m < 0 ? nullptr : &router().stack[static_cast<std::size_t>(m)].info;
}

int count_input_layers(LayerKind kind) {
    forget_gone();
    int n = 0;
    // A closing layer is not counted here, though it still blocks input until it is popped or
    // swept out.
    for (const auto& l : router().stack)
        if (l.info.kind == kind && !l.info.closing) ++n;
    return n;
}

bool modal_screen_up() {
    forget_gone();
    // Closing layers do count here, unlike in count_input_layers().
    return std::any_of(router().stack.begin(), router().stack.end(),
                       [](const Layer& l) { return l.info.modal && l.info.kind != LayerKind::transition; });
}

bool input_reaches(const GameObject& obj) {
    if (obj.destroyed() || !obj.active_in_hierarchy()) return false;
    forget_gone();
    const int m = top_modal_index();
    const int at = layer_index_of(obj);
    // With a board at index 0 and a dialog at 1, m is 1: a dialog's button (1) passes, while a
    // card on the board (0) and a scene object (-1) are refused.
    if (m >= 0) return at == m;
    return at < 0 || router().stack[static_cast<std::size_t>(at)].taking();
}

std::string refusing_layer_name(const GameObject& obj) {
    forget_gone();
    const int m = top_modal_index();
    // Does not check whether the object is in that layer, so the name means a refusal only after
    // input_reaches() has said false.
    if (m >= 0) return router().stack[static_cast<std::size_t>(m)].info.name;
    const int at = layer_index_of(obj);
    if (at >= 0 && !router().stack[static_cast<std::size_t>(at)].taking())
        return router().stack[static_cast<std::size_t>(at)].info.name;
    return {};
}

std::uint64_t press_serial() { return router().presses; }

RouteResult route_tap(GameObject& obj) {
    if (obj.destroyed() || !obj.active_in_hierarchy()) return RouteResult::not_shown;
    if (!input_reaches(obj)) return RouteResult::refused;
    return tap_object(obj) ? RouteResult::taken : RouteResult::not_shown;
}

const KeyOutcome& last_key_outcome() { return router().key; }
void reset_key_outcome() { router().key = {}; }

namespace detail {

void input_router_reset() {
    Router& r = router();
    // The id counter is left running, so an id kept from before the reset cannot pop or alter a
    // newer layer.
    r.stack.clear();
    r.presses = 0;
    r.key = {};
}

void input_router_count_press() { ++router().presses; }

void input_router_note_key(bool taken, const std::string& layer) { router().key = {true, taken, layer}; }

}  // namespace detail

}  // namespace pellavo
