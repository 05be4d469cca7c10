// The menu through the automation protocol of the real binary: state["menu"], ["dialogs"] and
// ["transition"], and the key, press, tap_level, wheel and drag commands, down to the paid level
// start and the area scene it closes into.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation.hpp"
#include "profile/data_manager.hpp"
#include "support/headless_run.hpp"

namespace {

namespace fs = std::filesystem;
using pellavo::Json;

// Fixture that seeds a profile on disk, then drives the headless binary with a scripted list of
// JSON requests. The saved file is the channel between the two: SetUp writes it through
// DataManager, and the boot request names the same directory in data_dir. A test hands its whole
// script to run() and afterwards checks the answers by index.
class MenuProtocol : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep tests running in parallel out of each other's
        // directory; the removal below clears leftovers from an earlier run that had the same id.
        dir = fs::temp_directory_path() /
              ("pellavo-menu-protocol-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        DataManager::set_data_dir(dir / "data");
        DataManager::reset();
        DataManager::Data.IAmNew = true;
        DataManager::Data.MaxLevel = 5;
        DataManager::Data.CurrentLevel = 6;
        DataManager::Data.Golds = 13000;
        // Equals the "now" given to boot, so the session starts with no time elapsed since this
        // mark.
        DataManager::Data.timeBonusCoinBegin = 1700000000;
        DataManager::Data.lastDailyBonusDate = 20231114;
        ASSERT_TRUE(DataManager::Save());
        // Drops the in-process copy once the file is written; the values reach the binary through
        // the saved file.
        DataManager::reset();
    }
    void TearDown() override {
        DataManager::reset();
        // The data directory is static state that outlives the fixture, so it is cleared before
        // the directory itself is deleted.
        DataManager::set_data_dir({});
        fs::remove_all(dir);
    }

    // Runs the headless binary on the requests; `refused` lists the requests that must fail.
    std::vector<Json> run(const std::vector<Json>& requests, const std::set<std::size_t>& refused) {
        std::vector<Json> answers = test_support::run_headless(dir, requests);
        test_support::expect_answers_ok(requests, answers, refused);
        return answers;
    }
    static Json advance(double s) { return {{"cmd", "advance"}, {"seconds", s}}; }
    static Json state() { return {{"cmd", "state"}}; }
    static Json key(const char* k) { return {{"cmd", "key"}, {"key", k}}; }

    fs::path dir;
};

TEST_F(MenuProtocol, PagesPicksALevelAndPaysForIt) {
    std::vector<Json> r = {
        {{"cmd", "boot"}, {"data_dir", (dir / "data").string()}, {"scene", "MainMenu"}, {"now", 1700000000}},
        state(),  // 1: opening
        advance(1.1),
        state(),  // 3: open
        key("right"),
        advance(0.5),
        state(),  // 6: page 1
        {{"cmd", "drag"}, {"from", {1500, 600}}, {"to", {300, 600}}, {"seconds", 0.3}},
        advance(0.5),
        state(),  // 9: page 2
        {{"cmd", "wheel"}, {"x", 960}, {"y", 600}, {"steps", -1}},
        advance(0.5),
        {{"cmd", "press"}, {"button", "page_left"}},
        advance(0.5),
        state(),                                // 14: page 0
        {{"cmd", "tap_level"}, {"level", 25}},  // 15: refused, off screen
        {{"cmd", "tap_level"}, {"level", 3}},
        advance(1.0),
        state(),                                    // 18: the confirmation
        {{"cmd", "press"}, {"button", "options"}},  // 19: refused, a dialog is up
        key("escape"),
        advance(0.5),
        state(),  // 22: closed, nothing paid
        {{"cmd", "tap_level"}, {"level", 3}},
        advance(1.0),
        key("enter"),
        advance(0.6),
        state(),  // 27: closing
        advance(1.0),
        state(),  // 29: the area
    };
    auto a = run(r, {15, 19});
    EXPECT_EQ(a[1]["transition"]["phase"], "opening");
    EXPECT_EQ(a[1]["menu"]["coins_text"], "13,000");
    EXPECT_TRUE(a[3]["transition"].is_null());
    EXPECT_EQ(a[3]["menu"]["page"], 0);
    EXPECT_EQ(a[3]["dialogs"], Json::array());
    EXPECT_EQ(a[3]["menu"]["confirm"], nullptr);
    EXPECT_EQ(a[3]["menu"]["badge"], 0);
    const Json& first = a[3]["menu"]["cells"][0];
    EXPECT_EQ(first["area"], 1);
    EXPECT_EQ(first["levels"][0], 1);
    EXPECT_EQ(first["levels"][19], 20);
    EXPECT_EQ(first["locks"][5], false) << "level 6 is open";
    EXPECT_EQ(first["locks"][6], true) << "level 7 is locked";
    // Won levels carry a star; the first not won is ringed as the one to play.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(first["won"][i], i < 5) << "level " << i + 1;
    EXPECT_EQ(first["current"], 6);
    EXPECT_EQ(a[6]["menu"]["cells"][1]["current"], nullptr) << "not in area 2";
    EXPECT_EQ(a[6]["menu"]["page"], 1);
    EXPECT_EQ(a[9]["menu"]["page"], 2);
    EXPECT_EQ(a[14]["menu"]["page"], 0);
    // The arrows hide where there is nothing further that way.
    EXPECT_EQ(a[3]["menu"]["arrows"], (Json{{"left", false}, {"right", true}}));
    EXPECT_EQ(a[6]["menu"]["arrows"], (Json{{"left", true}, {"right", true}}));
    EXPECT_EQ(a[14]["menu"]["arrows"], (Json{{"left", false}, {"right", true}}));
    EXPECT_NE(a[15]["error"].get<std::string>().find("off screen"), std::string::npos) << a[15];
    ASSERT_EQ(a[18]["dialogs"].size(), 1u);
    EXPECT_EQ(a[18]["dialogs"][0], (Json{{"name", "confirm"},
                                         {"title", "Level 3"},
                                         {"text", "Start this level for"},
                                         {"buttons", {"yes", "no"}},
                                         {"main", "yes"},
                                         {"back", "no"}}));
    EXPECT_EQ(
        a[18]["menu"]["confirm"],
        (Json{
            {"area", 1}, {"level", 3}, {"cost", {{"coins", 500}}}, {"tickets_left", 0}, {"can_play", true}}));
    EXPECT_EQ(a[22]["dialogs"], Json::array());
    EXPECT_EQ(a[22]["profile"]["Golds"], 13000);
    EXPECT_EQ(a[27]["transition"]["phase"], "closing");
    EXPECT_EQ(a[27]["transition"]["to"], "area_1");
    EXPECT_EQ(a[27]["profile"]["Golds"], 12500);
    EXPECT_EQ(a[27]["profile"]["CurrentLevel"], 3);
    EXPECT_EQ(a[27]["scene"], "MainMenu");
    EXPECT_EQ(a[29]["scene"], "area_1");
    EXPECT_TRUE(a[29]["menu"].is_null());
    EXPECT_EQ(a[29]["profile"]["Golds"], 12500) << "paid once";
}

// The menu by keys alone: the focus ring starts on the next level to play, crosses into the
// neighbouring area at the grid's edge, pages with Page Up and Down, and Enter presses its button
// as a click would (a locked one says so); a mouse move hides it.
TEST_F(MenuProtocol, TheFocusRingPicksALevelByKeys) {
    std::vector<Json> r = {
        {{"cmd", "boot"}, {"data_dir", (dir / "data").string()}, {"scene", "MainMenu"}, {"now", 1700000000}},
        advance(1.1),
        state(),       // 2: no ring
        key("down"),   // 3: on level 6, the next to play
        key("right"),  // 4: 7
        key("right"),  // 5: area 2, same row: 21
        advance(0.5),
        state(),      // 7
        key("left"),  // 8: back to 7
        advance(0.5),
        key("down"),      // 10: 14
        key("pagedown"),  // 11: 34
        advance(0.5),
        state(),        // 13
        key("pageup"),  // 14: 14
        advance(0.5),
        key("down"),   // 16: no row under 14 past the last button: stays
        key("enter"),  // 17: 14 is locked
        advance(1.0),
        state(),        // 19: the lock message
        key("escape"),  // 20
        advance(1.0),
        key("up"),    // 22: 7
        key("left"),  // 23: 6
        key("enter"),
        advance(1.0),
        state(),  // 26: the confirmation for 6
        key("escape"),
        advance(1.0),
        {{"cmd", "tap_point"}, {"x", 960}, {"y", 1060}},  // 29: the mouse leads again
        advance(0.1),
        state(),  // 31
    };
    auto a = run(r, {});
    EXPECT_TRUE(a[2]["menu"]["focus"].is_null());
    EXPECT_EQ(a[3]["ok"], true);
    EXPECT_EQ(a[7]["menu"]["page"], 1);
    EXPECT_EQ(a[7]["menu"]["focus"], 21);
    EXPECT_EQ(a[13]["menu"]["page"], 1);
    EXPECT_EQ(a[13]["menu"]["focus"], 34);
    ASSERT_EQ(a[19]["dialogs"].size(), 1u);
    EXPECT_EQ(a[19]["dialogs"][0]["name"], "message");
    EXPECT_EQ(a[19]["dialogs"][0]["title"], " Level 14");
    EXPECT_EQ(a[19]["menu"]["focus"], 14);
    EXPECT_EQ(a[19]["menu"]["page"], 0);
    ASSERT_EQ(a[26]["dialogs"].size(), 1u);
    EXPECT_EQ(a[26]["menu"]["confirm"]["level"], 6);
    EXPECT_TRUE(a[31]["menu"]["focus"].is_null());
    EXPECT_EQ(a[31]["dialogs"], Json::array());
    EXPECT_EQ(a[31]["profile"]["Golds"], 13000) << "nothing paid";
}

}  // namespace
