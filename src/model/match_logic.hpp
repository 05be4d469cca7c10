#pragma once
// The card tests of the three main rules as plain functions on card values, free of scene
// objects: the tap dispatch, the move search and the stock guarantees all ask these, and the
// tests can check every table row without building a board.
//
// Values are the game's enumeration values (main rule, card type, joker type, obstacle model),
// held as ints so this header depends on nothing of the board.
#include <array>
#include <cstdint>
#include <vector>

namespace rules {

// deck::main_rule
inline constexpr int kChain = 0;
inline constexpr int kSum13 = 1;
inline constexpr int kMatchSameRank = 2;
// deck::card_class::card_type
inline constexpr int kNormalType = 0;
inline constexpr int kWildCard = 1;
inline constexpr int kKnifeCard = 2;
inline constexpr int kSnakeCard = 3;
inline constexpr int kSuitOnlyCard = 4;
// deck::card_class::joker_type
inline constexpr int kNoJoker = 0;
inline constexpr int kNormalJoker = 1;
inline constexpr int kRedJoker = 2;
inline constexpr int kBlackJoker = 3;
// card::padlock_model
inline constexpr int kNoPadlock = 0;
inline constexpr int kWeb = 1;
inline constexpr int kBomb = 2;
inline constexpr int kUp = 3;
inline constexpr int kDown = 4;

inline constexpr int kEmptyRank = -99;
inline constexpr int kKing = 12;
inline constexpr int kRankCount = 13;  // Ace (0) to King (12)
// The streak stops growing where its score table ends.
inline constexpr int kMaxStreak = 10;

// What the tests need of a card record.
struct face {
    int suit = -99;
    int rank = kEmptyRank;
    int type = kNormalType;
    int joker = kNoJoker;
    bool empty() const { return rank == kEmptyRank; }
};

inline bool is_pairing(int rule) { return rule == kSum13 || rule == kMatchSameRank; }
inline bool is_red(int suit) { return suit == 2 || suit == 3; }
inline bool is_black(int suit) { return suit == 0 || suit == 1; }
// Suits a red or black joker on the board accepts as partner (jokers' own suits included).
inline bool red_joker_accepts(int suit) { return suit == 2 || suit == 3 || suit == 101 || suit == 100; }
inline bool black_joker_accepts(int suit) { return suit == 0 || suit == 1 || suit == 102 || suit == 100; }

// A card's rank, Ace to King (not the empty record's, nor a rank a rule made up).
inline bool is_rank(int r) { return r >= 0 && r < kRankCount; }
inline bool is_king(int r) { return r == kKing; }
// Jack, Queen and King: the ranks that hit royal padlocks.
inline bool royal_rank(int r) { return r >= 10 && r <= kKing; }
// The rank a card is turned into so that it makes 13 with a card of rank r (sum13).
inline int sum13_partner(int r) { return r > 11 ? r - 11 : 11 - r; }

// Ranks wrap: one above the King is the Ace, one below the Ace is the King.
inline int rank_up(int r) { return r >= 12 ? 0 : r + 1; }
inline int rank_down(int r) { return r <= 0 ? 12 : r - 1; }

// The tap's next-rank test: the tapped rank r against the selection's rank s.
bool next_rank(int r, int s);
// The move search's rank test: a board card of rank r against the target rank t. Ranks outside
// 0..12 never pass.
bool chain_move_rank(int r, int t);
// Two ranks that a pairing rule removes together (sum13: face values adding to 13).
bool ranks_pair(int rule, int a, int b);
// The rank a stock card needs so that a board card of rank `wanted` can be played with it.
bool fits_wanted_rank(int rule, int wanted, int stock_rank);
// The rank a board card shows after the obstacle tick that follows a draw.
int rank_after_tick(int rank, int padlock_model);

// What a tap on an open board card of type `normal` does (the joker table).
enum class tap_action {
    play,                // onto the pile
    refuse,              // shake
    compare,             // pairing selection, then the rank comparison
    match,               // remove the pair at once
    select_then_match,   // pairing selection; when it asks for a comparison, remove the pair
    select_then_refuse,  // pairing selection; when it asks for a comparison, refuse
};
tap_action open_card_action(int rule, const face& tapped, const face& selection);

// What a tap on a card with a live web does (the web table).
enum class web_action {
    nothing,    // a joker under a web cannot be hit
    pile_kill,  // the current card flies onto the web
    refuse,
    damage,   // one hit on the web
    compare,  // pairing selection, then the comparison (a match hits the web)
};
web_action web_card_action(int rule, const face& tapped, const face& selection);

// The pile tap's pairing test with `selection` picked on the board and `current` on the pile.
bool pile_joker_accepts(const face& selection, const face& current);
bool pile_rule_accepts(int rule, const face& selection, const face& current);

// Score of the card that makes the streak `streak` long (1 = first card after a draw).
int streak_value(int streak);

// One board card as the move search sees it.
struct board_entry {
    int index = 0;  // in cards_on_board
    face f;
    int padlock_model = kNoPadlock;
    int padlock_hp = 0;  // current_padlock_hp
    bool free = false;   // free and active
};

// The move list of a chain board, exactly as the rule's adjacency test reads: every free card
// playable on `target`, with `selection` deciding the suit-only and snake cases. Jokers (on the
// board or as the target) go by the tap's joker and web tables, so the list never misses a
// joker that a tap would play.
void chain_moves(const std::vector<board_entry>& cards, const face& target, const face& selection,
                 std::vector<int>& out);

// The move list of a pairing board: every free card that a tap (or a tap and a pile tap) can
// remove or hit now, given the selection (`selection_index` its place in `cards`, or -1) and the
// card on the pile: the King alone under sum13, a partner of the selection or of the pile card,
// a partner of another free card, and the wild, knife and suit-only cases of the tap.
void pairing_moves(int rule, const std::vector<board_entry>& cards, const face& selection,
                   int selection_index, const face& pile, std::vector<int>& out);

// Index into `cards` of the first free snake card, or -1.
int first_free_snake(const std::vector<board_entry>& cards);

}  // namespace rules
