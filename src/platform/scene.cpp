/*
 * Keeps scene builders by name and switches between them. load_scene runs the builder at once
 * outside a frame; inside one it records the name, and run_pending_scene_load carries it out
 * later, so objects are not cleared while the frame is still using them.
 */
#include "platform/scene.hpp"

#include <utility>

#include "platform/log.hpp"
#include "platform/object.hpp"

namespace pellavo {

namespace {
struct Registry {
    std::vector<std::pair<std::string, SceneBuilder>> scenes;
    std::string active;
    std::string pending;
    bool has_pending = false;
    bool in_frame = false;
};
Registry& registry() {
    static Registry r;
    return r;
}
const SceneBuilder* builder_of(const std::string& name) {
    for (auto& [n, b] : registry().scenes)
        if (n == name) return &b;
    return nullptr;
}
void run_load(const std::string& name) {
    auto* b = builder_of(name);
    if (!b) return;
    World::current().clear_scene();
    World::current().collect_garbage();
    // Set before the builder runs, so code in the builder already sees the new scene's name.
    registry().active = name;
    (*b)();
}
}  // namespace

// Registering a known name swaps its builder and keeps its place in the order.
void register_scene(const std::string& name, SceneBuilder builder) {
    for (auto& [n, b] : registry().scenes)
        if (n == name) {
            b = std::move(builder);
            return;
        }
    registry().scenes.emplace_back(name, std::move(builder));
}

bool scene_exists(const std::string& name) { return builder_of(name) != nullptr; }

std::vector<std::string> scene_names() {
    std::vector<std::string> out;
    for (auto& [n, b] : registry().scenes) out.push_back(n);
    return out;
}

bool load_scene(const std::string& name) {
    if (!scene_exists(name)) {
        log_error("unknown scene '" + name + "'");
        return false;
    }
    auto& r = registry();
    if (r.in_frame) {
        // One slot: of several requests in a frame, the last wins.
        r.pending = name;
        r.has_pending = true;
    } else {
        run_load(name);
    }
    return true;
}

const std::string& active_scene_name() { return registry().active; }

namespace detail {
bool in_frame() { return registry().in_frame; }
void set_in_frame(bool f) { registry().in_frame = f; }
bool scene_load_pending() { return registry().has_pending; }
void run_pending_scene_load() {
    auto& r = registry();
    while (r.has_pending) {
        // Cleared first, so a request made by the builder itself survives and the loop runs again.
        r.has_pending = false;
        // Copied because such a request overwrites pending while run_load still holds a reference.
        std::string name = r.pending;
        run_load(name);
    }
}
// Registered builders stay; the active name and any waiting load are dropped.
void clear_scene_registry() {
    auto& r = registry();
    r.active.clear();
    r.has_pending = false;
}
}  // namespace detail

}  // namespace pellavo
