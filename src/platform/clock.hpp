#pragma once
// Wall time (Unix seconds). Normally the system clock; tests and the automation protocol fix it
// to a value, after which it advances with unscaled engine time.
//
// The local time zone is the operating system's, unless a POSIX zone rule ("CET-1CEST,M3.5.0,
// M10.5.0/3", "XXX5") is set in its place, as tests and the automation protocol do.
#include <cstdint>
#include <string>

namespace pellavo {

double wall_clock_now();
void set_wall_clock(double unix_seconds);  // fixes the clock to this value
void use_system_clock();
// Whole seconds since the Unix epoch, rounded down (64-bit: no wrap in 2038).
std::int64_t wall_clock_seconds();

// Whether `rule` reads as a POSIX zone rule: a name of three or more letters (or <...>), an
// offset west of UTC in hours[:minutes[:seconds]], optionally a summer-time name, its offset and
// the ",start[/time],end[/time]" pair. Empty is not a rule.
bool valid_zone_rule(const std::string& rule);
// Uses `rule` as the local zone from now on (false, and no change, when it is not valid).
bool set_local_zone(const std::string& rule);
void use_system_zone();
std::string local_zone_rule();  // "" for the system's zone
// Local time minus UTC at that instant, in seconds.
std::int64_t local_utc_offset_seconds(std::int64_t unix_seconds);

namespace detail {
void advance_wall_clock(double seconds);
}

}  // namespace pellavo
