/*
 * Holds one process-wide list of distinct messages in first-reported order, plus a counter that
 * callers can compare instead of copying the list.
 */
#include "platform/not_saved.hpp"

#include <algorithm>

namespace pellavo {

namespace {
std::vector<std::string>& reports() {
    static std::vector<std::string> r;
    return r;
}
std::uint64_t g_generation = 0;
}  // namespace

void report_not_saved(const std::string& what) {
    auto& r = reports();
    if (std::find(r.begin(), r.end(), what) != r.end()) return;
    r.push_back(what);
    ++g_generation;
}

std::vector<std::string> not_saved_reports() { return reports(); }

std::uint64_t not_saved_generation() { return g_generation; }

void clear_not_saved_reports() {
    reports().clear();
    // Moves on instead of resetting, so clearing also shows as a change.
    ++g_generation;
}

}  // namespace pellavo
