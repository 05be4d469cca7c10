/*
 * Holds a stored number to the range its rule allows. check() finds the row of kRules for the
 * value, works out its bounds from the caller's Context, and returns either the value itself or a
 * replacement: the nearer bound, or the row's own reset. A replacement is reported once, to the
 * caller's notes if given and otherwise to the log; a value within its rule is returned silently.
 */
#include "profile/stored_values.hpp"

#include <climits>

#include "platform/log.hpp"
#include "profile/constants.hpp"
#include "profile/epoch.hpp"

namespace stored_values {
namespace {

using Bound = long long (*)(const Context&);

// The bounds are functions because some depend on the Context of the call. Null bounds are allowed
// only where check() has a branch of its own, as for time_bonus_start.
struct Rule {
    Value value;
    const char* name;
    Bound lowest;
    Bound highest;
    // What an out-of-range value becomes: null clamps to the nearer bound.
    Bound reset;
    const char* why;
};

long long zero(const Context&) { return 0; }
long long most(const Context& c) { return c.most; }
// INT_MAX keeps the result within what check_int() can return.
long long no_top(const Context&) { return INT_MAX; }
long long levels(const Context&) { return Constants::totalLevel; }
long long start_now(const Context& c) { return Epoch::low32(c.now); }
// Up to a day ahead is a clock moved back a little; further is a start the game never wrote.
constexpr std::int32_t kClockSlack = 86400;

const Rule kRules[] = {
    {Value::max_level, "MaxLevel", zero, levels, nullptr, "levels won"},
    {Value::golds, "Golds", zero, no_top, nullptr, "cannot be negative"},
    {Value::free_ticks, "freeTick", zero, no_top, nullptr, "cannot be negative"},
    {Value::daily_bonus_date, "lastDailyBonusDate", zero, no_top, nullptr, "cannot be negative"},
    {Value::time_bonus_start, "timeBonusCoinBegin", nullptr, nullptr, start_now,
     "a start the game wrote lies in the past"},
    {Value::booster_charges, "booster charges", zero, most, nullptr, "from zero to the booster's maximum"},
    {Value::wild_slots_filled, "wild slots filled", zero, most, nullptr, "from zero to the row's slots"},
    {Value::stage_progress, "stage progress", zero, most, [](const Context&) { return 0LL; },
     "from the first board to the stage done"},
    {Value::stage_goals, "stage goals", zero, most, nullptr, "as many as a stage can have"},
};

const Rule& rule_of(Value v) {
    for (const Rule& r : kRules)
        if (r.value == v) return r;
    return kRules[0];
}

}  // namespace

long long check(Value v, long long value, const std::string& where, const Context& context,
                std::string* notes) {
    const Rule& r = rule_of(v);
    long long fixed = value;
    // A start 3600 seconds ahead is kept; one 90000 ahead passes the slack and becomes now.
    if (v == Value::time_bonus_start) {
        // Measured as the wrapping 32-bit distance back from now, as the bonus reads it.
        if (Epoch::elapsed_since(static_cast<std::int32_t>(value), context.now) < -kClockSlack)
            fixed = r.reset(context);
    } else {
        const long long lo = r.lowest(context), hi = r.highest(context);
        // With most = 3, seven booster charges become 3 and -2 become 0; a stage progress of 7 has
        // a reset and becomes 0 instead.
        if (value < lo || value > hi) fixed = r.reset ? r.reset(context) : value < lo ? lo : hi;
    }
    if (fixed == value) return fixed;
    const std::string line = std::string(r.name) + " " + std::to_string(value) + " -> " +
                             std::to_string(fixed) + " (" + r.why + ")";
    if (notes)
        *notes += (notes->empty() ? "" : "; ") + line;
    else
        pellavo::log_warning(where + ": " + line);
    return fixed;
}

}  // namespace stored_values
