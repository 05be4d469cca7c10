#pragma once
// Resources by path, as the game names them ("Textures/Cards/back_0", "SoundOgg/button").
// Generated art and sound live in the assets directory; sizes come from its manifest.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render.hpp"

namespace pellavo {

void set_assets_dir(const std::filesystem::path& dir);
const std::filesystem::path& assets_dir();

// The sprite at a path; the same path gives the same sprite. An unknown path gives a sprite
// that draws as a placeholder and is logged once.
Sprite load_sprite(const std::string& path);
bool sprite_exists(const std::string& path);
// Paths of every sprite with art handed out so far, in the order first asked for (a host
// may decode their images ahead of their first draw).
const std::vector<std::string>& sprite_paths();
// File of a resource in the assets dir with the given extension ("SoundOgg/x" -> .../x.ogg).
std::filesystem::path resource_file(const std::string& path, const std::string& extension);

}  // namespace pellavo
