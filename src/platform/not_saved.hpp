#pragma once
// What this run will not save, each cause said once with its real reason (a link where a file
// should be, a store that could not open, a full disk, a folder that cannot be written). Filled
// by whoever finds it; boot answers with it as "warning", and the desktop shows it in the window.
#include <cstdint>
#include <string>
#include <vector>

namespace pellavo {

// Adds one line (a line already there is not added again).
void report_not_saved(const std::string& what);
std::vector<std::string> not_saved_reports();
// Changes with every new line.
std::uint64_t not_saved_generation();
// A new run (boot) starts with none.
void clear_not_saved_reports();

}  // namespace pellavo
