#pragma once
// The tutorial as the automation protocol sees it: the state section "tutorial", and boot's
// "tutorials" field that sets the profile's done flags for the run.
#include "platform/automation.hpp"

namespace tutorial {

void register_tutorial_automation();
// Throws std::invalid_argument for a bad "tutorials" field (12 booleans, with "level" or
// "scene", since a launcher boot reads the profile later and would overwrite them).
void check_boot_tutorials(const pellavo::Json& request);
// Replaces the profile's flags (read just before) with the request's; not saved.
void apply_boot_tutorials(const pellavo::Json& request);

}  // namespace tutorial
