// The bonus dialog, the coin shop, the test store's ledger and the reminders through the
// automation protocol, as a driver sees them: the game's binary with request lines on stdin.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_env.hpp"
#include "support/headless_run.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Plays scripted request lines through the game's binary and checks the bonuses, the coin shop and
// the focus reminders from its answers. A test queues its requests in a Script and keeps the index
// of every reading it wants, then run plays the queue on one data directory and the answers are
// looked up by those indexes. The checks therefore stand after the run and compare readings taken
// at different moments of it. Most clock values are offsets from T; others sit near a UTC midnight
// or the end of signed 32-bit time. Booting again on the same directory shows what was saved.
constexpr long long T = 1700000000;

// Requests in order; `at` remembers where one is, to read its answer after the run.
struct Script {
    // Answers are matched to requests by position, so nothing may be removed or reordered here
    // once an index has been handed out.
    std::vector<json> requests;
    // Gives the index the request has just taken: with four requests queued before it, its answer
    // is a[4]. Callers that need no answer drop the value.
    std::size_t at(json r) {
        requests.push_back(std::move(r));
        return requests.size() - 1;
    }
    std::size_t state() { return at({{"cmd", "state"}}); }
    void advance(double s) { at({{"cmd", "advance"}, {"seconds", s}}); }
    void press(const std::string& b) { at({{"cmd", "press"}, {"button", b}}); }
    // Sets the clock and lets one frame see it.
    void clock(long long now) {
        // One call queues three requests, so positions must come from at or state and not from
        // counting by hand. The last advance is a sixtieth of a second, too short to add a whole
        // second to a bonus.
        at({{"cmd", "set_clock"}, {"now", now}});
        at({{"cmd", "advance"}, {"seconds", 0.0}});
        advance(1.0 / 60);
    }
    // Leaves the queue as it is, so requests.size() still tells how many answers to expect after
    // the run.
    std::vector<json> run(const fs::path& dir) const { return test_support::run_headless(dir, requests); }
};

// The rule UTC0 keeps local time equal to UTC, so expected times do not depend on the machine.
// extra is read when extra_key is set and must then point to a string: the video test passes "ads"
// and "ready", the other boots leave both null.
json boot(const fs::path& dir, long long now, const char* extra_key = nullptr, const char* extra = nullptr) {
    json b{{"cmd", "boot"}, {"data_dir", dir.string()}, {"now", now}, {"tz", "UTC0"}, {"scene", "MainMenu"}};
    if (extra_key) b[extra_key] = extra;
    return b;
}

int golds(const json& state) { return state["profile"]["Golds"].get<int>(); }

// A missing or empty file gives an empty text, which json::parse rejects with an exception, so the
// test fails here and not in a later comparison.
json read_file(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return json::parse(s.str());
}

// The bonus grows by a coin a second, can be claimed from 1200 seconds and stops at 5000. Readings
// at 0, 1199 and 1200 seconds pin the edge; after them the clock goes backwards, once with the
// dialog open and once before it is opened again.
TEST(BonusProtocol, TheTimeBonusCountsDownClaimsAtTwentyMinutesAndRefusesAClockSetBack) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-bonus-time");
    Script s;
    s.at(boot(dir, T));
    s.advance(1.5);
    s.press("bonus");
    s.advance(1.2);
    // Setting the clock to T again after the advances means the first reading sees no elapsed
    // seconds and shows the full 20:00.
    s.clock(T);
    const auto at0 = s.state();
    s.clock(T + 1199);
    const auto at1199 = s.state();
    s.clock(T + 1200);
    const auto at1200 = s.state();
    s.clock(T + 100);  // set back while "Claim" shows
    s.press("claim_time");
    const auto refused = s.state();
    s.press("close");
    s.advance(1);
    s.clock(T - 300);
    s.press("bonus");
    s.advance(1.2);
    s.clock(T - 300);
    const auto back = s.state();
    s.press("claim_time");
    const auto inert = s.state();
    // 10800 seconds after T, well past the 5000 where the amount stops. The two refused claims
    // must not have blocked this one.
    s.clock(T + 3 * 3600);
    s.press("claim_time");
    s.advance(2);
    const auto capped = s.state();
    const auto a = s.run(dir);
    // Checked before an index is used: a run that ended early gives fewer answers, and reading
    // past the end of the vector is undefined.
    ASSERT_EQ(a.size(), s.requests.size());
    // A press on a button that is not interactive is answered with ok as well, so a refused claim
    // has to be recognised by the balance.
    for (const auto& x : a) ASSERT_TRUE(x["ok"]) << x;

    const json t0 = a[at0]["bonus"]["time"];
    EXPECT_EQ(t0["status"], "20:00");
    EXPECT_TRUE(t0["grey"]);
    EXPECT_FALSE(t0["interactive"]);
    EXPECT_EQ(t0["max_text"], "Max 5000");
    EXPECT_EQ(a[at1199]["bonus"]["time"]["status"], "00:01");
    // The whole object is compared, so an added or missing field fails too. The outer parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(a[at1200]["bonus"]["time"], (json{{"amount", 1200},
                                                {"shown", "1200"},
                                                {"status", "Claim"},
                                                {"max_text", "Max 5000"},
                                                {"interactive", true},
                                                {"grey", false}}));
    const int start = golds(a[at0]);
    EXPECT_EQ(golds(a[refused]), start) << "a clock set back while Claim shows pays nothing";
    // The elapsed time is (T - 300) - T = -300 and is reported as such, not raised to 0. The
    // countdown then has 1200 + 300 = 1500 seconds to go, which is 25:00.
    EXPECT_EQ(a[back]["bonus"]["time"]["amount"], -300);
    EXPECT_EQ(a[back]["bonus"]["time"]["status"], "25:00");
    EXPECT_EQ(golds(a[inert]), start);
    EXPECT_EQ(golds(a[capped]), start + 5000) << "three hours pay the cap";
    fs::remove_all(dir);
}

// The claim depends on the UTC date and not on 24 hours having passed: the second paid claim, at
// 00:01:40, comes 160 seconds after the 23:59:00 of the first boot.
TEST(BonusProtocol, TheDailyBonusPaysOncePerUtcDayWithTwoTickets) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-bonus-daily");
    const long long before_midnight = 1700006340;  // 23:59:00 UTC
    Script s;
    s.at(boot(dir, before_midnight));
    s.advance(1.5);
    s.press("bonus");
    s.advance(1.2);
    // Read before the first claim. Later checks add to these values, so the coins and tickets a
    // new profile starts with do not matter.
    const auto open = s.state();
    s.press("claim_daily");
    s.advance(1.5);
    const auto claimed = s.state();
    s.press("claim_daily");  // "Completed": not interactive
    const auto again = s.state();
    s.press("close");
    s.advance(1);
    s.clock(1700006400);  // 00:00:00 of the next UTC day
    s.press("bonus");
    s.advance(1.2);
    const auto next_day = s.state();
    s.clock(before_midnight + 30);  // back to the day already claimed, "Claim" still showing
    // The dialog still offers "Claim" from the next day, so this press shows that the date is
    // judged again at the claim and not taken from the label.
    s.press("claim_daily");
    const auto set_back = s.state();
    s.press("close");  // the refusal shows "Completed" until the dialog opens again
    s.advance(1);
    s.clock(1700006500);
    s.press("bonus");
    s.advance(1.2);
    s.press("claim_daily");
    s.advance(1.5);
    const auto paid = s.state();
    // A second boot inside the same run, on the same directory, so that the next reading shows the
    // saved profile.
    s.at(boot(dir, 1700006600));
    const auto reloaded = s.state();
    const auto a = s.run(dir);
    ASSERT_EQ(a.size(), s.requests.size());
    for (const auto& x : a) ASSERT_TRUE(x["ok"]) << x;

    const json d = a[open]["bonus"]["daily"];
    EXPECT_EQ(d, (json{{"coin_text", "3000"},
                       {"ticket_text", "2"},
                       {"status", "Claim"},
                       {"interactive", true},
                       {"grey", false}}));
    const int g0 = golds(a[open]);
    const int t0 = a[open]["profile"]["freeTick"];
    EXPECT_EQ(golds(a[claimed]), g0 + 3000);
    EXPECT_EQ(a[claimed]["profile"]["freeTick"], t0 + 2);
    EXPECT_EQ(a[claimed]["bonus"]["daily"]["status"], "Completed");
    EXPECT_TRUE(a[claimed]["bonus"]["daily"]["grey"]);
    EXPECT_EQ(golds(a[again]), g0 + 3000);
    EXPECT_EQ(a[next_day]["bonus"]["daily"]["status"], "Claim");
    EXPECT_EQ(golds(a[set_back]), g0 + 3000) << "the day already claimed pays nothing";
    // Two paid claims of 3000 each; the repeated press and the one with the clock set back add
    // nothing. The tickets follow, 2 + 2.
    EXPECT_EQ(golds(a[paid]), g0 + 6000);
    EXPECT_EQ(a[paid]["profile"]["freeTick"], t0 + 4);
    EXPECT_EQ(a[reloaded]["profile"]["freeTick"], t0 + 4) << "tickets and date saved with the coins";
    // The day is stored as one number, year * 10000 + month * 100 + day, so 2023-11-15 becomes
    // 20231115.
    EXPECT_EQ(a[reloaded]["profile"]["lastDailyBonusDate"], 20231115);
    EXPECT_EQ(golds(a[reloaded]), g0 + 6000);
    fs::remove_all(dir);
}

// Tries three outcomes in turn: a video watched, one closed early and none loaded. The first pays
// 1000, the second leaves the balance alone, and the last two put a message over the bonus dialog.
TEST(BonusProtocol, TheVideoBonusPaysForAWatchedVideoOnly) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-bonus-video");
    Script s;
    s.at(boot(dir, T, "ads", "ready"));
    s.advance(1.5);
    s.press("bonus");
    s.advance(1.2);
    const auto open = s.state();
    s.press("claim_video");
    s.at({{"cmd", "tap_outside"}});  // pressing the advert never closes the dialog beneath
    s.at({{"cmd", "ad"}, {"action", "watch"}});
    s.advance(2);
    const auto watched = s.state();
    s.press("claim_video");
    s.at({{"cmd", "ad"}, {"action", "close"}});
    s.advance(1.2);
    const auto cancelled = s.state();
    // The message about the cancelled video is still on top, so this tap falls outside two dialogs
    // at once.
    s.at({{"cmd", "tap_outside"}});
    s.advance(0.5);
    const auto under_message = s.state();
    s.at(boot(dir, T));  // no advert loaded
    s.advance(1.5);
    s.press("bonus");
    s.advance(1.2);
    s.press("claim_video");
    s.advance(1.2);
    const auto none = s.state();
    const auto a = s.run(dir);
    ASSERT_EQ(a.size(), s.requests.size());
    for (const auto& x : a) ASSERT_TRUE(x["ok"]) << x;

    EXPECT_EQ(a[open]["bonus"]["video"]["coin_text"], "1000");
    EXPECT_EQ(golds(a[watched]), golds(a[open]) + 1000);
    EXPECT_TRUE(a[watched]["bonus"]["open"]);
    EXPECT_EQ(golds(a[cancelled]), golds(a[watched]));
    // The dialogs are listed from the bottom up, so back() is the one on top.
    EXPECT_EQ(a[cancelled]["dialogs"].back()["text"], "Cancel watching video");
    EXPECT_TRUE(a[under_message]["bonus"]["open"]) << "no outside close under a second dialog";
    EXPECT_EQ(a[none]["dialogs"].back()["text"], "No video availble");
    fs::remove_all(dir);
}

TEST(BonusProtocol, AClaimAcross2038SurvivesASaveAndALoad) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-bonus-2038");
    const long long wrap = 2147483648LL;  // 2038-01-19 03:14:08 UTC
    Script s;
    // A new profile starts its bonus 1300 seconds before the wrap. The claim at wrap + 100 is then
    // worth 1400, above the 1200 needed and below the cap.
    s.at(boot(dir, wrap - 1300));
    s.advance(1.5);
    const auto start = s.state();
    s.press("bonus");
    s.advance(1.2);
    s.clock(wrap + 100);
    s.press("claim_time");
    s.advance(2);
    const auto claimed = s.state();
    s.at(boot(dir, wrap + 400));
    s.advance(1.5);
    s.press("bonus");
    s.advance(1.2);
    const auto reloaded = s.state();
    const auto a = s.run(dir);
    ASSERT_EQ(a.size(), s.requests.size());
    for (const auto& x : a) ASSERT_TRUE(x["ok"]) << x;
    EXPECT_EQ(golds(a[claimed]), golds(a[start]) + 1400);
    // The claim is made at 2147483748; its low 32 bits, read as signed, are 2147483748 -
    // 4294967296 = -2147483548.
    EXPECT_LT(a[claimed]["profile"]["timeBonusCoinBegin"], 0) << "the low 32 bits of the claim";
    EXPECT_EQ(a[reloaded]["profile"]["timeBonusCoinBegin"], a[claimed]["profile"]["timeBonusCoinBegin"]);
    // From the claim at wrap + 100 to the boot at wrap + 400 is 300 seconds. The clock is not set
    // again after the 2.7 seconds of advances that follow, and the range up to 305 leaves room for
    // them.
    const int amount = a[reloaded]["bonus"]["time"]["amount"];
    EXPECT_GE(amount, 300);
    EXPECT_LE(amount, 305);
    fs::remove_all(dir);
}

// Fresh data dir, the menu at T: daily, the time bonus 1200 s later, pack 2 confirmed and pack 1
// deferred, then a new start pays the deferred one, once.
TEST(ShopProtocol, EveryPurchaseIsPaidOnceAcrossRuns) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-shop-run");
    Script s;
    s.at(boot(dir, T));
    s.advance(1.5);
    const auto fresh = s.state();
    s.press("bonus");
    s.advance(1.2);
    s.press("claim_daily");
    s.clock(T + 1200);
    // Read before claim_time is pressed, because a claim starts the count afresh and the amount
    // would be lost.
    const auto claimable = s.state();
    s.press("claim_time");
    s.advance(1.5);
    s.press("close");
    s.advance(1);
    s.press("shop");
    s.advance(1.2);
    const auto shop = s.state();
    s.press("buy_2");
    s.advance(1.2);
    const auto sheet = s.state();
    s.at({{"cmd", "purchase"}, {"result", "success"}});
    s.advance(1.2);
    s.press("buy_1");
    s.advance(1.2);
    s.at({{"cmd", "purchase"}, {"result", "defer"}});
    s.advance(1.5);
    const auto before_quit = s.state();
    // Nothing is advanced or pressed between this boot and the reading, so the deferred pack must
    // be paid by the start itself, without the shop being opened.
    s.at(boot(dir, T + 5000));
    const auto second = s.state();
    s.at(boot(dir, T + 6000));
    const auto third = s.state();
    s.at({{"cmd", "focus"}, {"has_focus", false}});
    const auto away = s.state();
    const auto a = s.run(dir);
    ASSERT_EQ(a.size(), s.requests.size());
    for (const auto& x : a) ASSERT_TRUE(x["ok"]) << x;

    EXPECT_EQ(golds(a[fresh]), 13000);
    const int time_amount = a[claimable]["bonus"]["time"]["amount"];
    EXPECT_EQ(time_amount, 1200);
    EXPECT_EQ(a[shop]["shop"]["open"], true);
    EXPECT_EQ(a[shop]["dialogs_shown"], 1) << "the shop counts as the only dialog";
    const json packs = a[shop]["shop"]["packs"];
    ASSERT_EQ(packs.size(), 5u);
    const int coins[] = {15000, 39500, 187500, 390000, 1060000};
    // Buttons and products count from 1 and the array from 0: buy_2 sells packs[1], worth 39500.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(packs[i]["coins"], coins[i]);
        EXPECT_EQ(packs[i]["product"], "com.quorvane.pellavo.pack" + std::to_string(i + 1));
    }
    EXPECT_EQ(packs[1]["price"], "$1.99") << "the price from the settings file";
    EXPECT_EQ(a[sheet]["store"]["open"], "com.quorvane.pellavo.pack2");
    // 13000 + 3000 + 1200 + 39500 = 56700. The deferred pack adds 15000 at the next start and
    // makes 71700.
    EXPECT_EQ(golds(a[before_quit]), 13000 + 3000 + time_amount + 39500);
    EXPECT_TRUE(a[before_quit]["shop"]["open"]) << "pressing the sheet never closes the shop";
    EXPECT_EQ(a[before_quit]["dialogs"].size(), 1u) << "`purchase` closes the sheet it answers";
    EXPECT_EQ(
        a[before_quit]["store"]["ledger"],
        (json{{{"transaction", "T1"}, {"product", "com.quorvane.pellavo.pack2"}, {"state", "finished"}},
              {{"transaction", "T2"}, {"product", "com.quorvane.pellavo.pack1"}, {"state", "deferred"}}}));
    const int total = 13000 + 3000 + time_amount + 39500 + 15000;
    EXPECT_EQ(golds(a[second]), total) << "the deferred pack is paid at the next start";
    EXPECT_EQ(a[second]["store"]["ledger"][1]["state"], "finished");
    EXPECT_EQ(golds(a[third]), total) << "and not at the one after";

    // Leaving writes the seven reminders to the state and the file; coming back clears both.
    const json pending = a[away]["notifications"]["pending"];
    ASSERT_EQ(pending.size(), 7u);
    // This reminder is due one day after the focus is lost. Its time can be compared exactly
    // because no advance lies between the boot at T + 6000 and the loss of focus.
    EXPECT_EQ(pending[2], (json{{"title", "Pellavo"},
                                {"body", "Adventure is calling!"},
                                {"fire_time", T + 6000 + 86400},
                                {"icon", "icon_0"},
                                {"channel", "pellavo_channel0"}}));
    json file = read_file(dir / "notifications.json");
    EXPECT_EQ(file["note"], "recorded only: nothing is shown or sent");
    EXPECT_EQ(file["pending"], pending);
    EXPECT_EQ(file["channel"]["id"], "pellavo_channel0");

    // A separate run on the same directory, where the first one has left its seven reminders in
    // the file.
    Script back;
    back.at({{"cmd", "focus"}, {"has_focus", true}});  // before boot: refused, nothing changes
    back.at(boot(dir, T + 7000));
    // Focus is lost first so that reminders are pending again; the empty list below then comes
    // from the return to the front.
    back.at({{"cmd", "focus"}, {"has_focus", false}});
    back.at({{"cmd", "focus"}, {"has_focus", true}});
    const auto in_front = back.state();
    const auto b = back.run(dir);
    ASSERT_EQ(b.size(), back.requests.size());
    // One refusal is expected here, which is why this script has no loop demanding ok from all
    // answers.
    EXPECT_FALSE(b[0]["ok"]);
    EXPECT_EQ(b[in_front]["notifications"]["pending"], json::array());
    EXPECT_TRUE(b[in_front]["notifications"]["in_foreground"]);
    EXPECT_EQ(read_file(dir / "notifications.json")["pending"], json::array());
    fs::remove_all(dir);
}

// The same purchases answered on the test store's sheet, as a player would: Confirm pays at once,
// Later is paid by the next start, once.
TEST(ShopProtocol, TheSheetsButtonsAnswerThePurchase) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-shop-sheet");
    Script s;
    s.at(boot(dir, T));
    s.advance(1.5);
    s.press("shop");
    s.advance(1.2);
    s.press("buy_2");
    s.advance(1.2);
    const auto sheet = s.state();
    s.press("confirm");
    s.advance(1.5);
    const auto confirmed = s.state();
    s.press("buy_1");
    s.advance(1.2);
    s.press("later");
    s.advance(1.5);
    const auto deferred = s.state();
    s.at(boot(dir, T + 100));
    const auto second = s.state();
    s.at(boot(dir, T + 200));
    const auto third = s.state();
    const auto a = s.run(dir);
    ASSERT_EQ(a.size(), s.requests.size());
    for (const auto& x : a) ASSERT_TRUE(x["ok"]) << x;

    // The shop is dialogs[0] and the sheet, opened later, dialogs[1].
    const json dialogs = a[sheet]["dialogs"];
    ASSERT_EQ(dialogs.size(), 2u) << "the sheet over the shop";
    EXPECT_EQ(dialogs[1]["name"], "test_store");
    EXPECT_EQ(dialogs[1]["buttons"], (json{"confirm", "cancel", "later"}));
    EXPECT_EQ(dialogs[1]["back"], "cancel");
    EXPECT_EQ(a[sheet]["store"]["open"], "com.quorvane.pellavo.pack2");

    EXPECT_EQ(golds(a[confirmed]), 13000 + 39500);
    EXPECT_EQ(a[confirmed]["dialogs"].size(), 1u) << "the sheet has gone, the shop stays";
    EXPECT_EQ(golds(a[deferred]), 13000 + 39500) << "Later pays nothing yet";
    // Null means that no purchase waits for an answer, though T2 is still unpaid in the ledger.
    EXPECT_EQ(a[deferred]["store"]["open"], nullptr);
    EXPECT_EQ(
        a[deferred]["store"]["ledger"],
        (json{{{"transaction", "T1"}, {"product", "com.quorvane.pellavo.pack2"}, {"state", "finished"}},
              {{"transaction", "T2"}, {"product", "com.quorvane.pellavo.pack1"}, {"state", "deferred"}}}));
    // 52500 after pack 2, plus 15000 for T2 at the next start, makes 67500; the start after that
    // must read the same.
    EXPECT_EQ(golds(a[second]), 13000 + 39500 + 15000);
    EXPECT_EQ(a[second]["store"]["ledger"][1]["state"], "finished");
    EXPECT_EQ(golds(a[third]), 13000 + 39500 + 15000);
    fs::remove_all(dir);
}

}  // namespace
