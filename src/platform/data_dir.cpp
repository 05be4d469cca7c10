#include "platform/data_dir.hpp"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/log.hpp"

namespace pellavo {

namespace {
std::optional<std::filesystem::path> g_dir;
std::filesystem::path g_failed;  // last directory that could not be made: reported once
}  // namespace

std::filesystem::path default_data_dir() {
    // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        std::filesystem::path p(xdg);
        if (p.is_absolute()) return p / "pellavo";
    }
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "pellavo";
    return std::filesystem::current_path() / "pellavo-data";
}

void set_data_dir(const std::filesystem::path& dir) { g_dir = dir; }

const std::filesystem::path& data_dir() {
    if (!g_dir) g_dir = default_data_dir();
    std::error_code ec;
    // Checked every time: the directory may have been removed while the game runs.
    if (!std::filesystem::is_directory(*g_dir, ec)) {
        std::filesystem::create_directories(*g_dir, ec);
        if (ec && g_failed != *g_dir) {
            log_error("cannot create data directory " + g_dir->string() + ": " + ec.message());
            g_failed = *g_dir;
        }
    }
    return *g_dir;
}

}  // namespace pellavo
