#pragma once
// pellavo --check-levels: deals every level with a number of seeds through the real game
// headless, solves each deal and plays it with a greedy bot, and writes a table and the data of
// the chart (tools/levelchart/levelchart.py draws it).
#include <string>

namespace pellavo::app {

struct LevelCheckOptions {
    int seeds = 10;
    int first_seed = 1;  // the seeds are first_seed .. first_seed + seeds - 1
    int first = 1, last = 60;
    int jobs = 0;  // processes; 0: one per core
    std::string out = "level-check";
    std::string assets_dir;
};

// The exit code: 0 when every level loads and no level's solver win rate is surely under 90 %
// (the top of its 95 % interval under it); 1 otherwise.
int run_level_check(const LevelCheckOptions& o);

}  // namespace pellavo::app
