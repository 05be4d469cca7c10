#pragma once
// The profile and economy as the automation protocol's state reply shows them.
#include <nlohmann/json.hpp>

namespace profile {

// The 12 profile fields under their own names; "Tutorials" is an array of 12 booleans.
nlohmann::json profile_state_json();
// Streak, UndoFee, MoreCardFee, GoToPlaying, StopCardMoving, IsShowDialog.
nlohmann::json economy_state_json();
// Adds the "profile" and "economy" sections to the state reply.
void register_profile_state_sections();

}  // namespace profile
