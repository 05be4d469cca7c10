#include "profile/save/profile_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "profile/save/profile_codec.hpp"

namespace fs = std::filesystem;

namespace profile_file {
namespace {

std::string errno_text(int e) { return std::strerror(e); }

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now so that a failing close is seen.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Cap on attempts to find a free ".broken-N" name, so a directory full of them cannot hang us.
constexpr int max_kept_files = 10000;

}  // namespace

ReadOutcome read(const fs::path& path) {
    ReadOutcome out;
    std::error_code ec;
    const auto st = fs::symlink_status(path, ec);
    if (st.type() == fs::file_type::not_found) return out;
    out.status = ReadStatus::unreadable;
    if (ec) {
        out.status = ReadStatus::inaccessible;
        out.reason = "cannot inspect the file: " + ec.message();
        return out;
    }
    if (st.type() == fs::file_type::symlink) {
        // Whatever it points to is not ours to read, move or write over.
        out.status = ReadStatus::inaccessible;
        out.reason = "it is a symbolic link, and the profile is never read or saved through a link";
        return out;
    }
    if (st.type() != fs::file_type::regular) {
        out.reason = "not a regular file";
        return out;
    }
    // Non-blocking and checked again once open: a pipe swapped in meanwhile must not hang us.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (fd.get() < 0) {
        const int e = errno;
        out.status = ReadStatus::inaccessible;
        out.reason =
            e == ELOOP ? "it became a symbolic link while being read" : "cannot open: " + errno_text(e);
        return out;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        out.reason = "not a regular file";
        return out;
    }
    // Read at most one byte more than the cap, whatever the file claims to hold.
    std::vector<std::uint8_t> bytes(max_file_bytes + 1);
    std::size_t used = 0;
    while (used < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.status = ReadStatus::inaccessible;
            out.reason = "cannot read: " + errno_text(errno);
            return out;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > max_file_bytes) {
        out.reason = "larger than " + std::to_string(max_file_bytes) + " bytes, too large for a profile";
        return out;
    }
    bytes.resize(used);
    if (bytes.empty()) {
        out.reason = "the file is empty";
        return out;
    }
    std::string error;
    auto data = profile_codec::decode(bytes, error, &out.marks);
    if (!data) {
        out.reason = error;
        return out;
    }
    out.status = ReadStatus::ok;
    out.data = *data;
    return out;
}

std::optional<fs::path> keep_aside(const fs::path& path, std::string& error) {
    for (int n = 1; n <= max_kept_files; ++n) {
        fs::path target = path;
        target += ".broken-" + std::to_string(n);
        // A hard link cannot replace an existing name, so a kept file is never overwritten.
        if (::link(path.c_str(), target.c_str()) == 0) {
            if (::unlink(path.c_str()) != 0) {
                error = "cannot remove " + path.string() + " after linking it aside: " + errno_text(errno);
                return std::nullopt;
            }
            return target;
        }
        if (errno == EEXIST) continue;
        // No hard links here (or not a file): fall back to a checked rename.
        std::error_code ec;
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        fs::rename(path, target, ec);
        if (ec) {
            error = "cannot rename to " + target.string() + ": " + ec.message();
            return std::nullopt;
        }
        return target;
    }
    error = "names up to .broken-" + std::to_string(max_kept_files) + " are all taken";
    return std::nullopt;
}

bool write_atomically(const fs::path& path, std::span<const std::uint8_t> bytes, std::string& error) {
    const fs::path dir = path.parent_path();
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create directory " + dir.string() + ": " + ec.message();
        return false;
    }
    // A link at the final name would be replaced by the rename, not followed, but it shows
    // someone meant the profile to live elsewhere: refuse rather than cut that link.
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        error = "not saved over " + path.string() + ": it is a symbolic link";
        return false;
    }
    // A name of our own, made with O_EXCL: another copy of the game writing at the same time
    // cannot truncate it, and a link planted at the name is never followed.
    fs::path tmp;
    int raw_fd = -1;
    for (int attempt = 0; attempt < 100 && raw_fd < 0; ++attempt) {
        static unsigned counter = 0;
        tmp = path;
        tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        raw_fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (raw_fd < 0 && errno != EEXIST) break;
    }
    if (raw_fd < 0) {
        error = "cannot create " + tmp.string() + ": " + errno_text(errno);
        return false;
    }
    auto fail = [&](std::string what) {
        ::unlink(tmp.c_str());
        error = std::move(what);
        return false;
    };
    {
        Fd fd(raw_fd);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail("cannot write " + tmp.string() + ": " + errno_text(errno));
            }
            done += static_cast<std::size_t>(n);
        }
        if (::fsync(fd.get()) != 0) return fail("cannot sync " + tmp.string() + ": " + errno_text(errno));
        if (!fd.close()) return fail("cannot close " + tmp.string() + ": " + errno_text(errno));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0)
        return fail("cannot replace " + path.string() + ": " + errno_text(errno));
    // Make the rename itself durable; the new content is complete either way.
    Fd dir_fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.get() >= 0) ::fsync(dir_fd.get());
    return true;
}

}  // namespace profile_file
