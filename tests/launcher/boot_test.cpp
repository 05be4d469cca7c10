// Booting the game through the automation protocol of the real binary: without a scene the
// launcher runs as in the game; straight into a scene, the saved profile is read first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/launcher.hpp"
#include "platform/automation.hpp"
#include "profile/constants.hpp"
#include "profile/data_manager.hpp"
#include "support/headless_run.hpp"

namespace {

namespace fs = std::filesystem;
using pellavo::Json;

class BootTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("pellavo-launcher-boot-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        DataManager::reset();
        DataManager::set_data_dir({});
        fs::remove_all(dir);
    }

    // A profile as an earlier session saved it, written by the game's own writer.
    void save_profile(const fs::path& data, const DataInfo& info) {
        fs::create_directories(data);
        DataManager::set_data_dir(data);
        DataManager::Data = info;
        ASSERT_TRUE(DataManager::Save());
        DataManager::reset();
    }

    // Runs the headless binary on the requests; every answer must be ok.
    std::vector<Json> run(const std::vector<Json>& requests) {
        std::vector<Json> answers = test_support::run_headless(dir, requests);
        test_support::expect_answers_ok(requests, answers);
        return answers;
    }
    static Json boot(const fs::path& data, Json extra = Json::object()) {
        Json r{{"cmd", "boot"}, {"data_dir", data.string()}, {"seed", 5}, {"now", 1700000000}};
        r.update(extra);
        return r;
    }

    fs::path dir;
};

TEST_F(BootTest, WithoutASceneTheLauncherRunsAndANewPlayerLandsInArea1) {
    const fs::path data = dir / "data";
    auto a =
        run({boot(data), {{"cmd", "state"}}, {{"cmd", "advance"}, {"seconds", 4.1}}, {{"cmd", "state"}}});
    EXPECT_EQ(a[0]["scene"], frontend::kLauncherScene);
    EXPECT_EQ(a[1]["profile"]["Golds"], Constants::beginGold)
        << "the launcher read the profile on its first frame";
    EXPECT_TRUE(fs::exists(data / "gamesave.save")) << "the first-run grant was saved";
    EXPECT_EQ(a[3]["scene"], "area_1");
    EXPECT_EQ(a[3]["profile"]["CurrentLevel"], 1);
    EXPECT_EQ(a[3]["profile"]["MaxLevel"], 0);
}

TEST_F(BootTest, StraightIntoASceneSeesTheSavedProfileAndNothingOfAnEarlierBoot) {
    DataInfo saved;
    saved.IAmNew = true;
    saved.SoundOff = true;
    saved.currentArea = 1;
    saved.CurrentLevel = 8;
    saved.MaxLevel = 7;
    saved.Golds = 4321;
    saved.Tutorials[3] = true;
    saved.timeBonusCoinBegin = 1699990000;
    saved.lastDailyBonusDate = 20231114;
    saved.freeTick = 2;
    const fs::path with_profile = dir / "returning", fresh = dir / "fresh";
    save_profile(with_profile, saved);

    auto a = run({boot(with_profile, {{"scene", "area_1"}}),
                  {{"cmd", "state"}},
                  boot(fresh, {{"scene", "area_1"}}),
                  {{"cmd", "state"}}});
    EXPECT_EQ(a[0]["scene"], "area_1");
    const Json& p = a[1]["profile"];
    EXPECT_EQ(p["Golds"], 4321);
    EXPECT_EQ(p["MaxLevel"], 7);
    EXPECT_EQ(p["CurrentLevel"], 8);
    EXPECT_EQ(p["SoundOff"], true);
    EXPECT_EQ(p["Tutorials"][3], true);
    EXPECT_EQ(p["timeBonusCoinBegin"], 1699990000);
    EXPECT_EQ(p["lastDailyBonusDate"], 20231114);
    EXPECT_EQ(p["freeTick"], 2);

    // The second boot has no saved profile: a new player, not the one the first boot read.
    const Json& q = a[3]["profile"];
    EXPECT_EQ(q["Golds"], Constants::beginGold);
    EXPECT_EQ(q["MaxLevel"], 0);
    EXPECT_EQ(q["CurrentLevel"], 1);
    EXPECT_EQ(q["SoundOff"], false);
    EXPECT_TRUE(fs::exists(fresh / "gamesave.save"));
}

TEST_F(BootTest, TheGameLoadsItsSoundClipsWithTheProfile) {
    // Music is only reported for a clip that was loaded: the area music names its member once
    // the profile's Load has loaded the clips.
    auto a =
        run({boot(dir / "data", {{"level", 1}}), {{"cmd", "advance"}, {"seconds", 3}}, {{"cmd", "sounds"}}});
    EXPECT_EQ(a[2]["music"], "musicArea[0]") << a[2].dump();
}

// An area the level does not lie in (far out of range, or just the wrong one) is set right when
// the profile is read, and the level's board deals and hands over control.
TEST_F(BootTest, AProfileWithTheLevelOutsideItsAreaPlaysTheLevel) {
    struct Case {
        int area, level;
        const char* scene;
        int board;  // place of the level in its area
    };
    for (const Case c : {Case{107374183, 8, "area_1", 7}, Case{1, 26, "area_2", 5}}) {
        SCOPED_TRACE(c.area);
        DataInfo saved;
        saved.IAmNew = true;
        saved.currentArea = c.area;
        saved.CurrentLevel = c.level;
        saved.MaxLevel = c.level - 1;
        saved.Golds = 999;
        saved.timeBonusCoinBegin = 1699990000;
        const fs::path data = dir / ("area" + std::to_string(c.area));
        save_profile(data, saved);
        auto a =
            run({boot(data, {{"scene", c.scene}}), {{"cmd", "advance"}, {"seconds", 4}}, {{"cmd", "state"}}});
        const Json& p = a[2]["profile"];
        EXPECT_EQ(p["currentArea"], (c.level - 1) / 20 + 1);
        EXPECT_EQ(p["CurrentLevel"], c.level);
        EXPECT_EQ(p["Golds"], 999);
        const Json& b = a[2]["board"];
        ASSERT_TRUE(b.is_object()) << a[2].dump();
        EXPECT_EQ(b["current_board"], c.board);
        EXPECT_GT(b["current_total_card_on_board"].get<int>(), 0);
        EXPECT_EQ(b["player_can_move"], true) << "the board was dealt and control came back";
    }
}

}  // namespace
