#pragma once
// Small files replaced whole: written beside the target under a temporary name, then renamed
// over it, so a reader sees the old file or the new one, never half of one.
#include <filesystem>
#include <string>

namespace pellavo {

// False with `error` set when it could not be written; the old file then stays as it was. A
// target that is a symbolic link or not a regular file is never written through.
bool write_file_atomically(const std::filesystem::path& path, const std::string& text, std::string& error);

}  // namespace pellavo
