#pragma once
// Scenes by name. A scene is a builder that creates its objects; loading a scene destroys every
// object not kept across loads, then runs the builder. A load asked for during a frame happens at
// the end of that frame.
#include <functional>
#include <string>
#include <vector>

namespace pellavo {

using SceneBuilder = std::function<void()>;

void register_scene(const std::string& name, SceneBuilder builder);
bool scene_exists(const std::string& name);
std::vector<std::string> scene_names();  // in registration order
// Returns false (and logs) for an unknown name.
bool load_scene(const std::string& name);
const std::string& active_scene_name();

namespace detail {
bool in_frame();
void set_in_frame(bool);
void run_pending_scene_load();
bool scene_load_pending();
void clear_scene_registry();
}  // namespace detail

}  // namespace pellavo
