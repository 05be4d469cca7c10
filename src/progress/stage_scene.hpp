#pragma once
// The stage mode's scene "stages": the progress keeper with its screens (logo, home, stage icons,
// loading, pause, skins), read from content/scenes/stages.json and checked against the stage
// scenes.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "progress/game_master.hpp"

namespace progress {

struct stages_design {
    keeper_design keeper;
    std::string music, tap_sfx, tap_error_sfx;
    int cardToShowInPreview = 0;
    std::vector<std::string> face_sets, cards_back, backgrounds;
    bool player_can_choose_background = false;
};

// Reads and checks stages.json against the registered stage scenes; "" or the message naming the
// file and field.
std::string load_stages_design(const std::filesystem::path& file, stages_design& out);
// Registers "stages" (needs the play scenes registered first). Returns "" or the error.
std::string register_stage_mode(const std::filesystem::path& content_dir);

// The keeper with its screens and skin chooser, made from the design (what "stages" builds when
// no keeper is alive yet).
GameMaster* build_keeper(const stages_design& design);

// The design read by register_stage_mode, or null when the content has no stage mode.
const stages_design* stage_design();
// A skin chooser on `root` (its toggle templates too) with its three rows of toggles on `screen`,
// the first row's top `top` below the screen's top edge; AwakeMe has not run yet.
SkinManager* build_skin_chooser(pellavo::GameObject* root, pellavo::GameObject* screen,
                                const stages_design& design, float top);

}  // namespace progress
