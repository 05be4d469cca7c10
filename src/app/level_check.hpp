#pragma once
// pellavo --check-levels: deals every level with a number of seeds through the real game
// headless, solves each deal and plays it with a greedy bot, and writes a table and a plot.
#include <string>

namespace pellavo::app {

struct LevelCheckOptions {
    int seeds = 10;
    int first = 1, last = 60;
    int jobs = 0;  // processes; 0: one per core
    std::string out = "level-check";
    std::string assets_dir;
};

// The exit code: 0 when every level loads and the solver wins at least 90 % of its deals.
int run_level_check(const LevelCheckOptions& o);

}  // namespace pellavo::app
