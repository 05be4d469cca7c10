#pragma once
// The save file on disk: reading it with a size bound, keeping a damaged one aside, and
// replacing it atomically so a failed write never leaves a half-written profile.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "profile/data_info.hpp"

namespace profile_file {

// A profile is a few hundred bytes; anything far larger is not one of ours.
inline constexpr std::size_t max_file_bytes = 64 * 1024;

// unreadable: the bytes are not a profile (kept aside). inaccessible: the file could not be
// reached just now (permissions, no file handles left, an I/O error); it may be fine, so it is
// left where it is.
enum class ReadStatus { ok, missing, unreadable, inaccessible };

struct ReadOutcome {
    ReadStatus status = ReadStatus::missing;
    DataInfo data;
    std::vector<std::string> marks;  // the payment marks saved with it
    std::string reason;              // for unreadable and inaccessible
};

ReadOutcome read(const std::filesystem::path& path);

// Renames the file to "<name>.broken-N" beside it, N the first number not taken, never
// replacing an earlier one. The new path, or nothing with the reason in `error`.
std::optional<std::filesystem::path> keep_aside(const std::filesystem::path& path, std::string& error);

// Writes to a new "<name>.tmp-<pid>-<n>" beside it (never an existing file or link), syncs it,
// then renames it over `path`. Refuses when `path` is a symbolic link.
bool write_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                      std::string& error);

}  // namespace profile_file
