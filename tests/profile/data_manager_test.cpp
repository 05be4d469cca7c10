// The live profile: first-run rules, saving, damaged save files, and the economy rules.
#include "profile/data_manager.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/automation.hpp"
#include "platform/clock.hpp"
#include "platform/input_router.hpp"
#include "platform/log.hpp"
#include "profile/epoch.hpp"
#include "profile/profile_state.hpp"
#include "profile/save/profile_codec.hpp"
#include "profile_test_support.hpp"

namespace fs = std::filesystem;
using profile_test::Bytes;
using profile_test::fixture;
using profile_test::read_bytes;
using profile_test::write_bytes;

namespace {

// Runs the process-wide DataManager against real files in a scratch directory, with a fixed clock
// and a captured log, and compares three things: the profile in memory, the bytes on disk and the
// lines logged. A restart is played by calling reset and then Load, so whatever survives must have
// come from the file. Stored profiles are built and read back through profile_codec. The Economy
// and ProfileState tests use no fixture and work on the same static state, so they reset it
// themselves. The fraction in this clock value makes truncation visible: 1700000123.9 has to be
// stored as 1700000123.
constexpr double kNow = 1700000123.9;

class DataManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name together keep tests that run at the same time in
        // separate directories.
        dir = fs::temp_directory_path() /
              ("pellavo-profile-" + std::to_string(::getpid()) + "-" + info->name());
        // A run that died before TearDown may have left a directory of this name, and an old save
        // in it would turn a first launch into a second one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        DataManager::set_data_dir(dir);
        // The directory set above has to outlive this call: tests call reset and then Load, and
        // expect the same save file to be found again.
        DataManager::reset();
        // The loader copies the profile at the moment Load calls it, which lets a test prove the
        // order of the two steps and not just that both happened.
        DataManager::set_sound_loader([this] {
            ++sound_loads;
            data_at_sound_load = DataManager::Data;
        });
        pellavo::set_wall_clock(kNow);
        pellavo::start_log_capture();
    }

    void TearDown() override {
        pellavo::stop_log_capture();
        // The loader captured this fixture by pointer, so it is replaced before the fixture is
        // destroyed; a later Load would otherwise call into a dead object.
        DataManager::set_sound_loader({});
        pellavo::use_system_clock();
        DataManager::reset();
        fs::remove_all(dir);
    }

    fs::path save_file() const { return dir / "gamesave.save"; }

    // A profile as a returning player's file holds it: Load has nothing to add.
    static DataInfo returning_player() {
        DataInfo d;
        // Despite the name, true is the value of a profile that has been started: a default
        // DataInfo holds false, and the first launch turns it to true.
        d.IAmNew = true;
        d.Golds = 4200;
        d.MaxLevel = 12;
        // Level 13 follows the best win of 12 and lies in area 1, so none of the place rules has a
        // reason to change this profile.
        d.CurrentLevel = 13;
        d.currentArea = 1;
        // Not zero and earlier than kNow, so it counts neither as unset nor as too far ahead.
        d.timeBonusCoinBegin = 1690000000;
        d.Tutorials[0] = d.Tutorials[3] = true;
        return d;
    }

    static DataInfo first_run_profile() {
        DataInfo d;
        d.IAmNew = true;
        d.Golds = Constants::beginGold;
        // Written out instead of computed from kNow, so the expected value does not depend on the
        // conversion being tested.
        d.timeBonusCoinBegin = 1700000123;
        return d;
    }

    // Holds the lines since the last start_log_capture. Tests that loop over cases start the
    // capture again each round so that counts of lines begin at zero.
    std::vector<std::string> warnings() const { return pellavo::captured_log(); }

    fs::path dir;
    int sound_loads = 0;
    DataInfo data_at_sound_load;
};

TEST_F(DataManagerTest, FirstLaunchGrantsCoinsAndWritesTheProfile) {
    DataManager::Load();
    EXPECT_EQ(sound_loads, 1);
    EXPECT_EQ(data_at_sound_load, DataInfo{});  // the clips come before the profile
    EXPECT_EQ(DataManager::Data, first_run_profile());
    std::string reason;
    // A failed decode gives an empty optional, which equals no profile; the comparison then fails
    // and prints the codec's reason.
    EXPECT_EQ(profile_codec::decode(read_bytes(save_file()), reason), first_run_profile()) << reason;
    // The temporary file is gone: the directory holds the profile and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // A missing save is the normal first launch, not damage, so nothing may be logged.
    EXPECT_TRUE(warnings().empty());
}

TEST_F(DataManagerTest, SecondLaunchWritesNothing) {
    DataManager::Load();
    const Bytes written = read_bytes(save_file());
    // Setting the file's time back a day exposes a rewrite even when it would write identical
    // bytes.
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(save_file(), old_time);
    const auto entries = std::distance(fs::directory_iterator(dir), {});

    DataManager::reset();
    // An hour later, a restarted bonus clock would read 1700003723 instead of 1700000123, and a
    // second grant would show in the coins.
    pellavo::set_wall_clock(kNow + 3600);
    DataManager::Load();
    EXPECT_EQ(DataManager::Data, first_run_profile());
    EXPECT_EQ(fs::last_write_time(save_file()), old_time);
    EXPECT_EQ(read_bytes(save_file()), written);
    // The same number of entries means no temporary or set-aside file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), entries);
}

TEST_F(DataManagerTest, NoWonLevelRestartsAtLevelOneWithoutWriting) {
    DataInfo stored = returning_player();
    // Zero won levels is what triggers the restart rule; the level and area below are chosen to
    // differ from 1 so the change can be seen.
    stored.MaxLevel = 0;
    stored.CurrentLevel = 7;
    // Level 7 is not in area 2 either, yet no warning is expected: the new-player rule settles the
    // place before a mismatch matters.
    stored.currentArea = 2;
    const Bytes bytes = profile_codec::encode(stored);
    write_bytes(save_file(), bytes);

    DataManager::Load();
    EXPECT_EQ(DataManager::Data.CurrentLevel, 1);
    EXPECT_EQ(DataManager::Data.currentArea, 1);
    EXPECT_EQ(DataManager::Data.Golds, stored.Golds);
    EXPECT_EQ(read_bytes(save_file()), bytes);
    EXPECT_TRUE(warnings().empty()) << "nothing to correct: the rule places a new player";

    // With a level won, the stored place stands.
    DataManager::reset();
    // The area is still 2 from above and holds levels 21 to 40, so level 27 fits and the profile
    // must load unchanged.
    stored.MaxLevel = 26;
    stored.CurrentLevel = 27;
    write_bytes(save_file(), profile_codec::encode(stored));
    DataManager::Load();
    EXPECT_EQ(DataManager::Data, stored);
}

// The play scene finds the board by the level's place in the area: an area that does not hold
// the level would leave it no board. The level's own area is taken, and said so.
TEST_F(DataManagerTest, AnAreaThatDoesNotHoldTheLevelIsCorrectedToTheLevelsArea) {
    struct Case {
        int level, stored_area, area;
    };
    // Areas hold 20 levels each, so level 25 gives (25 - 1) / 20 + 1 = 2. Level 61, the place
    // after the last win, would come out as area 4 by that sum and must stay in area 3. The last
    // case already matches and checks that no line is logged.
    for (const Case& c : {Case{25, 1, 2}, Case{13, 3, 1}, Case{60, 2, 3}, Case{61, 1, 3}, Case{41, 3, 3}}) {
        DataManager::reset();
        pellavo::start_log_capture();
        DataInfo stored = returning_player();
        // A best win of 60 keeps the new-player rule out of the way and makes even level 61 a
        // legitimate place.
        stored.MaxLevel = 60;
        stored.CurrentLevel = c.level;
        stored.currentArea = c.stored_area;
        write_bytes(save_file(), profile_codec::encode(stored));
        DataManager::Load();
        EXPECT_EQ(DataManager::Data.currentArea, c.area) << c.level;
        EXPECT_EQ(DataManager::Data.CurrentLevel, c.level);
        EXPECT_EQ(DataManager::Data.Golds, stored.Golds) << "the rest of the profile is kept";
        const std::vector<std::string> lines = warnings();
        const bool said = std::any_of(lines.begin(), lines.end(), [&](const std::string& w) {
            return w.find("level " + std::to_string(c.level)) != std::string::npos;
        });
        // Checks both directions: a changed area must be reported, and an area that was right must
        // not be.
        EXPECT_EQ(said, c.stored_area != c.area) << c.level;
    }
}

TEST_F(DataManagerTest, UnsetTimeBonusClockIsStartedAndSaved) {
    DataInfo stored = returning_player();
    // Zero stands for a clock that was never started.
    stored.timeBonusCoinBegin = 0;
    write_bytes(save_file(), profile_codec::encode(stored));

    DataManager::Load();
    DataInfo expected = stored;
    expected.timeBonusCoinBegin = 1700000123;  // whole seconds, truncated
    EXPECT_EQ(DataManager::Data, expected);    // no second grant of coins
    std::string reason;
    // This change does reach the disk, unlike range corrections, which stay in memory; otherwise
    // the bonus clock would start over at each launch.
    EXPECT_EQ(profile_codec::decode(read_bytes(save_file()), reason), expected) << reason;
}

TEST_F(DataManagerTest, SaveThenLoadKeepsEveryField) {
    DataInfo d = returning_player();
    d.MusicOff = true;
    d.SoundOff = true;
    d.UsedFreeWildCard = true;
    d.currentArea = 3;
    // Level 44 belongs to area 3 and follows a best win of 43, so Load corrects nothing and the
    // comparison covers the values as saved.
    d.CurrentLevel = 44;
    d.MaxLevel = 43;
    d.lastDailyBonusDate = 20240301;
    d.freeTick = 5;
    // Clears flags 1, 4, 7 and 10 and sets the others, so flags moved by one place would not
    // compare equal.
    for (std::size_t i = 0; i < d.Tutorials.size(); ++i) d.Tutorials[i] = i % 3 != 1;
    DataManager::Data = d;
    ASSERT_TRUE(DataManager::Save());

    // Wipes the profile in memory, so the equality below can come from the file alone.
    DataManager::reset();
    DataManager::Load();
    EXPECT_EQ(DataManager::Data, d);
}

// Overwrites four bytes in little-endian order, the stream's order: 100 becomes 64 00 00 00. The
// buffer is passed by value, so the caller's copy stays intact, and at() throws if an offset lies
// outside it. The cast to unsigned comes before the shift so negative values split into
// well-defined bytes.
Bytes with_i32(Bytes b, std::size_t at, std::int32_t v) {
    for (int k = 0; k < 4; ++k) b.at(at + k) = std::uint8_t(std::uint32_t(v) >> (8 * k));
    return b;
}

// One unusable save: the label for failures, the file's bytes, and a fragment that the logged line
// has to contain.
struct Damaged {
    const char* name;
    Bytes bytes;
    const char* reason;
};

std::vector<Damaged> damaged_files() {
    const Bytes good = profile_codec::encode(DataInfo{});  // laid out as in the codec test
    std::mt19937 rng(7);
    Bytes noise(300);
    for (auto& b : noise) b = std::uint8_t(rng() | 1);  // odd first byte: never a header
    Bytes other_class = good;
    const Bytes name = {'D', 'a', 't', 'a', 'I', 'n', 'f', 'o'};
    // The name's length byte is at 0x5a, so its eight letters start at 0x5b. Changing one letter
    // keeps the length, and every later offset stays valid, so the class name is the one thing
    // wrong.
    std::copy(name.begin(), name.end(), other_class.begin() + 0x5b);
    other_class[0x5b] = 'M';  // "MataInfo"
    Bytes wrong_kind = good;
    wrong_kind[0x1bb] = 16;  // the flag array as an object array
    // Offset 0x1c0 holds the length of the flag array. With 100 there, 13 bytes remain: the 12
    // flags and the closing record. INT_MAX has to be refused as a length in itself, before it is
    // compared with what is left.
    return {
        {"empty", {}, "the file is empty"},
        {"truncated", Bytes(good.begin(), good.begin() + 300), "truncated"},
        {"length past the end", with_i32(good, 0x1c0, 100), "items needs 100 bytes, 13 left"},
        {"absurd array length", with_i32(good, 0x1c0, INT_MAX), "length 2147483647 is out of range"},
        {"wrong record kind", wrong_kind, "ArraySingleObject (code 16) is not supported"},
        {"random bytes", noise, "not a serialized stream"},
        {"another class", other_class, "of class 'MataInfo', not DataInfo"},
        {"far too large", Bytes(70000, 0), "too large"},
    };
}

TEST_F(DataManagerTest, DamagedFileIsKeptAsideAndTheGameStarts) {
    for (const auto& c : damaged_files()) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty directory: a file kept from the round before would push this
        // one to a higher number than broken-1.
        fs::remove_all(dir);
        fs::create_directories(dir);
        DataManager::reset();
        pellavo::start_log_capture();
        write_bytes(save_file(), c.bytes);

        DataManager::Load();

        const fs::path kept = dir / "gamesave.save.broken-1";
        // The damaged file must survive byte for byte, since it may be all that remains of the
        // player's progress.
        EXPECT_EQ(read_bytes(kept), c.bytes);
        EXPECT_EQ(DataManager::Data, first_run_profile());
        std::string reason;
        // The fresh profile is also written under the normal name, so the next launch finds a
        // readable save.
        EXPECT_EQ(profile_codec::decode(read_bytes(save_file()), reason), first_run_profile()) << reason;
        const auto lines = pellavo::captured_log();
        // An assertion that stops the test, because the checks below index the first line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(save_file().string()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(kept.string()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
}

// Numbers 1 and 2 are taken, so the unreadable save must move to 3, and the two older files must
// keep their contents.
TEST_F(DataManagerTest, EarlierKeptFilesAreNeverReplaced) {
    write_bytes(dir / "gamesave.save.broken-1", {1});
    write_bytes(dir / "gamesave.save.broken-2", {2});
    write_bytes(save_file(), {3, 3, 3});
    DataManager::Load();
    EXPECT_EQ(read_bytes(dir / "gamesave.save.broken-1"), Bytes{1});
    EXPECT_EQ(read_bytes(dir / "gamesave.save.broken-2"), Bytes{2});
    EXPECT_EQ(read_bytes(dir / "gamesave.save.broken-3"), (Bytes{3, 3, 3}));
    EXPECT_EQ(DataManager::Data, first_run_profile());
}

TEST_F(DataManagerTest, SomethingElseInPlaceOfTheFileIsKeptAside) {
    // A directory with something in it stands at the save's path; it has to be moved aside whole,
    // so the inner directory is looked for afterwards.
    fs::create_directories(save_file() / "inside");
    DataManager::Load();
    EXPECT_TRUE(fs::is_directory(dir / "gamesave.save.broken-1" / "inside"));
    EXPECT_TRUE(fs::is_regular_file(save_file()));
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("not a regular file"), std::string::npos) << warnings()[0];
}

TEST_F(DataManagerTest, SaveThatCannotBeReachedNowIsLeftAloneAndNotOverwritten) {
    DataManager::Data = returning_player();
    ASSERT_TRUE(DataManager::Save());
    const Bytes before = read_bytes(save_file());
    DataManager::reset();
    DataManager::set_data_dir(dir);

    // No file handles left: opening fails although the file is fine.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    // Descriptors 0, 1 and 2 are normally the standard streams, so a limit of 3 leaves none for a
    // new open. Those already open keep working. Lowering just the soft limit lets the process
    // raise it again without privileges.
    low.rlim_cur = 3;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    DataManager::Load();
    // Restored before the checks, which need to open files themselves.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);

    // An open that fails says nothing about the contents, so the file must not be treated as
    // damaged and renamed.
    EXPECT_FALSE(fs::exists(dir / "gamesave.save.broken-1"));
    EXPECT_EQ(read_bytes(save_file()), before);
    // Memory does not hold the player's stored progress here; a save that went through would
    // replace a good file with it.
    EXPECT_FALSE(DataManager::Save()) << "saving stays off for the session";
    EXPECT_EQ(read_bytes(save_file()), before);
    // At least one line from Load and one from the refused Save; the first and the last are
    // examined.
    ASSERT_GE(warnings().size(), 2u);
    EXPECT_NE(warnings()[0].find("cannot be read now"), std::string::npos) << warnings()[0];
    // The refused save says what happened: out of reach, not unreadable.
    const std::string refused = warnings().back();
    EXPECT_NE(refused.find("could not be read at start"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("kept aside"), std::string::npos) << refused;
}

TEST_F(DataManagerTest, FailedSaveLeavesThePreviousFileIntact) {
    DataManager::Data = returning_player();
    ASSERT_TRUE(DataManager::Save());
    const Bytes before = read_bytes(save_file());

    // No file handles left: the temp file cannot be made.
    DataManager::Data.Golds = 1;
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = 3;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // The result is held in a variable so that the limit is restored before any check can end the
    // test.
    const bool saved = DataManager::Save();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_FALSE(saved);
    EXPECT_EQ(read_bytes(save_file()), before);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("not saved"), std::string::npos) << warnings()[0];
    // The line names the temporary file because that is where the save stops, before the real file
    // is touched.
    EXPECT_NE(warnings()[0].find("gamesave.save.tmp"), std::string::npos) << warnings()[0];
}

TEST_F(DataManagerTest, UpdateMaxLevelRaisesAndSavesOnlyWhenHigher) {
    DataManager::Data = returning_player();  // MaxLevel 12
    DataManager::Data.CurrentLevel = 12;
    DataManager::updateMaxLevel();
    EXPECT_EQ(DataManager::Data.MaxLevel, 12);
    // Nothing has been saved in this test yet, so a file here could come only from updateMaxLevel;
    // an equal level must not write.
    EXPECT_FALSE(fs::exists(save_file()));

    DataManager::Data.CurrentLevel = 13;
    DataManager::updateMaxLevel();
    EXPECT_EQ(DataManager::Data.MaxLevel, 13);
    std::string reason;
    EXPECT_EQ(profile_codec::decode(read_bytes(save_file()), reason), DataManager::Data) << reason;
}

TEST(Economy, StreakScoresAndCap) {
    DataManager::reset();
    std::vector<int> scores;
    // Twelve steps against a cap of ten. Streak is 1 after the first step and the table starts at
    // 0, so the first score is entry 0, which is 4. Steps 11 and 12 stay at streak 10 and read 30
    // again.
    for (int i = 0; i < 12; ++i) {
        DataManager::IncreaseStreak();
        scores.push_back(Constants::streakReward[std::size_t(DataManager::Streak - 1)]);
    }
    EXPECT_EQ(scores, (std::vector<int>{4, 6, 7, 9, 11, 14, 17, 21, 25, 30, 30, 30}));
    EXPECT_EQ(DataManager::Streak, 10);

    // Two decreases from 1 show that the streak stops at 0 instead of going negative.
    DataManager::Streak = 1;
    DataManager::DecreaseStreak();
    DataManager::DecreaseStreak();
    EXPECT_EQ(DataManager::Streak, 0);
}

TEST(Economy, FreeForPlayUpToOneLevelPastTheBestWin) {
    DataManager::reset();
    DataManager::Data.MaxLevel = 20;
    // The answer must not depend on the area, not even for 0, which is no real area.
    for (int area : {1, 2, 3, 0}) {
        EXPECT_TRUE(DataManager::FreeForPlay(area, 21)) << area;
        EXPECT_FALSE(DataManager::FreeForPlay(area, 22)) << area;
    }
    DataManager::Data.MaxLevel = 0;
    EXPECT_TRUE(DataManager::FreeForPlay(1, 1));
    EXPECT_FALSE(DataManager::FreeForPlay(1, 2));
    // Adding one to INT_MAX overflows an int, so the comparison has to work without that sum.
    DataManager::Data.MaxLevel = INT_MAX;  // a tampered file must not wrap around
    EXPECT_TRUE(DataManager::FreeForPlay(1, INT_MAX));
    DataManager::reset();
}

struct FeeCase {
    int level;
    int undo_index;
    std::vector<int> undo;  // price of the 1st, 2nd, 3rd undo of a board
    int more_index;
    std::vector<int> more;  // price of the 1st, 2nd, 3rd use of five more cards
};

TEST(Economy, FeeTablesByLevel) {
    // The rows sit on both sides of each step. The undo index changes at levels 2, 3, 10, 20 and
    // 40, the other at 5, 11, 21 and 41. Level 0 is priced like level 2, not free like level 1.
    const FeeCase cases[] = {
        {1, 0, {0, 0, 0}, 0, {100, 150, 200}},
        {2, 1, {50, 100, 150}, 0, {100, 150, 200}},
        {0, 1, {50, 100, 150}, 0, {100, 150, 200}},
        {3, 2, {250, 500, 750}, 0, {100, 150, 200}},
        {4, 2, {250, 500, 750}, 0, {100, 150, 200}},
        {5, 2, {250, 500, 750}, 1, {500, 750, 1000}},
        {9, 2, {250, 500, 750}, 1, {500, 750, 1000}},
        {10, 3, {500, 1000, 1500}, 1, {500, 750, 1000}},
        {11, 3, {500, 1000, 1500}, 2, {1000, 2000, 3000}},
        {19, 3, {500, 1000, 1500}, 2, {1000, 2000, 3000}},
        {20, 4, {750, 1500, 2250}, 2, {1000, 2000, 3000}},
        {21, 4, {750, 1500, 2250}, 3, {3000, 4500, 6000}},
        {39, 4, {750, 1500, 2250}, 3, {3000, 4500, 6000}},
        {40, 5, {1000, 2000, 3000}, 3, {3000, 4500, 6000}},
        {41, 5, {1000, 2000, 3000}, 4, {5000, 7500, 10000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // Returns both fees to zero; without it the prices reached in one row would carry into the
        // next.
        DataManager::reset();
        DataManager::Data.CurrentLevel = c.level;
        EXPECT_EQ(DataManager::GetUndoIndex(), c.undo_index);
        EXPECT_EQ(DataManager::GetMoreCardIndex(), c.more_index);
        std::vector<int> undo, more;
        // Each call raises the fee from its present value. At level 5 the undo fee goes 250, 500,
        // 750 and the other 500, 750, 1000. The increase is not a fixed share of the first price:
        // level 11 adds the full 1000, level 21 adds half of 3000.
        for (int i = 0; i < 3; ++i) {  // as the board does: reset, then recalculate after each use
            DataManager::CalculateUndoFee();
            undo.push_back(DataManager::UndoFee);
            DataManager::CalculateMoreCardFee();
            more.push_back(DataManager::MoreCardFee);
        }
        EXPECT_EQ(undo, c.undo);
        EXPECT_EQ(more, c.more);
    }
    DataManager::reset();
}

TEST(Economy, ConstantsAsTabled) {
    EXPECT_EQ(Constants::beginGold, 13000);
    EXPECT_EQ(Constants::playCostArea, (std::array<int, 6>{0, 500, 750, 1000, 1250, 1500}));
    // Both sides are 1100. This pins the combined reward, not the two constants separately.
    EXPECT_EQ(Constants::levelWin + (3 - 1) * Constants::levelWinAdd, 300 * 3 + 200);
    EXPECT_EQ(Constants::totalLevel, 3 * Constants::levelsPerArea);
}

TEST(ProfileState, SectionsUseTheGameNames) {
    DataManager::reset();
    DataManager::Data.Golds = 99;
    DataManager::Data.Tutorials[11] = true;
    DataManager::UndoFee = 250;
    // No dialog flag is set by hand: IsShowDialog has to become true because a dialog layer is
    // open, and false again once it is popped.
    const auto dialog = pellavo::push_input_layer("a dialog", pellavo::LayerKind::dialog);
    const auto state = profile::profile_state_json();
    // Twelve entries together with the twelve names below rule out both a missing key and an extra
    // one.
    EXPECT_EQ(state.size(), 12u);
    for (const char* key :
         {"IAmNew", "MusicOff", "SoundOff", "currentArea", "CurrentLevel", "MaxLevel", "UsedFreeWildCard",
          "Golds", "Tutorials", "timeBonusCoinBegin", "lastDailyBonusDate", "freeTick"})
        EXPECT_TRUE(state.contains(key)) << key;
    EXPECT_EQ(state["Golds"], 99);
    ASSERT_TRUE(state["Tutorials"].is_array());
    ASSERT_EQ(state["Tutorials"].size(), 12u);
    EXPECT_EQ(state["Tutorials"][11], true);
    EXPECT_EQ(state["Tutorials"][0], false);

    const auto economy = profile::economy_state_json();
    // Compares the whole object, so an added, missing or renamed key fails as well as a wrong
    // value.
    EXPECT_EQ(economy, (nlohmann::json{{"Streak", 0},
                                       {"UndoFee", 250},
                                       {"MoreCardFee", 0},
                                       {"GoToPlaying", false},
                                       {"StopCardMoving", false},
                                       {"IsShowDialog", true}}));
    // The layer is shared by the whole process and would make a dialog appear open to later tests.
    pellavo::pop_input_layer(dialog);
    EXPECT_FALSE(DataManager::IsShowDialog());
    DataManager::reset();
}

TEST(ProfileState, RegistersBothSections) {
    EXPECT_NO_THROW(profile::register_profile_state_sections());
    // The registry outlives the test, so the sections are removed for whatever registers next.
    pellavo::detail::clear_automation_registry();
}

}  // namespace

// A file can hold any numbers. Each one the game could not have written is put in range, with
// one line naming it; everything else in the profile is kept.
TEST_F(DataManagerTest, OutOfRangeValuesAreCorrectedAtLoadAndTheRestKept) {
    // Two edits describe each case: the first is applied to a returning player's profile before it
    // is written, the second turns that stored profile into the one expected in memory.
    struct Case {
        const char* what;
        std::function<void(DataInfo&)> stored;
        std::function<void(DataInfo&)> loaded;  // from the stored profile
        const char* says;                       // "" = loads as stored, no line
    };
    // Where the level is unusable, it becomes the one after the best win: 12 + 1 = 13. For the
    // bonus start far ahead, -447483645 has the same 32 bits as unsigned 3847483651, well past
    // kNow, so a negative value alone does not mean it is wrong.
    const Case cases[] = {
        // 20 x area would overflow when the board is picked.
        {"area far out", [](DataInfo& d) { d.currentArea = 107374183; },
         [](DataInfo& d) { d.currentArea = 1; }, "currentArea 107374183 -> 1"},
        {"area not the level's",
         [](DataInfo& d) {
             d.CurrentLevel = 25;
             d.MaxLevel = 24;
         },
         [](DataInfo& d) { d.currentArea = 2; }, "level 25 is in area 2"},
        {"area zero", [](DataInfo& d) { d.currentArea = 0; }, [](DataInfo& d) { d.currentArea = 1; },
         "currentArea 0 -> 1"},
        {"level below the first", [](DataInfo& d) { d.CurrentLevel = -4; },
         [](DataInfo& d) { d.CurrentLevel = 13; }, "CurrentLevel -4 -> 13"},
        {"level past the last",
         [](DataInfo& d) {
             // Level 5000 would really fall in area 250 by the rule of 20 levels each, so the pair
             // agrees with itself and must still be refused for its range.
             d.CurrentLevel = 5000;
             d.currentArea = 250;
         },
         [](DataInfo& d) {
             d.CurrentLevel = 13;
             d.currentArea = 1;
         },
         "CurrentLevel 5000 -> 13"},
        {"the level after the last, where continuing leaves it",
         [](DataInfo& d) {
             // 61 is one past the last level and exactly one past the best win, a place the game
             // itself produces, so it stays.
             d.MaxLevel = 60;
             d.CurrentLevel = 61;
             d.currentArea = 3;
         },
         [](DataInfo&) {}, ""},
        {"won levels past the last", [](DataInfo& d) { d.MaxLevel = 999; },
         [](DataInfo& d) { d.MaxLevel = 60; }, "MaxLevel 999 -> 60"},
        {"negative counts",
         [](DataInfo& d) {
             // Three fields are wrong at once, yet the check below allows a single logged line for
             // all of them.
             d.Golds = -50;
             d.freeTick = INT_MIN;
             d.lastDailyBonusDate = -1;
         },
         [](DataInfo& d) { d.Golds = d.freeTick = d.lastDailyBonusDate = 0; }, "cannot be negative"},
        // A bonus start the game never wrote (far ahead of now) would show a huge negative
        // bonus and a countdown of years: it starts now. One moved a little ahead stays.
        {"a time bonus start far ahead", [](DataInfo& d) { d.timeBonusCoinBegin = -447483645; },
         [](DataInfo& d) { d.timeBonusCoinBegin = Epoch::low32(kNow); }, "timeBonusCoinBegin -447483645 ->"},
        {"a time bonus start an hour ahead",
         [](DataInfo& d) { d.timeBonusCoinBegin = Epoch::low32(kNow + 3600); }, [](DataInfo&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataManager::reset();
        pellavo::start_log_capture();
        DataInfo stored = returning_player();
        // This flag and the music setting are touched by none of the cases; they show that a
        // correction leaves unrelated fields alone.
        stored.Tutorials[7] = true;
        stored.MusicOff = true;
        c.stored(stored);
        const Bytes bytes = profile_codec::encode(stored);
        write_bytes(save_file(), bytes);
        DataManager::Load();
        DataInfo expected = stored;
        c.loaded(expected);
        EXPECT_EQ(DataManager::Data, expected);
        if (*c.says) {
            ASSERT_EQ(warnings().size(), 1u);
            EXPECT_NE(warnings()[0].find(c.says), std::string::npos) << warnings()[0];
            EXPECT_NE(warnings()[0].find("gamesave.save"), std::string::npos) << warnings()[0];
        } else {
            EXPECT_TRUE(warnings().empty());
        }
        EXPECT_EQ(read_bytes(save_file()), bytes) << "corrections alone are not written";
    }
}

// Neither a link at the save's own name nor one planted at a temporary name is followed: the
// file they point to keeps its bytes.
TEST_F(DataManagerTest, SaveNeverWritesThroughALink) {
    // Stands for a file that has nothing to do with the save; its four bytes would change if any
    // write followed a link.
    const fs::path target = dir / "elsewhere.txt";
    const Bytes precious{'k', 'e', 'e', 'p'};
    write_bytes(target, precious);

    // Links at the names a save in this process could pick for its temporary file.
    std::vector<fs::path> planted{dir / "gamesave.save.tmp"};
    for (int n = 0; n < 10; ++n)
        planted.push_back(dir /
                          ("gamesave.save.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n)));
    for (const auto& p : planted) fs::create_symlink(target, p);
    DataManager::Data = returning_player();
    // The save must succeed in spite of the planted links, by using a temporary name that is not
    // taken.
    EXPECT_TRUE(DataManager::Save());
    EXPECT_EQ(read_bytes(target), precious);
    std::string reason;
    EXPECT_EQ(profile_codec::decode(read_bytes(save_file()), reason), returning_player()) << reason;
    for (const auto& p : planted)
        EXPECT_TRUE(fs::is_symlink(p)) << "someone else's name is left alone: " << p;

    // The profile itself a link: not read through, not saved through, and the link stays.
    fs::remove(save_file());
    // The real save is removed first, so the link takes its name and Load meets the link itself.
    fs::create_symlink(target, save_file());
    DataManager::reset();
    DataManager::set_data_dir(dir);
    DataManager::Load();
    EXPECT_EQ(DataManager::Data.Golds, Constants::beginGold) << "played as a new profile";
    DataManager::Data.Golds = 7;
    // Refused for the rest of the session, as the profile in memory was not read from what stands
    // at that name.
    EXPECT_FALSE(DataManager::Save());
    EXPECT_EQ(read_bytes(target), precious);
    // Renaming a finished file onto this name would replace the link without touching its target,
    // so the target's bytes alone would not reveal it.
    EXPECT_TRUE(fs::is_symlink(save_file()));
    ASSERT_FALSE(warnings().empty());
    EXPECT_NE(warnings()[0].find("symbolic link"), std::string::npos) << warnings()[0];
}

// Coins that would pass the largest balance wait as a credit saved with the profile, and come in
// as spending makes room: none is dropped.
TEST_F(DataManagerTest, CoinsPastTheMaximumWaitAsACreditAndComeInWhenThereIsRoom) {
    DataManager::Load();
    DataManager::Data.Golds = INT_MAX - 10;
    // There is room for 10 of the 100 coins, so 90 wait.
    DataManager::AddGolds(100);
    EXPECT_EQ(DataManager::Data.Golds, INT_MAX);
    EXPECT_EQ(DataManager::PendingCredit(), 90);
    // The credit has to be in the file too, or the reset below would lose the 90 coins.
    ASSERT_TRUE(DataManager::Save());
    DataManager::reset();
    DataManager::Load();
    EXPECT_EQ(DataManager::PendingCredit(), 90) << "saved with the coins";
    // Spending 50 makes room for 50 of the 90 waiting, so the balance is full again and 40 remain.
    DataManager::AddGolds(-50);
    EXPECT_EQ(DataManager::Data.Golds, INT_MAX) << "50 of the credit came in";
    EXPECT_EQ(DataManager::PendingCredit(), 40);
    // Now there is room for all 40: the balance ends at INT_MAX - 960 and nothing waits.
    DataManager::AddGolds(-1000);
    EXPECT_EQ(DataManager::Data.Golds, INT_MAX - 1000 + 40);
    EXPECT_EQ(DataManager::PendingCredit(), 0);
    // The credit must leave no trace among the payment marks.
    EXPECT_TRUE(DataManager::PaidMarks.empty());
}
