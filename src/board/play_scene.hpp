#pragma once
// The play scenes ("area_1" ...): the board controller with its design values, the table, the
// stock and the pile, the ghost card and the level's board.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/board_template.hpp"
#include "board/deck.hpp"

namespace board {

// Layout of the play scene on the 19.2 x 10.8 reference view (world units).
struct play_layout {
    static constexpr pellavo::Vec3 stock{-1.0f, -4.05f, 0.0f};
    static constexpr pellavo::Vec3 pile{1.0f, -4.05f, 0.0f};
    // The stack display fans out to the right and slides under the stock top.
    static constexpr pellavo::Vec3 stock_stack{-3.6f, -4.05f, 0.5f};
    static constexpr pellavo::Vec2 card_size{1.5f, 2.1f};
    // The booster bar's centre, from the lower right corner of the 1920 x 1080 layout.
    static constexpr pellavo::Vec2 bonus_bar{-360, 130};
    // The first slot of the row of earned wild cards, and the board wild card; both lie behind
    // the board (z > 0), so they never count as covering a board card.
    static constexpr pellavo::Vec3 wild_row{-8.9f, -4.35f, 1.0f};
    static constexpr float wild_row_scale = 0.55f;
    static constexpr pellavo::Vec3 wild_card{-8.75f, -1.62f, 1.0f};
    static constexpr float wild_card_scale = 0.7f;
};

// Content folder: $PELLAVO_CONTENT_DIR when set, else the one set_content_dir gave (an installed
// game's own), else the source tree's content/.
std::filesystem::path content_dir();
void set_content_dir(std::filesystem::path dir);

// Loads and checks every content/scenes/area_*.json with its boards and registers one scene per
// file. Returns "" or the one message that names the bad file, card and field.
std::string register_play_scenes(const std::filesystem::path& dir = content_dir());

// Builds the objects of a play scene (what the registered builders run). Returns the controller.
deck* build_play_scene(std::shared_ptr<const scene_design> design);

// The play scenes register_play_scenes registered (areas, then stages).
const std::vector<std::shared_ptr<const scene_design>>& registered_play_scenes();

// Design values of the play scene that was built last.
std::shared_ptr<const scene_design> active_scene_design();

// The images the controller uses, by the art's resource paths.
void assign_default_images(deck& d, const scene_design& design);

// Automation: the "board" state section and the tap_card / tap_stock / tap_pile commands.
void register_board_automation();
// Boot with "level": loads the profile, sets CurrentLevel and currentArea, returns "area_N"
// ("" when the request names no level). Throws std::invalid_argument for a bad level.
std::string boot_with_level(const nlohmann::json& request);
// Throws std::invalid_argument for a "level" outside the game, without touching anything.
void check_boot_level(const nlohmann::json& request);
// Boot with "board_model" (true or false): whether the board's model takes the inputs (else
// PELLAVO_BOARD_MODEL decides); the check throws std::invalid_argument for a value not a bool.
void check_boot_board_model(const nlohmann::json& request);
void apply_boot_board_model(const nlohmann::json& request);
// The scene boot_with_level will load for the request ("" without a level), touching nothing.
std::string boot_level_scene(const nlohmann::json& request);
// The "board" section: null outside a play scene.
nlohmann::json board_state();

}  // namespace board
