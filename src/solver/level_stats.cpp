/*
 * Turns win counts from a few deals into 95 % intervals, so that a level is judged by what its
 * deals can show.
 */
#include "solver/level_stats.hpp"

#include <algorithm>
#include <cmath>

namespace solver {

namespace {
constexpr double kZ95 = 1.959963984540054;
}

Interval rate_interval(int wins, int deals) {
    if (deals <= 0) return {};
    const double n = deals, p = std::clamp(wins, 0, deals) / n, z2 = kZ95 * kZ95;
    // With 5 wins in 10 the interval is about 0.24 to 0.76; with 0 in 10 about 0 to 0.28.
    const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double half = kZ95 * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

bool surely_under(int wins, int deals, double bar) { return rate_interval(wins, deals).high < bar; }

Interval rise_interval(int wins_before, int deals_before, int wins_after, int deals_after) {
    // The added pair keeps both divisors at 2 or more, so zero deals give a rate of 0.5.
    const double na = std::max(0, deals_before) + 2.0, nb = std::max(0, deals_after) + 2.0;
    const double pa = (std::clamp(wins_before, 0, std::max(0, deals_before)) + 1) / na;
    const double pb = (std::clamp(wins_after, 0, std::max(0, deals_after)) + 1) / nb;
    const double half = kZ95 * std::sqrt(pa * (1 - pa) / na + pb * (1 - pb) / nb);
    return {pb - pa - half, pb - pa + half};
}

}  // namespace solver
