#include "app/game_setup.hpp"

#include "app/demo_scene.hpp"
#include "platform/scene.hpp"

namespace pellavo::app {

void register_game() {
    // The layer's demo until the first real scene exists; the real first scene goes above it.
    register_demo_scene();
}

std::string first_scene() {
    auto names = scene_names();
    return names.empty() ? std::string() : names.front();
}

std::string game_boot(const Json& /*request*/) { return {}; }

}  // namespace pellavo::app
