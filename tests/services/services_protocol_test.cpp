// The services through the automation protocol, as a driver sees them: the game's binary with
// request lines on standard input.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ads.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "services/ads_manager.hpp"
#include "services/analytics_events.hpp"
#include "support/game_env.hpp"
#include "support/headless_run.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Answers come back one per request and in request order, so a[i] below is the reply to the i-th
// line sent, counting from 0.
std::vector<json> run_game(const fs::path& dir, const std::vector<json>& requests) {
    return test_support::run_headless(dir, requests);
}

TEST(ServicesProtocol, BootTakesTheAdvertFieldAndAnalyticsAnswersWhatWasSent) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-services-proto");
    const json boot = {{"cmd", "boot"},
                       {"data_dir", (dir / "data").string()},
                       {"seed", 1},
                       {"now", 1700000000},
                       {"level", 1}};
    // Both copies differ from the plain boot only in the ads field, so a different outcome can
    // come only from its value.
    json ready = boot, bad = boot;
    ready["ads"] = "ready";
    bad["ads"] = "maybe";
    // The refused boot goes near the end on purpose: the state asked for after it shows whether
    // the running game survived. The two "ad" requests are sent while no advert is up, so both
    // must be refused, each for its own reason.
    auto a = run_game(dir, {ready,
                            {{"cmd", "analytics"}},
                            {{"cmd", "state"}},
                            {{"cmd", "tap_outside"}},
                            {{"cmd", "ad"}, {"action", "watch"}},
                            {{"cmd", "ad"}, {"action", "skip"}},
                            bad,
                            {{"cmd", "state"}}});
    // Stops the test here if a reply is missing, since indexing past the end of the vector below
    // would be undefined.
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a[0]["ok"], true) << a[0];
    // The whole object is compared, so an unexpected extra field fails the test as well as a wrong
    // value.
    EXPECT_EQ(a[1], (json{{"ok", true}, {"ready", true}, {"events", json::array()}}));
    EXPECT_EQ(a[2]["dialogs_shown"], 0);
    // The advert manager is made at start, so a board's first video offer already has one.
    EXPECT_EQ(a[2]["ads"],
              (json{{"interstitial_loaded", true}, {"rewarded_loaded", true}, {"showing", nullptr}}));
    EXPECT_EQ(a[3]["error"], "tap_outside: no dialog is open");
    EXPECT_EQ(a[4]["error"], "ad: no advert is showing");
    // No advert is showing here either, yet the answer names the field: the action is checked
    // before the advert is looked for.
    EXPECT_EQ(a[5]["error"], "ad: field 'action' must be \"watch\" or \"close\", got \"skip\"");
    EXPECT_EQ(a[6]["error"], "boot: field 'ads' must be \"ready\" or \"none\"");
    EXPECT_EQ(a[7]["scene"], "area_1");  // the refused boot left the game running
    fs::remove_all(dir);
}

TEST(ServicesProtocol, BootTakesTheStoreFieldAndPurchasesAreAnswered) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-services-store");
    json boot = {
        {"cmd", "boot"},
        {"data_dir", (dir / "data").string()},
        {"seed", 1},
        {"now", 1700000000},
        {"level", 3},
        // Past the wild card's lesson, so the board wild card is out.
        {"tutorials", {false, false, false, false, false, false, true, false, false, false, false, false}}};
    json offline = boot, bad = boot;
    offline["store"] = "offline";
    bad["store"] = "closed";
    const json advance = {{"cmd", "advance"}, {"seconds", 4}};
    const json tap = {{"cmd", "tap_wild_card"}};
    // Three boots share one data_dir. Under the offline store the first tap takes the free wild
    // card and the second needs a purchase. After the refused boot, the plain boot starts again on
    // the same saved data, and a single tap is then enough to open a purchase.
    auto a = run_game(dir, {offline,
                            advance,
                            tap,
                            advance,
                            {{"cmd", "state"}},
                            tap,
                            {{"cmd", "state"}},
                            bad,
                            boot,
                            advance,
                            tap,
                            {{"cmd", "state"}},
                            {{"cmd", "purchase"}, {"result", "success"}},
                            {{"cmd", "state"}},
                            {{"cmd", "purchase"}, {"result", "success"}}});
    ASSERT_EQ(a.size(), 15u);
    EXPECT_EQ(a[0]["ok"], true) << a[0];
    EXPECT_EQ(a[4]["store"],
              (json{{"ready", false}, {"initialized", false}, {"open", nullptr}, {"ledger", json::array()}}));
    EXPECT_EQ(a[4]["board"]["wild_card"]["label"], "$0.99") << "the free one is used; no store to ask";
    // This state follows the second tap with no advance in between, so the dialog must be counted
    // as soon as the tap is answered.
    EXPECT_EQ(a[6]["dialogs_shown"], 1) << "no store: the failure dialog";
    EXPECT_EQ(a[7]["error"], "boot: field 'store' must be \"ready\" or \"offline\"");
    // Only one tap was sent since the last boot. Had the free use been forgotten, that tap would
    // have spent it and open would be null.
    EXPECT_EQ(a[11]["store"]["open"], "com.quorvane.pellavo.wildcard") << "the free use is remembered";
    EXPECT_EQ(a[11]["board"]["wild_card"]["label"], "$0.99") << "the price from the settings file";
    EXPECT_EQ(a[12]["ok"], true);
    // The success answer closes the purchase, which is why the same request sent again at a[14]
    // has nothing left to finish.
    EXPECT_EQ(a[13]["store"]["open"], nullptr);
    EXPECT_EQ(a[14]["error"], "purchase: no purchase is open");
    fs::remove_all(dir);
}

// In process: an advert shown by the game is finished by the "ad" command.
TEST(ServicesProtocol, TheAdCommandFinishesTheShowingAdvert) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-services-ad");
    test_support::boot_game(dir, 1);
    // Emptied before registering and again at the end, so commands do not carry over from one test
    // to another.
    pellavo::detail::clear_automation_registry();
    register_ads_commands();
    pellavo::set_ads_service(std::make_unique<pellavo::FakeAdsService>(true));
    auto ask = [](const json& r) { return pellavo::Automation::handle(r); };

    AdsManager& m = AdsManager::Instance();
    pellavo::Engine::advance(0.1);
    EXPECT_EQ(ask({{"cmd", "state"}})["ads"]["rewarded_loaded"], true);
    int rewards = 0, closes = 0;
    // One advert is watched and the next closed, which also shows that a second one can be shown
    // after the first has finished.
    for (const char* action : {"watch", "close"}) {
        m.ShowRewardedAd(
            "", [&] { ++rewards; }, [&] { ++closes; });
        pellavo::Engine::advance(0.1);
        EXPECT_EQ(ask({{"cmd", "state"}})["ads"]["showing"], "rewarded");
        json done = ask({{"cmd", "ad"}, {"action", action}});
        // The reply is the same for both actions, as it names the kind of advert and not how it
        // ended. Only the two callbacks tell them apart.
        EXPECT_EQ(done, (json{{"ok", true}, {"finished", "rewarded"}}));
        pellavo::Engine::advance(0.1);
    }
    // With two adverts shown, one reward and one close are expected in total. If watching also ran
    // the close callback, closes would reach 2.
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closes, 1);

    pellavo::detail::clear_automation_registry();
    // The engine shuts down while the fake service is still installed, and only then is the
    // service taken away, so the shutdown never runs without it.
    pellavo::Engine::shutdown();
    pellavo::set_ads_service(nullptr);
    fs::remove_all(dir);
}

}  // namespace
