#pragma once
// The per-user data directory: $XDG_DATA_HOME/pellavo (or ~/.local/share/pellavo), unless set
// with --data-dir or the automation protocol's boot. Created on first use.
#include <filesystem>
#include <string>

namespace pellavo {

std::filesystem::path default_data_dir();
void set_data_dir(const std::filesystem::path& dir);
// Creates it if needed.
const std::filesystem::path& data_dir();

// Takes an advisory lock on `dir` (an existing directory) for the life of the process, so that a
// second copy of the game cannot play on the same profile. Taking the directory this process
// already holds does nothing; a new one is taken before the old one is let go, so a refusal
// keeps the lock that was held. Empty on success, else one line saying that another running
// copy holds it. A directory that cannot be locked at all (cannot be opened, a file system
// without locks) is let through with a warning in the log.
std::string lock_data_dir(const std::filesystem::path& dir);
// Lets go of the held lock (tests, and a process about to hand the directory on).
void unlock_data_dir();

}  // namespace pellavo
