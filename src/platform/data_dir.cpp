#include "platform/data_dir.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/kv_store.hpp"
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

std::string resolve_data_dir(const std::filesystem::path& dir, std::filesystem::path& real) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path given = fs::absolute(dir, ec).lexically_normal();
    real = given;
    if (fs::symlink_status(given, ec).type() == fs::file_type::symlink && !fs::exists(given, ec)) {
        std::error_code read_ec;
        const fs::path target = fs::read_symlink(given, read_ec);
        return "data directory " + given.string() + " is a symbolic link to " + target.string() +
               ", which does not exist";
    }
    if (fs::exists(given, ec) && !fs::is_directory(given, ec))
        return "data directory " + given.string() + " is not a folder";
    // What exists of the path is resolved now; the rest (made on first use) hangs below the
    // real folder.
    fs::path resolved = fs::weakly_canonical(given, ec);
    if (ec) return {};
    if (!resolved.has_filename()) resolved = resolved.parent_path();
    real = resolved;
    const fs::path plain = given.has_filename() ? given : given.parent_path();
    if (real != plain)
        log_info("data directory " + plain.string() + " is reached through a link: using " + real.string());
    return {};
}

std::string set_data_dir(const std::filesystem::path& dir) {
    std::filesystem::path real;
    std::string error = resolve_data_dir(dir, real);
    g_dir = real;
    return error;
}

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
std::filesystem::path g_locked;

bool process_running(long pid) {
    if (pid <= 0) return false;
    if (pid == static_cast<long>(::getpid()))
        return false;  // ours from an earlier run: none is mid-write now
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The pid of a "<name>.tmp-<pid>-<n>" file, or -1.
long temporary_pid(const std::string& name) {
    const auto at = name.rfind(".tmp-");
    if (at == std::string::npos) return -1;
    const std::string rest = name.substr(at + 5);
    const auto dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 >= rest.size()) return -1;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9')) return -1;
    if (dash > 9) return -1;
    return std::stol(rest.substr(0, dash));
}
}  // namespace

int remove_stale_temporaries(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long pid = temporary_pid(name);
        if (pid < 0 || process_running(pid)) continue;
        std::error_code type_ec;
        if (it->symlink_status(type_ec).type() != fs::file_type::regular) continue;
        if (fs::remove(it->path(), type_ec)) {
            ++removed;
            log_info("removed " + it->path().string() + ", left by a stopped copy of the game");
        }
    }
    return removed;
}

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
    g_locked = dir;
    // Held now: no other copy writes here, so half-written files of stopped ones can go.
    remove_stale_temporaries(dir);
    return {};
}

void unlock_data_dir() {
    if (g_lock_fd >= 0) ::close(g_lock_fd);
    g_lock_fd = -1;
    g_locked.clear();
}

std::string hold_data_dir(const std::filesystem::path& dir) {
    if (g_lock_fd < 0 || dir != g_locked) return {};
    struct stat now = {};
    struct stat held = {};
    if (::stat(dir.c_str(), &now) == 0 && ::fstat(g_lock_fd, &held) == 0 && now.st_dev == held.st_dev &&
        now.st_ino == held.st_ino)
        return {};
    // Removed (or replaced) under us: the lock on the old folder guards nothing any more.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (std::string refused = lock_data_dir(dir); !refused.empty()) {
        log_error("data directory " + dir.string() + " was removed and made again, and " + refused +
                  " now; nothing more is saved in this run");
        return refused;
    }
    log_warning("data directory " + dir.string() + " was removed while the game ran: made again and locked");
    // The store's file went with the folder: it starts afresh in the new one.
    if (prefs().file() == dir / "prefs.sqlite") open_prefs(dir);
    return {};
}

}  // namespace pellavo
