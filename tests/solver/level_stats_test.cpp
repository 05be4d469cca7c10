// The level check's statistics: a rate's interval, the bar a level fails only beyond chance, and
// a rise between two levels told apart from the noise of their deals.
#include "solver/level_stats.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LevelStats, RateIntervalsAreHonestAtTheEdgesAndNarrowWithMoreDeals) {
    struct Case {
        int wins, deals;
        double low, high;
    };
    // Wilson score intervals at 95 %, to three places.
    const Case cases[] = {
        {0, 0, 0.0, 1.0},        // nothing measured: anything is possible
        {0, 20, 0.0, 0.161},     // never won still leaves room above 0
        {20, 20, 0.839, 1.0},    // always won still leaves room under 1
        {17, 20, 0.640, 0.948},  // 85 %
        {50, 100, 0.404, 0.596}, {85, 100, 0.767, 0.907},
        {5, 3, 0.439, 1.0},  // more wins than deals counts as all won
    };
    for (const Case& c : cases) {
        const solver::Interval i = solver::rate_interval(c.wins, c.deals);
        EXPECT_NEAR(i.low, c.low, 1e-3) << c.wins << "/" << c.deals;
        EXPECT_NEAR(i.high, c.high, 1e-3) << c.wins << "/" << c.deals;
    }
}

TEST(LevelStats, ALevelFailsTheBarOnlyWhenItsWholeIntervalIsUnder) {
    struct Case {
        int wins, deals;
        bool under;
    };
    const Case cases[] = {
        {20, 20, false},  {18, 20, false}, {17, 20, false},  // 85 % on 20 deals may be chance
        {15, 20, true},                                      // 75 %: surely under 90 %
        {85, 100, false}, {83, 100, true},                   // more deals, a tighter call
        {0, 0, false},                                       // nothing measured fails nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(solver::surely_under(c.wins, c.deals, 0.9), c.under) << c.wins << "/" << c.deals;
}

TEST(LevelStats, ARiseCountsOnlyWhenItIsLargerThanTheNoise) {
    struct Case {
        int before, after, deals;
        bool beyond;
    };
    const Case cases[] = {
        {79, 91, 100, true},                           // twelve points on 100 deals each
        {79, 85, 100, false},                          // six points: within the noise
        {50, 50, 100, false},                          // no rise
        {90, 50, 100, false},                          // a fall
        {10, 18, 20, true},                            // 50 % to 90 % on 20 deals
        {15, 18, 20, false},  {100, 100, 100, false},  // both at the top: no rise, not a division by zero
    };
    for (const Case& c : cases) {
        const solver::Interval i = solver::rise_interval(c.before, c.deals, c.after, c.deals);
        EXPECT_EQ(i.low > 0, c.beyond) << c.before << " -> " << c.after << " of " << c.deals;
        EXPECT_LE(i.low, i.high);
    }
}

}  // namespace
