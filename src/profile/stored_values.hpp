#pragma once
// Every number read back from the profile and the key-value store is checked against what the
// game could have written, in one table of rules (stored_values.cpp). A value outside its rule
// is put right and logged with a warning naming where it came from; the rest is kept.
#include <cstdint>
#include <string>
#include <string_view>

namespace stored_values {

enum class Value {
    max_level,          // profile MaxLevel
    golds,              // profile Golds
    free_ticks,         // profile freeTick
    daily_bonus_date,   // profile lastDailyBonusDate
    time_bonus_start,   // profile timeBonusCoinBegin, judged against now
    booster_charges,    // a stage's stored charges of one booster
    wild_slots_filled,  // how many wild-card slots a stage keeps filled
    stage_progress,     // a stage's current board
    stage_goals,        // how many goals a stage records
};

// What the rule needs of the run: the most a value may be where the content decides it (the
// booster's maximum, the row's slots, the stage's boards), and the clock.
struct Context {
    long long most = 0;
    std::int64_t now = 0;
};

// The value, or what it is put right to, with one warning line naming `where` (or, with
// `notes`, the correction added there for a line of the caller's own).
long long check(Value v, long long value, const std::string& where, const Context& context = {},
                std::string* notes = nullptr);
inline int check_int(Value v, int value, const std::string& where, const Context& context = {},
                     std::string* notes = nullptr) {
    return static_cast<int>(check(v, value, where, context, notes));
}

}  // namespace stored_values
