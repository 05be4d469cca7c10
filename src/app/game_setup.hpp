#pragma once
// What makes the game: every scene, automation command and state section, registered once at
// start by both hosts (the desktop window and the headless automation protocol).
//
// Add a subsystem's registration to register_game(). Scenes are offered in registration order;
// the first one is where a run starts when none is named. Don't call set_boot_hook() elsewhere:
// put boot-time choices in game_boot() so the host can still apply its command-line defaults.
#include <string>

#include "platform/automation.hpp"

namespace pellavo::app {

// Registers everything. Safe to call more than once (registrations replace themselves).
void register_game();

// The scene a run starts in when none is named.
std::string first_scene();

// Run by the automation protocol's boot after the engine is reset and before the scene loads.
// Returns the scene to load when the request names none ("" = no preference).
std::string game_boot(const Json& request);

// Run by boot before anything is reset: refuses bad game fields of the request, and returns the
// scene game_boot will choose for it, so an unknown one is refused before anything changes.
std::string check_boot(const Json& request);

// The desktop game: boots use the advert placeholder and the analytics file instead of the
// automation's fakes. Call before the first boot.
void use_desktop_services();

}  // namespace pellavo::app
