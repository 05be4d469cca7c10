#pragma once
// The per-user data directory: $XDG_DATA_HOME/pellavo (or ~/.local/share/pellavo), unless set
// with --data-dir or the automation protocol's boot. Created on first use.
#include <filesystem>
#include <string>

namespace pellavo {

std::filesystem::path default_data_dir();
// Takes the folder's real path, resolved once here: a link to a folder is followed (and the log
// says where to), so every file in it can then be opened without following links. Empty on
// success, else one line with the real cause (a link to nothing, a file in the way).
std::string set_data_dir(const std::filesystem::path& dir);
// The same resolution without taking the folder: `real` is where it leads.
std::string resolve_data_dir(const std::filesystem::path& dir, std::filesystem::path& real);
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
// Before a save into `dir`: when it is the locked directory and it was removed (or replaced)
// since, it is made again, locked again and the key-value store reopened in it. Empty when the
// save may go ahead, else why not (another running copy took the new folder).
std::string hold_data_dir(const std::filesystem::path& dir);
// Removes "*.tmp-PID-N" files in `dir` whose process is no longer running (a write cut short by
// a kill). Links and folders are left alone. Returns how many went. Run when the lock is taken.
int remove_stale_temporaries(const std::filesystem::path& dir);

}  // namespace pellavo
