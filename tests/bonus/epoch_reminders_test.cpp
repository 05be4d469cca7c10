// The UTC clock values of the bonuses and the reminders scheduled from them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.hpp"
#include "platform/notifications.hpp"
#include "profile/data_manager.hpp"
#include "profile/epoch.hpp"
#include "services/noti_manager.hpp"

namespace {

using pellavo::set_local_zone;
using pellavo::set_wall_clock;

// Checks the UTC dates, the 32-bit elapsed seconds and the zone rules with direct calls, then the
// reminders that are computed from them. The clock and the zone are settings of the whole process,
// so tests that change them hold a ClockGuard. The reminder tests go through NotiManager:
// Initialize first, then a loss of focus fills the recording service, whose pending list is
// compared by position.
constexpr std::int64_t T = 1700000000;  // 2023-11-14 22:13:20 UTC

// Restores the system clock and zone in its destructor, so they come back even when a failed
// ASSERT leaves the test early.
struct ClockGuard {
    ~ClockGuard() {
        pellavo::use_system_clock();
        pellavo::use_system_zone();
    }
};

TEST(Epoch, DatesAndTheNextDayAreUtcWhateverTheZone) {
    ClockGuard g;
    set_wall_clock(T);
    // In these rules the sign is reversed: XXX-14 lies 14 hours east of UTC, where T is 12:13:20
    // on the 15th.
    ASSERT_TRUE(set_local_zone("XXX-14"));
    EXPECT_EQ(Epoch::CurrentDate(), 20231114) << "local is already the 15th there";
    EXPECT_EQ(Epoch::date_number(1700006399), 20231114);
    EXPECT_EQ(Epoch::date_number(1700006400), 20231115);
    // One second before 1970 belongs to the day before. A division that rounds towards zero would
    // give 19700101.
    EXPECT_EQ(Epoch::date_number(-1), 19691231);
    EXPECT_EQ(Epoch::next_utc_midnight(T), 1700006400);

    struct Case {
        const char* zone;
        std::int64_t next_day, reminder;
    };
    // The next day is the UTC midnight shifted by the zone's whole hours: XXX-2 gives 1700006400 +
    // 7200 = 1700013600. XXX5 gives 1700006400 - 18000 = 1699988400, which is already 11600
    // seconds before T, so its reminder stays at the UTC midnight.
    const Case cases[] = {
        {"UTC0", 1700006400, 1700006400},
        {"XXX-2", 1700013600, 1700013600},
        {"XXX5", 1699988400, 1700006400},  // west of UTC: before the next midnight, clamped
        {"XXX-5:30", 1700006400 + 5 * 3600, 1700006400 + 5 * 3600},  // whole hours only
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(set_local_zone(c.zone)) << c.zone;
        EXPECT_EQ(Epoch::GetNextDay(), c.next_day) << c.zone;
        EXPECT_EQ(Epoch::next_daily_bonus_time(), c.reminder) << c.zone;
    }
}

TEST(Epoch, ElapsedTimeSurvivesTheEndOf2038InThirtyTwoBits) {
    const std::int64_t before = 2147483647 - 100;  // 2038-01-19 03:12:27 UTC
    const std::int32_t stored = Epoch::low32(before);
    EXPECT_EQ(stored, 2147483547);
    // The later time has low bits -2147482449, and -2147482449 - 2147483547 = -4294965996 wraps to
    // 1300 in 32 bits. This holds while the true gap stays below 2^31 seconds, about 68 years.
    EXPECT_EQ(Epoch::elapsed_since(stored, before + 1300), 1300);
    EXPECT_LT(Epoch::low32(before + 1300), 0) << "the low bits read negative from 2038 on";
    EXPECT_EQ(Epoch::elapsed_since(Epoch::low32(before + 1300), before + 1400), 100);
    EXPECT_EQ(Epoch::elapsed_since(stored, before - 300), -300) << "a clock set back";
    EXPECT_EQ(Epoch::elapsed_since(Epoch::low32(99999999999), 99999999999 + 5), 5)
        << "the protocol's last second";
}

TEST(Epoch, ZoneRulesAreCheckedBeforeUse) {
    for (const char* good :
         {"UTC0", "XXX-2", "XXX5", "CET-1CEST,M3.5.0,M10.5.0/3", "<+0530>-5:30", "EST5EDT"})
        EXPECT_TRUE(pellavo::valid_zone_rule(good)) << good;
    // Among these are a zone database name, a name that is too short, one without an offset, text
    // after a complete rule and a change rule cut short.
    for (const char* bad : {"", "Europe/Helsinki", "X1", "UTC", "UTC0;rm", "XXX-2,M3"})
        EXPECT_FALSE(pellavo::valid_zone_rule(bad)) << bad;
}

class Reminders : public ::testing::Test {
  protected:
    void SetUp() override {
        // A new recorder for every test, so no reminder is carried over from the one before.
        pellavo::set_notification_service(std::make_unique<pellavo::RecordingNotificationService>());
        NotiManager::Instance().reset();
        DataManager::reset();
        set_wall_clock(T);
        set_local_zone("UTC0");
        // With the bonus started at T it is full at T + 5000, the time expected of the second
        // reminder.
        DataManager::Data.timeBonusCoinBegin = static_cast<int>(T);
    }
    void TearDown() override { NotiManager::Instance().reset(); }
    static std::vector<pellavo::Notification> pending() { return pellavo::notification_service().pending(); }
    // Keeps the order of scheduling and does not sort by time, so an index stands for the same
    // reminder throughout.
    static std::vector<std::int64_t> times() {
        std::vector<std::int64_t> out;
        for (const auto& n : pending()) out.push_back(n.fire_time);
        return out;
    }
    // As a member it is destroyed after TearDown has run.
    ClockGuard guard;
};

TEST_F(Reminders, ALossSchedulesTheSevenAndTheFocusBackClearsThem) {
    NotiManager& m = NotiManager::Instance();
    m.OnApplicationFocus(false);
    EXPECT_TRUE(pending().empty()) << "nothing before Initialize";
    m.Initialize();
    ASSERT_EQ(pellavo::notification_service().channel()->id, "pellavo_channel0");
    m.OnApplicationFocus(false);
    m.OnApplicationFocus(false);  // minimising then losing the focus: one set, not two
    // With the daily reward unclaimed the first comes after two hours; the second waits for the
    // full time bonus. The rest follow after 1, 3, 7, 14 and 30 days.
    EXPECT_EQ(times(), (std::vector<std::int64_t>{T + 7200, T + 5000, T + 86400, T + 259200, T + 604800,
                                                  T + 1209600, T + 2592000}));
    const char* bodies[] = {"Claim your free daily reward!",
                            "Your time reward is full, claim it now!",
                            "Adventure is calling!",
                            "Time to flip some cards!",
                            "Time to return to adventure!",
                            "The cards miss you!",
                            "Adventure awaits!"};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(pending()[i].body, bodies[i]);
        EXPECT_EQ(pending()[i].title, "Pellavo");
        EXPECT_EQ(pending()[i].icon, "icon_0");
        EXPECT_EQ(pending()[i].channel, "pellavo_channel0");
    }
    EXPECT_FALSE(m.InForeground());
    m.OnApplicationFocus(true);
    EXPECT_TRUE(pending().empty());
    EXPECT_TRUE(m.InForeground());
}

TEST_F(Reminders, AfterTheDailyClaimTheReminderWaitsForTheNextUtcDay) {
    NotiManager& m = NotiManager::Instance();
    m.Initialize();
    DataManager::Data.lastDailyBonusDate = 20231114;
    for (auto [zone, expected] :
         {std::pair{"UTC0", 1700006400LL}, {"XXX-2", 1700013600LL}, {"XXX5", 1700006400LL}}) {
        set_local_zone(zone);
        m.OnApplicationFocus(false);
        EXPECT_EQ(times()[0], expected) << zone;
    }
    // The bonus was full at T - 6000 + 5000 = T - 1000. As that has passed, the reminder comes an
    // hour from now.
    DataManager::Data.timeBonusCoinBegin = static_cast<int>(T - 6000);  // already full
    m.OnApplicationFocus(false);
    EXPECT_EQ(times()[1], T + 3600);
    // Summer time begins in the coming week: a day is still 86400 s.
    set_local_zone("CET-1CEST,M3.5.0,M10.5.0/3");
    set_wall_clock(1711500000);  // 2024-03-27, summer time starts on the 31st
    m.OnApplicationFocus(false);
    EXPECT_EQ(times()[4], 1711500000 + 604800);
}

}  // namespace
