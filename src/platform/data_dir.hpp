#pragma once
// The per-user data directory: $XDG_DATA_HOME/pellavo (or ~/.local/share/pellavo), unless set
// with --data-dir or the automation protocol's boot. Created on first use.
#include <filesystem>

namespace pellavo {

std::filesystem::path default_data_dir();
void set_data_dir(const std::filesystem::path& dir);
// Creates it if needed.
const std::filesystem::path& data_dir();

}  // namespace pellavo
