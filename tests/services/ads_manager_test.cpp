// Adverts: the manager keeps a rewarded video and an interstitial loaded, routes each close to
// the right callback and records the watch events; the desktop placeholder plays the part of
// an advert with a countdown and a close button.
#include "services/ads_manager.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ads.hpp"
#include "platform/analytics.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/ui.hpp"
#include "profile/data_manager.hpp"
#include "services/analytics_events.hpp"
#include "services/service_settings.hpp"
#include "support/game_env.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellavo;

// Runs each test on a freshly booted game with a fake advert service and a fake analytics service
// in place. A test asks AdsManager for an advert, steps frames so that the fake's events arrive,
// and ends the advert by hand with finish_showing.
class AdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-ads");
        test_support::boot_game(dir, 1);
        ASSERT_EQ(load_service_settings(fs::path(PELLAVO_CONTENT_DIR) / "settings.json"), "");
        auto a = std::make_unique<FakeAdsService>(true);
        // The pointer only observes: ownership moves to set_ads_service on the next line, so a
        // test that installs another service must not use it afterwards.
        ads = a.get();
        set_ads_service(std::move(a));
        set_analytics_service(std::make_unique<FakeAnalyticsService>());
        // The analytics state is static, so it is cleared before Init. The service answers Init in
        // a later frame, and the first frames() of a test therefore makes analytics ready as well;
        // watch events raised before that would be dropped.
        AnalyticsEvents::reset();
        AnalyticsEvents::Init();
        DataManager::Data.CurrentLevel = 7;
    }
    void TearDown() override {
        // The engine stops while both services are still installed; the static state is reset
        // afterwards so that nothing carries over into the next test.
        Engine::shutdown();
        set_ads_service(nullptr);
        set_analytics_service(nullptr);
        AnalyticsEvents::reset();
        DataManager::reset();
        fs::remove_all(dir);
    }
    // The results of the watch events sent, with their categories.
    static std::vector<std::string> watch_events() {
        std::vector<std::string> out;
        // take_sent hands over the events and empties the list, so each call sees only what was
        // sent since the previous one. Parameter 0 is the category and 2 the result; 1 is the
        // level, an integer, which std::get<std::string> would reject by throwing.
        for (const auto& e : analytics_service().take_sent()) {
            if (e.name != "track_watch") continue;
            out.push_back(std::get<std::string>(e.parameters.at(0).value) + "/" +
                          std::get<std::string>(e.parameters.at(2).value));
        }
        return out;
    }
    // Two steps are enough for a load or show asked for now to be answered by the fake.
    static void frames(int n = 2) {
        for (int i = 0; i < n; ++i) Engine::step(kFixedStep);
    }
    FakeAdsService* ads = nullptr;
    fs::path dir;
};

TEST_F(AdsTest, NothingIsLoadedAtFirstAccessBothAreSoonAfterWithTheSettingsIdentifiers) {
    EXPECT_FALSE(AdsManager::Instance().IsRewardAdLoaded());
    EXPECT_FALSE(AdsManager::Instance().IsInterstitialLoaded());
    // The first Instance() call created the manager; its loads are answered only while frames run.
    frames();
    AdsManager& m = AdsManager::Instance();
    EXPECT_TRUE(m.IsRewardAdLoaded());
    EXPECT_TRUE(m.IsInterstitialLoaded());
    EXPECT_EQ(m.game_object().name(), "AdsManager");
    EXPECT_TRUE(m.game_object().persistent());

    const ServiceSettings& s = service_settings();
    // Exactly one request of each kind, the rewarded video first; the indexes below depend on that
    // order.
    ASSERT_EQ(ads->loads.size(), 2u);
    EXPECT_EQ(ads->loads[0].kind, "rewarded");
    EXPECT_EQ(ads->loads[0].ad_unit_id, s.rewarded_ad_unit_id);
    EXPECT_EQ(ads->loads[1].kind, "interstitial");
    EXPECT_EQ(ads->loads[1].ad_unit_id, s.interstitial_ad_unit_id);
    for (const auto& l : ads->loads)
        EXPECT_EQ(l.request.test_devices, std::vector<std::string>{s.test_device_id});
}

// How a rewarded video ends, with which callbacks were given: who is called, what is recorded.
TEST_F(AdsTest, ARewardedVideoCallsOnlyTheCallbackForHowItEnded) {
    struct Case {
        const char* name;
        bool watched;
        bool with_close;
        int rewards, closes;
        std::vector<std::string> events;
    };
    // The last row pins down that watch_cancel is recorded only when a close callback was given:
    // without one, an early close leaves just watch_show.
    const Case cases[] = {
        {"watched to the end", true, true, 1, 0, {"bonus/watch_show", "bonus/watch_done"}},
        {"closed early", false, true, 0, 1, {"bonus/watch_show", "bonus/watch_cancel"}},
        {"closed early, no close callback", false, false, 0, 0, {"bonus/watch_show"}},
    };
    AdsManager& m = AdsManager::Instance();
    frames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m.IsRewardAdLoaded());
        int rewards = 0, closes = 0;
        // The callback has its std::function type spelled out because the conditional below needs
        // a common type with nullptr, which a bare capturing lambda does not have.
        AdsManager::Callback close = [&] { ++closes; };
        m.ShowRewardedAd(
            "bonus", [&] { ++rewards; }, c.with_close ? close : nullptr);
        frames();
        EXPECT_EQ(ads->showing(), "rewarded");
        ASSERT_TRUE(ads->finish_showing(c.watched));
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(watch_events(), c.events);
        // Both callbacks are dropped after the close, including the one that was not called, so
        // neither can fire for a later video.
        EXPECT_FALSE(m.rewardCallback);
        EXPECT_FALSE(m.closeCallback);
        frames();  // the next video, asked for at the close
    }
}

TEST_F(AdsTest, ACallbackThatShowsTheNextVideoKeepsItsOwnCallbacks) {
    AdsManager& m = AdsManager::Instance();
    frames();
    int second = 0;
    // The first video is closed early, so its close callback runs and shows the second video from
    // inside the close. If the manager cleared its stored callbacks after calling them instead of
    // before, it would wipe the second video's reward callback and second would stay 0.
    m.ShowRewardedAd(
        "", [&] { frames(); },
        [&] {
            frames();  // the replacement video loads
            m.ShowRewardedAd(
                "", [&] { ++second; }, nullptr);
        });
    frames();
    ads->finish_showing(false);
    frames();
    ads->finish_showing(true);
    EXPECT_EQ(second, 1);
}

TEST_F(AdsTest, AnInterstitialCallsItsCallbackOnceAndTheNextIsRequested) {
    AdsManager& m = AdsManager::Instance();
    frames();
    int closed = 0;
    m.showInterstitial([&] { ++closed; });
    frames();
    ASSERT_EQ(ads->showing(), "interstitial");
    ads->finish_showing(true);
    EXPECT_EQ(closed, 1);
    // The close uses up the advert, and its replacement arrives only in the frames that follow.
    EXPECT_FALSE(m.IsInterstitialLoaded());
    frames();
    EXPECT_TRUE(m.IsInterstitialLoaded());

    // No callback stored: the close only brings the next one.
    m.showInterstitial(nullptr);
    frames();
    ads->finish_showing(false);
    frames();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(m.IsInterstitialLoaded());
    EXPECT_EQ(ads->loads.size(), 4u);  // rewarded + three interstitials
    // Interstitials record no watch events, whether or not a callback was given.
    EXPECT_TRUE(watch_events().empty());
}

TEST_F(AdsTest, FailedLoadsAreAskedForAgainAfterAPauseNotEveryFrame) {
    // With fill off, the fake fails every load.
    ads->fill = false;
    AdsManager::Instance();
    frames(30);
    EXPECT_EQ(ads->loads.size(), 2u);
    // One pause brings one more request of each kind, 2 + 2 = 4; a retry in every frame would have
    // pushed the count far higher during the 30 frames above.
    Engine::advance(AdsManager::kRetrySeconds);
    EXPECT_EQ(ads->loads.size(), 4u);
    ads->fill = true;
    // The extra 0.1 seconds leaves room for the answer to arrive after the retry is sent.
    Engine::advance(AdsManager::kRetrySeconds + 0.1);
    EXPECT_TRUE(AdsManager::Instance().IsRewardAdLoaded());
    EXPECT_TRUE(AdsManager::Instance().IsInterstitialLoaded());
}

TEST_F(AdsTest, ANewBootGivesANewManagerThatLoadsAgain) {
    AdsManager::Instance();
    frames();
    test_support::boot_game(dir, 1);
    // Existing() reports the manager without creating one, so it can show that the reboot removed
    // the old one. The fake service outlives the reboot, which is why its load count runs on from
    // 2 to 4.
    EXPECT_EQ(AdsManager::Existing(), nullptr);
    AdsManager& again = AdsManager::Instance();
    frames();
    EXPECT_TRUE(again.IsRewardAdLoaded());
    EXPECT_EQ(ads->loads.size(), 4u);  // both kinds asked for again by the new manager
}

TEST_F(AdsTest, EventsRaisedFromAnEventHandlerStillArrive) {
    RewardedVideoService& video = ads->rewarded_video();
    int opened = 0;
    // The handlers are set directly on the service, with no AdsManager involved. Showing from
    // inside the loaded handler raises the opening event while another event is still being
    // delivered, and that new event must not be lost.
    video.events.loaded = [&] { video.show(); };
    video.events.opening = [&] { ++opened; };
    video.load({}, "unit");
    EXPECT_EQ(opened, 0);  // never inside the call that caused it
    // One frame more than usual, because opening can only follow once loaded has been delivered.
    frames(3);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ads->showing(), "rewarded");
}

// ---- the desktop placeholder ----------------------------------------------------------------

Text* text_named(GameObject* root, const std::string& name) {
    for (Text* t : root->get_components_in_children<Text>())
        if (t->game_object().name() == name) return t;
    return nullptr;
}

TEST_F(AdsTest, ThePlaceholderCountsDownToARewardOrIsClosedEarlyForNone) {
    // Switched on, with one second to load and a three-second countdown.
    auto p = std::make_unique<PlaceholderAdsService>(PlaceholderAdsSettings{true, 1.0f, 3.0f});
    PlaceholderAdsService* placeholder = p.get();
    set_ads_service(std::move(p));
    AdsManager& m = AdsManager::Instance();
    frames();
    EXPECT_FALSE(m.IsRewardAdLoaded());  // loads take their time
    Engine::advance(1.0);
    ASSERT_TRUE(m.IsRewardAdLoaded());

    int rewards = 0, closes = 0;
    m.ShowRewardedAd(
        "", [&] { ++rewards; }, [&] { ++closes; });
    frames();
    GameObject* overlay = placeholder->overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(text_named(overlay, "notice")->text,
              "placeholder advert \xE2\x80\x94 nothing is shown from any network");
    EXPECT_EQ(text_named(overlay, "countdown")->text, "3");
    // About 1.5 of the 3 seconds remain, and the label rounds up to 2.
    Engine::advance(1.5);
    EXPECT_EQ(text_named(overlay, "countdown")->text, "2");
    // 1.5 + 1.6 = 3.1 seconds passes the end of the countdown: the reward is given without a tap
    // and the overlay goes away.
    Engine::advance(1.6);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(placeholder->overlay(), nullptr);

    // The replacement video needs its own one-second load before it can be shown.
    Engine::advance(1.1);
    ASSERT_TRUE(m.IsRewardAdLoaded());
    m.ShowRewardedAd(
        "", [&] { ++rewards; }, [&] { ++closes; });
    frames();
    GameObject* close = nullptr;
    for (Button* b : placeholder->overlay()->get_components_in_children<Button>()) close = &b->game_object();
    ASSERT_NE(close, nullptr);
    // Tapped before the countdown ends, so only closes goes up; rewards keeps the 1 from the first
    // video.
    tap_object(*close);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closes, 1);
}

TEST_F(AdsTest, APlaceholderSwitchedOffNeverLoads) {
    set_ads_service(std::make_unique<PlaceholderAdsService>(PlaceholderAdsSettings{false, 0.5f, 3.0f}));
    AdsManager& m = AdsManager::Instance();
    // Ten seconds is twenty times the 0.5-second load time, so a load that was merely slow would
    // have shown up.
    Engine::advance(10);
    EXPECT_FALSE(m.IsRewardAdLoaded());
    EXPECT_FALSE(m.IsInterstitialLoaded());
}

}  // namespace
