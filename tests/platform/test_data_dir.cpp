// The data directory: its real path taken once through a link, the single-copy lock kept across
// the folder being removed and made again, and half-written files of stopped copies cleared.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/data_dir.hpp"
#include "platform/kv_store.hpp"
#include "platform/log.hpp"

using namespace pellavo;
namespace fs = std::filesystem;

namespace {

class DataDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep test runs going on side by side out of each
        // other's folders.
        root = fs::temp_directory_path() / ("pellavo_dd_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        start_log_capture();
    }
    // The lock is held in the process, not in the fixture, so it has to be let go here or it would
    // reach into the next test.
    void TearDown() override {
        stop_log_capture();
        unlock_data_dir();
        fs::remove_all(root);
    }
    // Whether another copy could lock `dir` now (a lock of its own, let go at once).
    static bool free_for_another_copy(const fs::path& dir) {
        // A flock lock belongs to the opened file and not to the process, so a second open() here
        // collides with the held lock just as another process would. LOCK_NB makes the call answer
        // at once instead of waiting.
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        // A folder that cannot be opened also counts as not free.
        if (fd < 0) return false;
        const bool got = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return got;
    }
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone proves it
    // does not; a refusal for lack of rights means it is running. Returns -1 if no unused id turns
    // up.
    static long dead_pid() {
        for (long pid = 4000000; pid > 1000; pid -= 7)
            if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return pid;
        return -1;
    }
    fs::path root;
};

}  // namespace

TEST_F(DataDirectory, ALinkToAFolderIsFollowedOnceAndNamedAndALinkToNothingIsNamedAsSuch) {
    const fs::path real = root / "real";
    fs::create_directories(real);
    fs::create_directory_symlink(real, root / "link");
    EXPECT_EQ(set_data_dir(root / "link"), "");
    // Both sides are compared in canonical form, because the temporary folder may itself lie
    // behind a link.
    EXPECT_EQ(data_dir(), fs::canonical(real));
    const auto lines = captured_log();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find((root / "link").string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(fs::canonical(real).string()), std::string::npos) << lines[0];
    // Everything in it opens: the store sees no link on its path.
    open_prefs(data_dir());
    prefs().set_int("statistic", 3);
    open_prefs(data_dir());
    EXPECT_EQ(prefs().get_int("statistic"), 3);
    EXPECT_TRUE(fs::exists(real / "prefs.sqlite"));

    // The target "gone" is never made, so the link exists while what it names does not.
    fs::create_directory_symlink(root / "gone", root / "dangling");
    const std::string refused = set_data_dir(root / "dangling");
    EXPECT_NE(refused.find("symbolic link to " + (root / "gone").string() + ", which does not exist"),
              std::string::npos)
        << refused;
    std::ofstream(root / "file") << "x";
    EXPECT_NE(set_data_dir(root / "file").find("is not a folder"), std::string::npos);
}

// The lock sits on the folder itself and not on its path: once the folder is removed, a new one
// under the same name starts unlocked, and hold_data_dir() has to lock it afresh.
TEST_F(DataDirectory, TheLockIsTakenAgainWhenTheFolderIsRemovedAndMadeAgain) {
    const fs::path dir = root / "data";
    fs::create_directories(dir);
    ASSERT_EQ(lock_data_dir(dir), "");
    EXPECT_FALSE(free_for_another_copy(dir));
    fs::remove_all(dir);
    EXPECT_EQ(hold_data_dir(dir), "");
    EXPECT_TRUE(fs::is_directory(dir)) << "made again";
    EXPECT_FALSE(free_for_another_copy(dir)) << "a second copy is turned away from the new folder";

    // Another copy that took the new folder first keeps it.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // This descriptor plays the other copy and must stay open until hold_data_dir() has answered,
    // since closing it would free the lock.
    const int other = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_NE(hold_data_dir(dir).find("another running copy"), std::string::npos);
    ::close(other);
    // A folder never locked (tests, a profile elsewhere) is not this check's business.
    EXPECT_EQ(hold_data_dir(root / "elsewhere"), "");
}

// The names cover four cases: a process id that is dead, one that is alive, "x" where the id
// should be, and no temporary ending at all. Only the first is removed.
TEST_F(DataDirectory, HalfWrittenFilesOfStoppedCopiesGoWhenTheLockIsTaken) {
    const fs::path dir = root / "data";
    fs::create_directories(dir);
    const long dead = dead_pid();
    ASSERT_GT(dead, 0);
    const std::string stale = "gamesave.save.tmp-" + std::to_string(dead) + "-3";
    // The parent process serves as a running process other than this one.
    const std::string live = "store.json.tmp-" + std::to_string(::getppid()) + "-1";
    for (const std::string& name : {stale, live, std::string("notes.tmp-x-1"), std::string("gamesave.save")})
        std::ofstream(dir / name) << "x";
    fs::create_symlink(root / "elsewhere", dir / ("prefs.sqlite.tmp-" + std::to_string(dead) + "-1"));
    ASSERT_EQ(lock_data_dir(dir), "");
    EXPECT_FALSE(fs::exists(dir / stale));
    EXPECT_TRUE(fs::exists(dir / live)) << "its process still runs";
    EXPECT_TRUE(fs::exists(dir / "notes.tmp-x-1"));
    EXPECT_TRUE(fs::exists(dir / "gamesave.save"));
    // The link has a stale name but must stay. It points at nothing, so exists() would follow it
    // and say false; symlink_status() looks at the link itself.
    EXPECT_TRUE(
        fs::is_symlink(fs::symlink_status(dir / ("prefs.sqlite.tmp-" + std::to_string(dead) + "-1"))));
}
