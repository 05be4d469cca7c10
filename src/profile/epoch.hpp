#pragma once
// Clock values of the bonuses and reminders: UTC only, from the game's injectable wall clock.
// Seconds are 64-bit; the profile keeps the low 32 bits of a moment, and the time elapsed since
// such a moment is the wrapping 32-bit difference, which stays right across 2038-01-19.
#include <cstdint>

struct Epoch {
    // Whole seconds since 1970-01-01 00:00:00 UTC.
    static std::int64_t CurrentSeconds();
    // Today's UTC date as year * 10000 + month * 100 + day.
    static int CurrentDate();
    // 00:00 UTC of today plus one day, moved by the whole hours the local zone is ahead of UTC
    // (Unix seconds).
    static std::int64_t GetNextDay();

    static int date_number(std::int64_t unix_seconds);
    // 00:00:00 UTC of the day after the one holding unix_seconds.
    static std::int64_t next_utc_midnight(std::int64_t unix_seconds);
    // When the daily bonus can next be claimed as the reminder tells it: never before the next
    // 00:00 UTC, even where GetNextDay falls earlier (west of UTC).
    static std::int64_t next_daily_bonus_time();

    // What the profile keeps of a moment.
    static std::int32_t low32(std::int64_t unix_seconds) {
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(unix_seconds)));
    }
    // Seconds from the stored moment to now, modulo 2^32 (negative when the clock went back).
    static std::int32_t elapsed_since(std::int32_t stored, std::int64_t now) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(low32(now)) -
                                         static_cast<std::uint32_t>(stored));
    }
    static std::int32_t elapsed_since(std::int32_t stored) { return elapsed_since(stored, CurrentSeconds()); }
};
