#pragma once
// The player's statistics: boards played, won and lost per rule and overall, win streaks, the
// fewest draws for a win, coins earned, and the last 30 results. They live in the key-value store
// under keys of their own ("stats.*"), never in the profile file, and are written as each board
// is decided, so closing the game loses nothing.
//
// A board counts from the player's first move. Until its result is final it is kept "open" in
// the store: a board left before its end, or still open when the game starts again (closed or
// crashed mid-board), counts as abandoned, which is a loss.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation.hpp"

namespace profile {

enum class board_result : int { won = 1, lost = 2, abandoned = 3 };

inline constexpr int kRuleCount = 3;
inline constexpr std::size_t kRecentBoards = 30;
// The rules' names as the board reports them, and as players read them.
inline constexpr std::array<const char*, kRuleCount> kRuleKeys = {"chain", "sum13", "matchSameRank"};
inline constexpr std::array<const char*, kRuleCount> kRuleTitles = {"Chain", "Sum 13", "Same rank"};

struct stats_line {
    int played = 0;
    int won = 0;
    int lost = 0;  // abandoned boards included
    int abandoned = 0;
    int current_streak = 0;
    int best_streak = 0;
    std::optional<int> best_draws;  // fewest draws in a won board; none before the first win
    long long coins = 0;
    // Won boards per played board, 0 before the first.
    double win_rate() const { return played > 0 ? static_cast<double>(won) / played : 0.0; }
};

struct recent_board {
    int rule = 0;
    board_result result = board_result::lost;
};

class Statistics {
  public:
    // Read from the store. `rule` is 0..kRuleCount-1; out of range reads an empty line.
    static stats_line overall();
    static stats_line for_rule(int rule);
    // Oldest first, at most kRecentBoards.
    static std::vector<recent_board> recent();

    // The player made a move on a board of `rule`: opens the board's record if none is open
    // (an open record of another board is settled first, as abandoned unless it was decided).
    static void board_moved(int rule);
    // Coins the board paid out (negative when an undo takes a score back).
    static void board_coins(int coins);
    // The board ended: a win is final at once; a loss may still be taken back by continuing,
    // so it is kept open, marked, until settle().
    static void board_won(int draws, int coins_to_come);
    static void board_lost();
    // The player gave the board up (the pause dialog's Quit): its loss counts as abandoned.
    static void board_given_up();
    // A loss was taken back: the board is in play again.
    static void board_resumed();
    // The board's record is final: an open one is counted (abandoned if it had no result).
    static void settle();
    // Whether a board record is open.
    static bool board_open();

    // Clears every statistic (and the open record).
    static void reset();
};

// {"overall": line, "chain": line, "sum13": line, "matchSameRank": line,
//  "recent": [{"rule","result"}], "open": null | {"rule","result","coins"}}
pellavo::Json statistics_json();
pellavo::Json stats_line_json(const stats_line& line);
const char* result_name(board_result r);

// Registers the "statistics" state section.
void register_statistics_automation();

}  // namespace profile
