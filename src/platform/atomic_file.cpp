/*
 * Builds the new content in a temporary file in the target's directory, syncs it and renames it
 * over the target. A failure up to and including the rename removes the temporary file and returns
 * the reason in `error`.
 */
#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace pellavo {

bool write_file_atomically(const std::filesystem::path& path, const std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Looks at the link itself, not at what it points to. A target that does not exist yet passes.
    const auto status = fs::symlink_status(path, ec);
    if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
        error = path.string() + " is not a regular file (or is a symbolic link); left alone";
        return false;
    }
    // A name of our own (O_EXCL, never through a link), synced before the rename so the new
    // content is whole on disk when it takes the old one's place.
    static int counter = 0;
    fs::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = path;
        tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name already taken is worth another try; any other error would repeat.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot create " + tmp.string() + ": " + std::strerror(errno);
        return false;
    }
    auto fail = [&](const std::string& what) {
        // Taken first, as close and unlink may overwrite errno.
        const int e = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        error = what + ": " + std::strerror(e);
        return false;
    };
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write " + tmp.string());
        }
        // A write may accept less than asked: if 4 of 10 bytes go, the next call starts at offset
        // 4 with 6 left.
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("cannot sync " + tmp.string());
    const int closing = fd;
    // Cleared before closing, so fail() does not close the same descriptor again.
    fd = -1;
    if (::close(closing) != 0) return fail("cannot close " + tmp.string());
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path.string());
    const fs::path dir = path.parent_path();
    // Syncing the directory puts the rename itself on disk. Failure is ignored, since the new
    // content is already in place.
    const int dir_fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
    return true;
}

}  // namespace pellavo
