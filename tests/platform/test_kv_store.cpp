#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "platform/kv_store.hpp"
#include "platform/log.hpp"

using namespace pellavo;
namespace fs = std::filesystem;

namespace {

class KvStore : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep runs side by side out of each other's files. The
        // directory is still emptied first, since an id can come round again.
        dir = fs::temp_directory_path() / ("pellavo_kv_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        start_log_capture();
    }
    void TearDown() override {
        stop_log_capture();
        fs::remove_all(dir);
    }
    // Binary mode keeps the comparison byte for byte. A file that cannot be opened reads as an
    // empty string, so a missing copy fails the comparison instead of throwing.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void write(const fs::path& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary);
        out << bytes;
    }
    fs::path dir;
};

}  // namespace

TEST_F(KvStore, ValuesSurviveReopeningAndMissingKeysReadZero) {
    const fs::path file = dir / "prefs.sqlite";
    {
        KeyValueStore kv(file);
        EXPECT_EQ(kv.get_int("savestate"), 0);
        EXPECT_EQ(kv.get_float("volume"), 0.0f);
        // The fallback is only returned, not stored: has_key() is still false on the next line.
        EXPECT_EQ(kv.get_int("savestate", 7), 7);
        EXPECT_FALSE(kv.has_key("savestate"));
        kv.set_int("savestate", 42);
        kv.set_int("negative", std::numeric_limits<int>::min());
        kv.set_float("volume", 0.75f);
        // Quotes and SQL in a key must be treated as plain data. Pasted into a statement's text,
        // this key would end the string early.
        kv.set_int("key with 'quotes'; DROP TABLE kv;--", 5);
        kv.set_int("savestate", 43);  // overwrites
        kv.set_int("gone", 1);
        kv.delete_key("gone");
    }
    // The first store is closed by now, so these values have to come from the file.
    KeyValueStore kv(file);
    EXPECT_EQ(kv.get_int("savestate"), 43);
    EXPECT_EQ(kv.get_int("negative"), std::numeric_limits<int>::min());
    EXPECT_FLOAT_EQ(kv.get_float("volume"), 0.75f);
    EXPECT_EQ(kv.get_int("key with 'quotes'; DROP TABLE kv;--"), 5);
    EXPECT_FALSE(kv.has_key("gone"));
    // A value read as the other type is not there (the fallback comes back).
    EXPECT_EQ(kv.get_int("volume", -1), -1);
    EXPECT_EQ(kv.get_float("savestate", -1), -1.0f);
    // Not-a-number is refused rather than stored as nothing.
    kv.set_float("volume", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(kv.get_float("volume"), 0.75f);
    kv.delete_all();
    EXPECT_FALSE(kv.has_key("savestate"));
    // Capture has run since SetUp, so this also shows that missing keys, deleted keys and reads as
    // the wrong type log nothing.
    EXPECT_TRUE(captured_log().size() == 1u) << "only the NaN warning";
}

TEST_F(KvStore, AnUnreadableFileIsKeptAsideAndAFreshStoreMade) {
    const fs::path file = dir / "prefs.sqlite";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The second case begins with the 16 bytes that open a real SQLite file, so looking at those
    // alone would accept it. The explicit length keeps the closing NUL, which the literal would
    // otherwise lose.
    const Case cases[] = {
        {"not a database", std::string("this is not a database at all, just some text written over it\n") +
                               std::string(4096, 'x')},
        {"damaged header", std::string("SQLite format 3\0", 16) + std::string(200, '\xff')},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // Starting again drops the lines of the previous round; the count of one below depends on
        // it.
        start_log_capture();
        write(file, c.bytes);
        {
            KeyValueStore kv(file);
            EXPECT_EQ(kv.get_int("savestate"), 0);
            kv.set_int("savestate", 9);
            EXPECT_EQ(kv.get_int("savestate"), 9);
        }
        // The first round's copy is still there in the second, so the second must be kept as
        // broken-2.
        const fs::path kept = dir / ("prefs.sqlite.broken-" + std::to_string(n));
        EXPECT_EQ(read(kept), c.bytes);  // the earlier one is never replaced
        // Opening the fresh store again must find a good file: the value is there and no second
        // line is logged.
        KeyValueStore again(file);
        EXPECT_EQ(again.get_int("savestate"), 9);
        auto lines = captured_log();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(kept.string()), std::string::npos) << lines[0];
        fs::remove(file);
    }
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite.broken-1"));
}

// A damaged page behind an intact header and schema: found by the check at open, or by the
// first statement that reads it later. Either way the file is kept aside with one line and a
// fresh store takes its writes, for the rest of the run and the next one.
TEST_F(KvStore, ADamagedPageIsFoundAtOpenOrByALaterStatementAndTheFileKeptAside) {
    const fs::path file = dir / "prefs.sqlite";
    // Enough rows for the table to span many pages; the last page's bytes are then scrambled
    // (the header on page one stays as it was).
    auto fill_and_damage = [&](bool bump_change_counter) {
        {
            KeyValueStore kv(file);
            KeyValueStore::Transaction batch(kv);
            for (int i = 0; i < 2000; ++i) kv.set_int("key_" + std::to_string(i) + std::string(40, 'x'), i);
        }
        std::string bytes = read(file);
        ASSERT_GT(bytes.size(), 16u * 4096);
        for (std::size_t i = bytes.size() - 4096 + 8; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(0xA5);
        if (bump_change_counter) bytes[27] = static_cast<char>(bytes[27] + 1);  // others see a change
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };

    fill_and_damage(false);
    start_log_capture();
    {
        KeyValueStore kv(file);
        EXPECT_EQ(kv.get_int("key_1999" + std::string(40, 'x')), 0) << "a fresh store";
        kv.set_int("statistic", 5);
    }
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite.broken-1"));
    auto lines = captured_log();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("prefs.sqlite.broken-1"), std::string::npos) << lines[0];
    EXPECT_EQ(KeyValueStore(file).get_int("statistic"), 5);

    fs::remove(file);
    start_log_capture();
    {
        KeyValueStore kv(file);
        fill_and_damage(true);
        // Writes after the damage, in a transaction: the first statement that meets it moves
        // the file aside, and the writes go on in the fresh store's own transaction.
        {
            KeyValueStore::Transaction batch(kv);
            for (int i = 0; i < 2000; ++i) kv.set_int("key_" + std::to_string(i) + std::string(40, 'x'), -i);
            kv.set_int("statistic", 6);
        }
        EXPECT_EQ(kv.get_int("statistic"), 6);
    }
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite.broken-2"));
    lines = captured_log();
    ASSERT_EQ(lines.size(), 1u) << "one line, not one per statement";
    EXPECT_NE(lines[0].find("prefs.sqlite.broken-2"), std::string::npos) << lines[0];
    KeyValueStore again(file);
    EXPECT_EQ(again.get_int("statistic"), 6);
}

TEST_F(KvStore, EngineStoreLivesInTheDataDir) {
    // The directory does not exist yet, so opening has to create it.
    open_prefs(dir / "data");
    prefs().set_int("skin_selected_card", 2);
    EXPECT_EQ(prefs().file(), dir / "data" / "prefs.sqlite");
    open_prefs(dir / "data");
    EXPECT_EQ(prefs().get_int("skin_selected_card"), 2);
    // Another directory means another store, so the card chosen in the first one reads as 0.
    open_prefs(dir / "other");
    EXPECT_EQ(prefs().get_int("skin_selected_card"), 0);
}

// A link at the store's name or beside it (a journal) is never written through: the file it
// points to, here another program's database, stays byte for byte as it was.
TEST_F(KvStore, AStoreFileOrJournalThatIsALinkIsRefusedAndItsTargetUntouched) {
    const fs::path other = dir / "other.sqlite";
    {
        KeyValueStore seed(other);  // any real database will do
        seed.set_int("theirs", 1);
    }
    // Taken once the seeding store is closed, so its own writes are all in the file and any later
    // difference comes from the store under test.
    const std::string before = read(other);
    // SQLite finds its journal and write-ahead log by name beside the database, so a link at
    // either name could divert writes even when the store's own file is plain.
    for (const char* name : {"prefs.sqlite", "prefs.sqlite-journal", "prefs.sqlite-wal"}) {
        SCOPED_TRACE(name);
        const fs::path file = dir / "prefs.sqlite";
        fs::remove(file);
        fs::create_symlink(other, dir / name);
        start_log_capture();
        {
            KeyValueStore kv(file);
            kv.set_int("ours", 5);
            EXPECT_EQ(kv.get_int("ours"), 5) << "values still work, in memory";
        }
        // Read after the store has closed, so a line logged on closing would count too.
        const auto log = stop_log_capture();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(name), std::string::npos) << log[0];
        EXPECT_NE(log[0].find("symbolic link"), std::string::npos) << log[0];
        EXPECT_EQ(read(other), before);
        // is_symlink() looks at the link itself, where exists() would follow it to the target.
        EXPECT_TRUE(fs::is_symlink(dir / name)) << "left where it was";
        fs::remove(dir / name);
    }
    {
        KeyValueStore theirs(other);
        EXPECT_FALSE(theirs.has_key("ours"));
    }
}
