#pragma once
// Automation of the progress keeper: state "keeper" (null outside stage mode) and the commands
// tap_stage_icon, keeper_screen, keeper, skin, skin_ok.
#include <nlohmann/json.hpp>

namespace progress {
nlohmann::json keeper_state();
void register_keeper_automation();
}  // namespace progress
