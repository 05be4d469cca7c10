#pragma once
// The level check's statistics: how sure a win rate measured on a few deals is, and whether one
// level's rate is really above the one before it or only looks so by the luck of the deals.
namespace solver {

struct Interval {
    double low = 0, high = 1;
};

// The 95 % Wilson score interval of `wins` in `deals` (0 to 1 with no deals). Unlike the plain
// normal interval it stays inside 0..1 and is honest at 0 or all wins.
Interval rate_interval(int wins, int deals);

// Whether a rate measured as `wins` in `deals` is under `bar` beyond chance: the whole interval is.
// A level that only looks under its bar on a few deals passes.
bool surely_under(int wins, int deals, double bar);

// The 95 % interval of the later rate minus the earlier one (Agresti-Caffo: one win and one
// loss added to each side). Its low end above 0 is a rise larger than the check's noise.
Interval rise_interval(int wins_before, int deals_before, int wins_after, int deals_after);

}  // namespace solver
