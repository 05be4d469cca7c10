/*
 * Keeps play statistics in the preference store, with no copy in memory. Counters exist once for
 * all boards and once per rule, beside a ring of recent results and a record of the board now
 * open. A move opens that record and coins gather in it; a win is counted at once, whereas a loss
 * is just noted until settle counts it, so that resuming can withdraw it. Counting closes the open
 * record, and the JSON functions read the stored state back.
 */
#include "profile/statistics.hpp"

#include <algorithm>
#include <climits>

#include "platform/kv_store.hpp"

using pellavo::Json;
using pellavo::prefs;

namespace profile {

namespace {

constexpr const char* kAll = "all";
// The list reset deletes by. A counter stored under a name that is not here would survive a reset.
constexpr std::array<const char*, 8> kFields = {"played", "won",         "lost",       "abandoned",
                                                "streak", "best_streak", "best_draws", "coins"};
constexpr const char* kOpenRule = "stats.open.rule";  // rule + 1; 0 or missing: none open
// 0 while the board is in play, otherwise the board_result value waiting to be counted.
constexpr const char* kOpenResult = "stats.open.result";
constexpr const char* kOpenCoins = "stats.open.coins";
constexpr const char* kOpenGivenUp = "stats.open.given_up";
constexpr const char* kRecentCount = "stats.recent.count";

std::string key(const std::string& bucket, const char* field) { return "stats." + bucket + "." + field; }

std::string recent_key(int slot) { return "stats.recent." + std::to_string(slot); }

// Callers add in long long first, so a counter at INT_MAX stays there instead of overflowing.
int saturated(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

stats_line read_line(const std::string& bucket) {
    auto& s = prefs();
    stats_line l;
    l.played = s.get_int(key(bucket, "played"));
    l.won = s.get_int(key(bucket, "won"));
    l.lost = s.get_int(key(bucket, "lost"));
    l.abandoned = s.get_int(key(bucket, "abandoned"));
    l.current_streak = s.get_int(key(bucket, "streak"));
    l.best_streak = s.get_int(key(bucket, "best_streak"));
    // 0 is a valid best, so the key's presence, not its value, tells whether a win has been
    // recorded.
    if (s.has_key(key(bucket, "best_draws"))) l.best_draws = s.get_int(key(bucket, "best_draws"));
    l.coins = s.get_int(key(bucket, "coins"));
    return l;
}

// Coins are added whatever the result. An abandoned board counts as lost too, so abandoned is a
// part of lost and not a third share of played.
void add_result(const std::string& bucket, board_result r, int draws, int coins) {
    auto& s = prefs();
    auto bump = [&](const char* field, long long by) {
        s.set_int(key(bucket, field), saturated(static_cast<long long>(s.get_int(key(bucket, field))) + by));
    };
    bump("played", 1);
    bump("coins", coins);
    if (r == board_result::won) {
        bump("won", 1);
        // With a streak and a best of 4, a win stores 5 for both. After a loss the streak restarts
        // at 0 and the best stays.
        const int streak = saturated(static_cast<long long>(s.get_int(key(bucket, "streak"))) + 1);
        s.set_int(key(bucket, "streak"), streak);
        if (streak > s.get_int(key(bucket, "best_streak"))) s.set_int(key(bucket, "best_streak"), streak);
        const std::string best = key(bucket, "best_draws");
        // Fewest draws is best. The first win sets the value whatever it is, and a negative count
        // is stored as 0.
        if (!s.has_key(best) || draws < s.get_int(best)) s.set_int(best, std::max(draws, 0));
    } else {
        bump("lost", 1);
        if (r == board_result::abandoned) bump("abandoned", 1);
        s.set_int(key(bucket, "streak"), 0);
    }
}

// Undoes the offset of one: a stored 3 is rule 2, and 0 gives -1 for no open board.
int open_rule() { return prefs().get_int(kOpenRule) - 1; }

void clear_open() {
    auto& s = prefs();
    for (const char* k : {kOpenRule, kOpenResult, kOpenCoins, kOpenGivenUp}) s.delete_key(k);
}

// Counts a decided board and closes its record.
void record(board_result r, int draws, int coins) {
    // Read before clear_open deletes it. The record is cleared even when the rule turns out to be
    // out of range, and then nothing is counted.
    const int rule = open_rule();
    clear_open();
    if (rule < 0 || rule >= kRuleCount) return;
    add_result(kAll, r, draws, coins);
    add_result(kRuleKeys[static_cast<std::size_t>(rule)], r, draws, coins);
    auto& s = prefs();
    const int count = s.get_int(kRecentCount);
    // Packs both into one number: result value 1 on rule 2 is stored as 9, which recent() splits
    // by 9 % 4 and 9 / 4. This needs result values from 1 to 3.
    s.set_int(recent_key(count % static_cast<int>(kRecentBoards)), static_cast<int>(r) + 4 * rule);
    // The count runs on past the ring size, as its remainder picks the next slot. Restarting at
    // the ring size, not at 0, keeps the ring counted as full.
    s.set_int(kRecentCount, count == INT_MAX ? static_cast<int>(kRecentBoards) : count + 1);
}

}  // namespace

stats_line Statistics::overall() { return read_line(kAll); }

stats_line Statistics::for_rule(int rule) {
    if (rule < 0 || rule >= kRuleCount) return {};
    return read_line(kRuleKeys[static_cast<std::size_t>(rule)]);
}

// Returns the oldest first. With a ring of 10 and a count of 23, i runs from 13 to 22, which reads
// slots 3 to 9 and then 0 to 2.
std::vector<recent_board> Statistics::recent() {
    auto& s = prefs();
    const int count = std::max(0, s.get_int(kRecentCount));
    const int n = std::min(count, static_cast<int>(kRecentBoards));
    std::vector<recent_board> out;
    for (int i = count - n; i < count; ++i) {
        const int v = s.get_int(recent_key(i % static_cast<int>(kRecentBoards)));
        const int result = v % 4, rule = v / 4;
        if (result < 1 || rule < 0 || rule >= kRuleCount) continue;  // a value we never wrote
        out.push_back({rule, static_cast<board_result>(result)});
    }
    return out;
}

bool Statistics::board_open() {
    const int rule = open_rule();
    return rule >= 0 && rule < kRuleCount;
}

// Repeated moves under the same rule with no result noted change nothing. Another rule, or a noted
// result, settles the earlier board as a loss before a new record opens.
void Statistics::board_moved(int rule) {
    if (rule < 0 || rule >= kRuleCount) return;
    if (board_open()) {
        // Moves on a board whose loss is pending mean it was taken back and play goes on.
        if (open_rule() == rule && prefs().get_int(kOpenResult) == 0) return;
        settle();
    }
    // Settling has removed the old coins and flags, so the new board starts from an empty record.
    prefs().set_int(kOpenRule, rule + 1);
}

void Statistics::board_coins(int coins) {
    if (!board_open() || coins == 0) return;
    prefs().set_int(kOpenCoins, saturated(static_cast<long long>(prefs().get_int(kOpenCoins)) + coins));
}

// The stored coins are read before record deletes them. Coins still to be paid are added here,
// because later ones would find no open board.
void Statistics::board_won(int draws, int coins_to_come) {
    if (!board_open()) return;
    record(board_result::won, draws,
           saturated(static_cast<long long>(prefs().get_int(kOpenCoins)) + std::max(coins_to_come, 0)));
}

// Counts nothing yet. The given-up flag is looked up now, so board_given_up has to come before
// this call to make the loss an abandoned one.
void Statistics::board_lost() {
    if (!board_open()) return;
    const bool given_up = prefs().get_int(kOpenGivenUp) != 0;
    prefs().set_int(kOpenResult, static_cast<int>(given_up ? board_result::abandoned : board_result::lost));
}

void Statistics::board_given_up() {
    if (board_open()) prefs().set_int(kOpenGivenUp, 1);
}

// Withdraws the noted loss and the flag, while the rule and the coins gathered so far stay.
void Statistics::board_resumed() {
    if (!board_open()) return;
    prefs().delete_key(kOpenResult);
    prefs().delete_key(kOpenGivenUp);
}

// A board without a noted result counts as abandoned. The draws passed are 0 because they matter
// just for wins.
void Statistics::settle() {
    if (!board_open()) return;
    const int r = prefs().get_int(kOpenResult);
    record(r == static_cast<int>(board_result::lost) ? board_result::lost : board_result::abandoned, 0,
           prefs().get_int(kOpenCoins));
}

// An open board is dropped without being counted.
void Statistics::reset() {
    auto& s = prefs();
    clear_open();
    std::vector<std::string> buckets = {kAll};
    for (const char* r : kRuleKeys) buckets.emplace_back(r);
    for (const auto& b : buckets)
        for (const char* f : kFields) s.delete_key(key(b, f));
    for (int i = 0; i < static_cast<int>(kRecentBoards); ++i) s.delete_key(recent_key(i));
    s.delete_key(kRecentCount);
}

const char* result_name(board_result r) {
    switch (r) {
        case board_result::won:
            return "won";
        case board_result::lost:
            return "lost";
        case board_result::abandoned:
            return "abandoned";
    }
    // Reached when a stored number was cast to a value outside the enum.
    return "lost";
}

Json stats_line_json(const stats_line& l) {
    return Json{{"played", l.played},
                {"won", l.won},
                {"lost", l.lost},
                {"abandoned", l.abandoned},
                {"win_rate", l.win_rate()},
                {"current_streak", l.current_streak},
                {"best_streak", l.best_streak},
                {"best_draws", l.best_draws ? Json(*l.best_draws) : Json(nullptr)},
                {"coins", l.coins}};
}

// Rule keys share the top level with overall, recent and open, so no rule may use one of those
// names.
Json statistics_json() {
    Json out = Json::object();
    out["overall"] = stats_line_json(Statistics::overall());
    for (int r = 0; r < kRuleCount; ++r)
        out[kRuleKeys[static_cast<std::size_t>(r)]] = stats_line_json(Statistics::for_rule(r));
    Json recent = Json::array();
    for (const auto& b : Statistics::recent())
        recent.push_back(
            {{"rule", kRuleKeys[static_cast<std::size_t>(b.rule)]}, {"result", result_name(b.result)}});
    out["recent"] = recent;
    // board_open also ensures that the rule is in range for the kRuleKeys lookup.
    if (Statistics::board_open()) {
        const int r = prefs().get_int(kOpenResult);
        out["open"] = {{"rule", kRuleKeys[static_cast<std::size_t>(open_rule())]},
                       {"result", r == 0 ? Json("playing") : Json(result_name(static_cast<board_result>(r)))},
                       {"coins", prefs().get_int(kOpenCoins)}};
    } else {
        out["open"] = nullptr;
    }
    return out;
}

void register_statistics_automation() {
    // Passes a callback, so the section is built when that runs and not at registration.
    pellavo::register_state_section("statistics", [] { return statistics_json(); });
}

}  // namespace profile
