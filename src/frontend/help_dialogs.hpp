#pragma once
#include <functional>
// The desktop's help: the How to play book (a page per rule with a picture and two lines, then
// the obstacles, boosters and wild cards) and the Controls page listing the keys. Both are made
// on first use in a scene and slid in over whatever shows.
#include <string>

namespace frontend {

// The rules by their number on the board (chain 0, sum 13 1, same rank 2).
inline constexpr int kRuleChain = 0;
inline constexpr int kRuleSum13 = 1;
inline constexpr int kRuleSameRank = 2;

// "Chain", "Sum 13", "Same rank"; empty for a number that is no rule.
std::string rule_name(int rule);
// The rule played in an area (1, 2, 3), or -1.
int rule_of_area(int area);

// The help book: a page per rule (its number is its page), then one per obstacle, booster and
// wild card, each with its picture; Previous and Next (or the arrows) turn the pages.
void show_how_to_play(int rule);
void show_help_page(int page);
int help_page_count();
// A How to play dialog is up: the tutorial waits with its first hint until it has gone.
bool how_to_play_showing();
// Called when a how-to-play dialog starts to close (the board waiting for it goes on).
inline std::function<void()> on_how_to_play_closed;
// On the first level of an area, the first time it is played, its rule is shown once. Returns
// whether it showed. The level is remembered in the key-value store under a key of our own.
bool show_how_to_play_once(int level);
// Whether the play scene shows it by itself (on in the game, off in tests of other features).
inline bool auto_how_to_play = false;

void show_controls();
bool controls_showing();

// The key lines of the Controls page, as "Keys: what they do".
const char* const* control_lines(int& count);

}  // namespace frontend
