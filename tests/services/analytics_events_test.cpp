// Analytics: every event's name, parameter names, order and types against one table; nothing is
// sent before the service is ready; the local file writes one JSON line per event.
#include "services/analytics_events.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/analytics.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "profile/data_manager.hpp"
#include "support/game_env.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellavo;

// Gives each test a booted game at level 12 and a fake analytics service, with AnalyticsEvents
// reset but not yet initialised. Tests that need events to go out call ready() first; the others
// use the gap between Init and the next frame to check what happens before the service has
// answered.
class AnalyticsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-analytics");
        test_support::boot_game(dir, 1);
        auto f = std::make_unique<FakeAnalyticsService>();
        // Kept so that a test can change the status the fake will report. Ownership moves to
        // set_analytics_service, so the pointer is not for use once another service is installed.
        fake = f.get();
        set_analytics_service(std::move(f));
        AnalyticsEvents::reset();
        DataManager::Data.CurrentLevel = 12;
    }
    void TearDown() override {
        Engine::shutdown();
        set_analytics_service(nullptr);
        // Ready flag and status are static and would otherwise leak into the next test.
        AnalyticsEvents::reset();
        DataManager::reset();
        fs::remove_all(dir);
    }
    void ready() {
        // Init only starts the check; the answer arrives during the step. A failed ASSERT here
        // leaves this helper only, not the test that called it.
        AnalyticsEvents::Init();
        Engine::step(kFixedStep);
        ASSERT_TRUE(AnalyticsEvents::analyticsReady);
    }
    FakeAnalyticsService* fake = nullptr;
    fs::path dir;
};

// Parameters written "name:type=value".
std::vector<std::string> described(const AnalyticsEvent& e) {
    std::vector<std::string> out;
    for (const auto& p : e.parameters) {
        // Each parameter is wrapped in an event of its own and sent through to_json, so the type
        // names compared are the ones the JSON form uses.
        nlohmann::json j = to_json(AnalyticsEvent{e.name, {p}})["parameters"][0];
        // Strings are taken as they are because dump() would put quotes around them; numbers go
        // through dump(), so level 12 becomes "Level:int64=12".
        out.push_back(p.name + ":" + j["type"].get<std::string>() + "=" +
                      (j["value"].is_string() ? j["value"].get<std::string>() : j["value"].dump()));
    }
    return out;
}

TEST_F(AnalyticsTest, EveryEventHasItsFixedNamesOrderAndTypes) {
    ready();
    struct Row {
        std::function<void()> call;
        std::string event;
        std::vector<std::string> parameters;
    };
    // The level is not an argument of these calls: it comes from DataManager, where SetUp put 12.
    // Clicks and the general TrackEvent carry no level. The last row passes a float that is sent
    // as a double; 2.5 is exact in both, so its text stays short.
    const std::vector<Row> table = {
        {[] {
             AnalyticsEvents::TrackEventPlay(Track::Category::SCENE_PLAYING,
                                             Track::Result::Play::PLAY_COMPLETED);
         },
         "track_play",
         {"Category:string=scene_playing", "Level:int64=12", "Result:string=play_completed"}},
        {[] {
             AnalyticsEvents::TrackEventPlay(Track::Category::SCENE_PLAYING, Track::Result::Play::PLAY_FAIL);
         },
         "track_play",
         {"Category:string=scene_playing", "Level:int64=12", "Result:string=play_fail"}},
        {[] { AnalyticsEvents::TrackEventWatch("", Track::Result::Watch::SHOW); },
         "track_watch",
         {"Category:string=", "Level:int64=12", "Result:string=watch_show"}},
        {[] {
             AnalyticsEvents::TrackEventWatch(Track::Category::SCENE_MENU_HOME,
                                              Track::Result::Watch::NOVIDEO);
         },
         "track_watch",
         {"Category:string=scene_menu", "Level:int64=12", "Result:string=watch_no_ads"}},
        {[] { AnalyticsEvents::TrackEventWatch("", Track::Result::Watch::DONE); },
         "track_watch",
         {"Category:string=", "Level:int64=12", "Result:string=watch_done"}},
        {[] { AnalyticsEvents::TrackEventWatch("", Track::Result::Watch::CANCEL); },
         "track_watch",
         {"Category:string=", "Level:int64=12", "Result:string=watch_cancel"}},
        {[] { AnalyticsEvents::TrackEventClick(Track::Category::SCENE_MENU_HOME, "Shop Button"); },
         "track_click",
         {"Category:string=scene_menu", "ButtonName:string=Shop Button"}},
        {[] { AnalyticsEvents::TrackEventNotEnoughCoins(Track::Category::SCENE_MENU_HOME, "Undo"); },
         "track_dialog",
         {"Category:string=scene_menu", "Level:int64=12", "DialogName:string=NotEnoughCoin",
          "Label:string=Undo"}},
        {[] {
             AnalyticsEvents::TrackEventNotEnoughCoins(Track::Category::SCENE_MENU_HOME, "Free Five Cards");
         },
         "track_dialog",
         {"Category:string=scene_menu", "Level:int64=12", "DialogName:string=NotEnoughCoin",
          "Label:string=Free Five Cards"}},
        {[] { AnalyticsEvents::TrackEvent(Track::Category::SCENE_SETTING, "my_action", "x", 2.5f); },
         "my_action",
         {"Category:string=scene_setting", "Label:string=x", "Value:double=2.5"}},
    };
    for (const Row& row : table) {
        row.call();
        // Taking the events also empties the list, so a size of 1 counts this row's event alone.
        // The ASSERT guards the sent[0] below.
        auto sent = analytics_service().take_sent();
        ASSERT_EQ(sent.size(), 1u) << row.event;
        EXPECT_EQ(sent[0].name, row.event);
        EXPECT_EQ(described(sent[0]), row.parameters) << row.event;
    }
}

TEST_F(AnalyticsTest, NothingIsSentOrQueuedBeforeTheServiceSaysItIsReady) {
    AnalyticsEvents::Init();
    // Raised between Init and the answer, so it is dropped.
    AnalyticsEvents::TrackEventPlay(Track::Category::SCENE_PLAYING, Track::Result::Play::PLAY_COMPLETED);
    EXPECT_FALSE(AnalyticsEvents::analyticsReady);  // the answer comes in a later frame
    Engine::step(kFixedStep);
    EXPECT_TRUE(AnalyticsEvents::analyticsReady);
    EXPECT_EQ(AnalyticsEvents::dependencyStatus, DependencyStatus::Available);
    // Checked after the service became ready: an event kept back for later would turn up here.
    EXPECT_TRUE(analytics_service().take_sent().empty());
}

TEST_F(AnalyticsTest, AnUnavailableServiceStaysNotReadyWithOneErrorLine) {
    // Set before Init, so that the check finds the service unavailable.
    fake->status = DependencyStatus::UnavailableMissing;
    start_log_capture();
    AnalyticsEvents::Init();
    Engine::step(kFixedStep);
    auto lines = stop_log_capture();
    EXPECT_FALSE(AnalyticsEvents::analyticsReady);
    EXPECT_EQ(AnalyticsEvents::dependencyStatus, DependencyStatus::UnavailableMissing);
    int errors = 0;
    // Counts the log lines that name the status; the failure must be reported once, neither
    // silently ignored nor repeated.
    for (auto& l : lines)
        if (l.find("UnavailableMissing") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
    // With the service unavailable, later events are dropped as well.
    AnalyticsEvents::TrackEventClick(Track::Category::SCENE_MENU_HOME, "Setting Button");
    EXPECT_TRUE(analytics_service().take_sent().empty());
}

TEST_F(AnalyticsTest, ACheckAnsweredAfterAResetChangesNothing) {
    AnalyticsEvents::Init();
    // The check from Init is still pending here. Its answer arrives in the step below and must not
    // switch on the state that was just reset.
    AnalyticsEvents::reset();
    Engine::step(kFixedStep);
    EXPECT_FALSE(AnalyticsEvents::analyticsReady);
}

TEST_F(AnalyticsTest, TheLocalServiceAppendsOneTypedJsonLinePerEventOrNothingWhenOff) {
    const fs::path file = dir / "analytics.jsonl";
    // Installed before ready(), so that the readiness check is answered by this service and not by
    // the fake.
    set_analytics_service(std::make_unique<LocalAnalyticsService>(file, true));
    ready();
    AnalyticsEvents::TrackEventPlay(Track::Category::SCENE_PLAYING, Track::Result::Play::PLAY_FAIL);
    AnalyticsEvents::TrackEvent("c", "a", "l", 1.0f);
    // Read while the service is still installed, so each line must have reached the file by the
    // time its Track call returned.
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    // parse throws on malformed text, so a line that is cut short or holds two objects fails the
    // test.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "track_play");
    // The initialiser list becomes a JSON object because each inner pair starts with a string. The
    // whole object is compared, so an extra or missing key fails too.
    EXPECT_EQ(lines[0]["parameters"][1],
              (nlohmann::json{{"name", "Level"}, {"type", "int64"}, {"value", 12}}));
    // The time differs from run to run, so only its type is checked.
    EXPECT_TRUE(lines[0]["time"].is_number());
    EXPECT_EQ(lines[1]["parameters"][2]["type"], "double");

    const fs::path off = dir / "off.jsonl";
    set_analytics_service(std::make_unique<LocalAnalyticsService>(off, false));
    // Without this reset the ready flag would still be true from the first half, and ready() would
    // prove nothing about the new service.
    AnalyticsEvents::reset();
    ready();
    AnalyticsEvents::TrackEventPlay(Track::Category::SCENE_PLAYING, Track::Result::Play::PLAY_FAIL);
    // A service that is switched off still reports ready and accepts events, but does not even
    // create its file.
    EXPECT_FALSE(fs::exists(off));
}

}  // namespace
