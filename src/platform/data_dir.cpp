#include "platform/data_dir.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

namespace {
int g_lock_fd = -1;
}  // namespace

std::string lock_data_dir(const std::filesystem::path& dir) {
    // The directory itself is locked, so nothing extra is written into it.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // Whatever is wrong with the directory shows when the game uses it; only a copy that
        // is known to be running turns this one away.
        log_warning("cannot lock data directory " + dir.string() + " (" + std::strerror(errno) +
                    "); a second copy of the game would not be stopped");
        return {};
    }
    struct stat mine = {};
    struct stat held = {};
    if (g_lock_fd >= 0 && ::fstat(fd, &mine) == 0 && ::fstat(g_lock_fd, &held) == 0 &&
        mine.st_dev == held.st_dev && mine.st_ino == held.st_ino) {
        ::close(fd);
        return {};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        if (e == EWOULDBLOCK) {
            ::close(fd);
            return "data directory " + dir.string() + " is in use by another running copy of the game";
        }
        // A file system without locks: play on rather than refuse a directory that works.
        log_warning("cannot lock data directory " + dir.string() + " (" + std::strerror(e) +
                    "); a second copy of the game would not be stopped");
    }
    if (g_lock_fd >= 0) ::close(g_lock_fd);
    g_lock_fd = fd;
    return {};
}

void unlock_data_dir() {
    if (g_lock_fd >= 0) ::close(g_lock_fd);
    g_lock_fd = -1;
}

}  // namespace pellavo
