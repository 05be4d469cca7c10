/*
 * Works out UTC dates and midnights from Unix seconds with integer arithmetic alone, the methods
 * without a time argument reading the wall clock and passing its value to those that take one.
 */
#include "profile/epoch.hpp"

#include <algorithm>

#include "platform/clock.hpp"

namespace {

// Division in C++ drops toward zero, so one is taken off when there is a remainder and the signs
// differ: -1 over 86400 gives -1, which keeps the second before 1970 in the day before.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

std::int64_t Epoch::CurrentSeconds() { return pellavo::wall_clock_seconds(); }

int Epoch::CurrentDate() { return date_number(CurrentSeconds()); }

int Epoch::date_number(std::int64_t unix_seconds) {
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    std::int64_t days = floor_div(unix_seconds, 86400) + 719468;
    // Years are counted from 1 March in 400-year blocks of 146097 days, so a leap day comes last.
    // Unix second 0 gives days 719468, era 4, yoe 369, doy 306, then 19700101.
    const std::int64_t era = floor_div(days, 146097);
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    return static_cast<int>(y * 10000 + m * 100 + d);
}

std::int64_t Epoch::next_utc_midnight(std::int64_t unix_seconds) {
    return (floor_div(unix_seconds, 86400) + 1) * 86400;
}

std::int64_t Epoch::GetNextDay() {
    const std::int64_t now = CurrentSeconds();
    // Whole hours only, toward zero (a zone 5:30 ahead counts 5).
    const std::int64_t hours = pellavo::local_utc_offset_seconds(now) / 3600;
    return next_utc_midnight(now) + hours * 3600;
}

std::int64_t Epoch::next_daily_bonus_time() {
    return std::max(GetNextDay(), next_utc_midnight(CurrentSeconds()));
}
