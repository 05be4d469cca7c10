#include "platform/clock.hpp"

#include <chrono>
#include <optional>

namespace pellavo {

namespace {
std::optional<double> g_fixed;
}

double wall_clock_now() {
    if (g_fixed) return *g_fixed;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void set_wall_clock(double unix_seconds) { g_fixed = unix_seconds; }

void use_system_clock() { g_fixed.reset(); }

namespace detail {
// A fixed clock moves with the engine's unscaled time, so a paused game still sees time pass.
void advance_wall_clock(double seconds) {
    if (g_fixed && seconds > 0) *g_fixed += seconds;
}
}  // namespace detail

}  // namespace pellavo
