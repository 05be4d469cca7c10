#include "app/game_setup.hpp"

#include <stdexcept>

#include "app/demo_scene.hpp"
#include "board/play_scene.hpp"
#include "frontend/launcher.hpp"
#include "platform/scene.hpp"
#include "profile/profile_state.hpp"
#include "services/sound_manager.hpp"

namespace pellavo::app {

void register_game() {
    // First, so a run that names no scene starts in the launcher.
    frontend::register_launcher_scene();
    frontend::register_profile_state_sections();
    // Content is checked whole at start: a bad file stops the game with its message.
    if (std::string error = board::register_play_scenes(); !error.empty()) {
        // what() ends at a NUL; a name read from a file may hold one.
        for (std::size_t at = 0; (at = error.find('\0', at)) != std::string::npos;)
            error.replace(at, 1, "\\0");
        throw std::runtime_error(error);
    }
    board::register_board_automation();
    register_sound_commands();
    // The layer's demo until the first real scene exists; the real first scene goes above it.
    register_demo_scene();
}

std::string first_scene() {
    auto names = scene_names();
    return names.empty() ? std::string() : names.front();
}

std::string check_boot(const Json& request) {
    board::check_boot_level(request);
    // The same choice game_boot makes, made without touching anything.
    if (request.contains("level")) return board::boot_level_scene(request);
    return frontend::kLauncherScene;
}

std::string game_boot(const Json& request) {
    const bool level = request.contains("level");
    // A run straight into a scene reads the profile first, as the launcher would have; a level
    // boot reads it itself before setting the level.
    frontend::boot_profile(request.contains("scene") && !level);
    if (level) return board::boot_with_level(request);
    return frontend::kLauncherScene;
}

}  // namespace pellavo::app
