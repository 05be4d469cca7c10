/*
 * Writes the text to a uniquely named file beside the target and renames it into place, removing
 * the temporary file when a step fails.
 */
#include "platform/atomic_file.hpp"

#include <unistd.h>

#include <fstream>
#include <system_error>

namespace pellavo {

bool write_file_atomically(const std::filesystem::path& path, const std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    // symlink_status does not follow links, so a link is seen as itself; a missing target passes.
    if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
        error = path.string() + " is not a regular file (or is a symbolic link); left alone";
        return false;
    }
    static int counter = 0;
    fs::path tmp = path;
    // Process id and counter keep concurrent names apart, as in save.json.tmp-812-1.
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            fs::remove(tmp, ec);
            error = "cannot write " + tmp.string();
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        error = "cannot replace " + path.string() + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace pellavo
