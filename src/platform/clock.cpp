/*
 * Answers the current Unix time and the local zone's UTC offset, using two process-wide overrides,
 * a fixed time and a zone rule, with the system's own as fallback. A rule is validated when it is
 * stored, but TZ changes only while an offset is being computed. A fixed time stands still until
 * advance_wall_clock adds to it.
 */
#include "platform/clock.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>

namespace pellavo {

namespace {
std::optional<double> g_fixed;
std::string g_zone;

// Runs f with TZ set to the zone rule (or as the process had it), then puts TZ back.
template <class F>
auto with_zone(F f) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate getenv's pointer; nullopt records that TZ was unset, so
    // it is removed afterwards, not left empty.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    if (!g_zone.empty()) {
        ::setenv("TZ", g_zone.c_str(), 1);
        ::tzset();
    }
    auto result = f();
    if (!g_zone.empty()) {
        if (saved)
            ::setenv("TZ", saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    return result;
}
}  // namespace

double wall_clock_now() {
    if (g_fixed) return *g_fixed;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void set_wall_clock(double unix_seconds) { g_fixed = unix_seconds; }

void use_system_clock() { g_fixed.reset(); }

// Rounds down before 1970 too: -0.5 gives -1, where the cast alone would give 0.
std::int64_t wall_clock_seconds() { return static_cast<std::int64_t>(std::floor(wall_clock_now())); }

bool valid_zone_rule(const std::string& rule) {
    const std::string name = R"(([A-Za-z]{3,}|<[A-Za-z0-9+-]{3,}>))";
    const std::string offset = R"([+-]?\d{1,2}(:\d{2}){0,2})";
    const std::string change = R"((,(M\d{1,2}\.\d\.\d|J?\d{1,3})(/[+-]?\d{1,3}(:\d{2}){0,2})?){2})";
    static const std::regex re("^" + name + offset + "(" + name + "(" + offset + ")?(" + change + ")?)?$");
    return rule.size() <= 64 && std::regex_match(rule, re);
}

bool set_local_zone(const std::string& rule) {
    if (!valid_zone_rule(rule)) return false;
    g_zone = rule;
    return true;
}

void use_system_zone() { g_zone.clear(); }

std::string local_zone_rule() { return g_zone; }

std::int64_t local_utc_offset_seconds(std::int64_t unix_seconds) {
    return with_zone([unix_seconds]() -> std::int64_t {
        const std::time_t t = static_cast<std::time_t>(unix_seconds);
        std::tm local{};
        if (!::localtime_r(&t, &local)) return 0;
        // Counts east of UTC, opposite to the rule's sign: "CET-1" gives 3600.
        return static_cast<std::int64_t>(local.tm_gmtoff);
    });
}

namespace detail {
// A fixed clock moves with the engine's unscaled time, so a paused game still sees time pass.
void advance_wall_clock(double seconds) {
    // Zero or negative steps are ignored, so this never moves a fixed clock back.
    if (g_fixed && seconds > 0) *g_fixed += seconds;
}
}  // namespace detail

}  // namespace pellavo
