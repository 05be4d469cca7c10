#pragma once
// Automation: state["coins_text"], state["score"] and state["goals"], read from the live board
// controller, and {"cmd":"goals_ok"} (rules/score_automation.cpp, docs/automation.md).
#include <nlohmann/json.hpp>

namespace rules {

void register_score_automation();
// The sections as the state request answers them (null outside a play scene).
nlohmann::json coins_text_state();
nlohmann::json score_state();
nlohmann::json goals_state();

}  // namespace rules
