#pragma once
// The play screen's top bar: the coin counter (the deck's score_text) and the level label. It
// only shows what the game already keeps; nothing on it takes taps, so cards under a stray
// finger still get them.
#include <string>

#include "board/board_template.hpp"
#include "frontend/hud_layout.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace board {

using frontend::play_hud_layout;

struct play_hud {
    pellavo::GameObject* canvas = nullptr;
    pellavo::Text* score_text = nullptr;          // the deck's score_text
    pellavo::RectTransform* coin_icon = nullptr;  // where flying coins end
    pellavo::Text* level_text = nullptr;          // "Level N"
    pellavo::Text* area_text = nullptr;           // "AREA N", empty outside the area scenes
    pellavo::Text* rule_text = nullptr;           // the rule's name under the area
};

// "Level 7".
std::string level_label(int level);
// "area_2" -> "AREA 2"; "" for a scene that is not an area's.
std::string area_label(const std::string& scene_name);

// Builds the bar on its own canvas. The level label reads the profile's CurrentLevel now; the
// coin counter is filled at every board start (deck::restart_score).
play_hud build_play_hud(const scene_design& design);

}  // namespace board
