// The hint bar through the automation protocol of the real binary, on a fresh data directory and
// the shipped levels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation.hpp"
#include "support/headless_run.hpp"

namespace {

namespace fs = std::filesystem;
using pellavo::Json;

class TutorialProtocol : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("pellavo-tutorial-proto-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the headless binary on the requests (a fresh data directory each run unless `keep`);
    // returns one answer per request.
    std::vector<Json> run(const std::vector<Json>& requests, bool keep = false) {
        if (!keep) fs::remove_all(dir / "data");
        return test_support::run_headless(dir, requests);
    }
    Json boot(int level, Json extra = Json::object()) {
        Json r{{"cmd", "boot"},
               {"data_dir", (dir / "data").string()},
               {"seed", 7},
               {"now", 1700000000},
               {"level", level}};
        r.update(extra);
        return r;
    }
    static Json advance(double s) { return {{"cmd", "advance"}, {"seconds", s}}; }
    static Json state() { return {{"cmd", "state"}}; }
    static Json tap(int index) { return {{"cmd", "tap_card"}, {"index", index}}; }

    fs::path dir;
};

}  // namespace

TEST_F(TutorialProtocol, LevelOneShowsHowToPlayAgainAfterItsMarkedCardIsTapped) {
    // A deal where a marked card, once played, leaves another card to play: the first seeds are
    // tried in turn (after a tap that leaves no move the stock's hint comes instead).
    bool back = false;
    for (int seed = 7; seed < 17 && !back; ++seed) {
        SCOPED_TRACE(seed);
        // Level 1 first says its rule (Enter closes it), then opens the goals window; its OK
        // draws the first card.
        const std::vector<Json> opening = {boot(1, {{"seed", seed}}),
                                           advance(4),
                                           {{"cmd", "key"}, {"key", "enter"}},
                                           advance(1),
                                           {{"cmd", "goals_ok"}},
                                           advance(2),
                                           state()};
        const std::vector<Json> first = run(opening);
        const Json& t = first[6]["tutorial"];
        if (first[6]["board"]["moves"].empty()) continue;
        ASSERT_EQ(t["step"], "HowToPlay") << first[6].dump();
        EXPECT_EQ(t["text"], "Tap on a card one digit higher or lower than the bottom card.");
        EXPECT_EQ(t["bar_y"], -108) << "shown under the top bar";
        EXPECT_TRUE(t["ready"]);
        EXPECT_EQ(t["marked"], first[6]["board"]["moves"]);
        EXPECT_EQ(t["markers"], t["marked"]);

        // The same deal again: tap a marked card and watch the bar go and come back.
        for (const Json& marked : t["marked"]) {
            std::vector<Json> requests = opening;
            requests.push_back(tap(marked.get<int>()));
            requests.push_back(advance(0.65));
            requests.push_back(state());
            requests.push_back(advance(1.0));
            requests.push_back(state());
            const std::vector<Json> second = run(requests);
            EXPECT_EQ(second[9]["tutorial"]["step"], "None");
            EXPECT_EQ(second[9]["tutorial"]["bar_y"], 80);
            EXPECT_EQ(second[11]["profile"]["Tutorials"], Json(std::vector<bool>(12, false)))
                << "level 1 records nothing";
            if (second[11]["board"]["moves"].empty()) continue;
            EXPECT_EQ(second[11]["tutorial"]["step"], "HowToPlay");
            back = true;
            break;
        }
    }
    EXPECT_TRUE(back) << "no deal of the first seeds leaves a move after a marked card";
}

// The first lesson teaches the chain rule: a pairing level started straight on a new profile
// never shows it (nor the one that follows it), and its stock is not held for it.
TEST_F(TutorialProtocol, PairingLevelsOnANewProfileShowNoChainLessonAndTheStockDraws) {
    for (int level : {21, 25, 45}) {
        SCOPED_TRACE(level);
        const std::vector<Json> a = run({boot(level),
                                         advance(4),
                                         {{"cmd", "key"}, {"key", "enter"}},
                                         advance(1),
                                         {{"cmd", "goals_ok"}},
                                         advance(3),
                                         state(),
                                         {{"cmd", "tap_stock"}},
                                         advance(1),
                                         state()});
        for (const Json& s : {a[6], a[9]}) {
            ASSERT_TRUE(s["ok"]) << s.dump();
            EXPECT_NE(s["board"]["rule"], "chain");
            EXPECT_NE(s["tutorial"]["step"], "HowToPlay");
            EXPECT_NE(s["tutorial"]["step"], "HowToWin");
        }
        EXPECT_EQ(a[9]["board"]["stock_left"].get<int>(), a[6]["board"]["stock_left"].get<int>() - 1);
    }
}

TEST_F(TutorialProtocol, BootSetsTheFlagsForTheRunAndRefusesBadOnes) {
    std::vector<bool> flags(12, true);
    flags[3] = false;
    const std::vector<Json> a =
        run({boot(5, {{"tutorials", flags}}),
             state(),
             boot(5, {{"tutorials", std::vector<bool>(11, true)}}),
             boot(5, {{"tutorials", Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})}}),
             {{"cmd", "boot"}, {"data_dir", (dir / "data").string()}, {"tutorials", flags}}});
    ASSERT_TRUE(a[0]["ok"]) << a[0].dump();
    EXPECT_EQ(a[1]["profile"]["Tutorials"], Json(flags));
    EXPECT_EQ(a[2]["error"], "boot: field 'tutorials' must be an array of 12 booleans");
    EXPECT_EQ(a[3]["error"], "boot: field 'tutorials' item 0 must be true or false");
    EXPECT_EQ(a[4]["error"],
              "boot: field 'tutorials' needs 'level' or 'scene' (the launcher reads the profile later)");
}
