/*
 * Decides what a tap may do and which cards have a move open, from faces, ranks and padlocks
 * alone; the cards themselves are never changed here. The rank tests feed two decision tables,
 * open_card_action for a card that can be played and web_card_action for one under a web, and the
 * caller carries out the action they return. chain_moves and pairing_moves run the board's free
 * entries through these same tests, so a change to a table also changes the moves that are listed.
 * The only state kept between calls is a scratch list in pairing_moves, cleared on each call.
 */
#include "model/match_logic.hpp"

#include <cstdlib>

#include "profile/constants.hpp"

namespace rules {

// streak_value clamps to the table's own size, so a kMaxStreak that differed would promise steps
// the table doesn't have, or hide some. The build stops instead.
static_assert(kMaxStreak == static_cast<int>(Constants::streakReward.size()));

// Ranks run from 0 to 12 and close into a ring: 12 and 0 are neighbours, so 12 takes 0 or 11, and
// 0 takes 12 or 1. The two ends need their own lines because r + 1 and r - 1 don't wrap.
bool next_rank(int r, int s) {
    if (r == 0) return s == 12 || s == 1;
    if (r == 12) return s == 0 || s == 11;
    return s == r + 1 || s == r - 1;
}

// The same ring as next_rank for ranks 0 to 12, but any other r gives false, where next_rank would
// still let -1 meet 0.
bool chain_move_rank(int r, int t) {
    if (r >= 1 && r <= 11) return r == t + 1 || r == t - 1;
    if (r == 12) return t == 0 || t == 11;
    if (r == 0) return t == 12 || t == 1;
    return false;
}

bool ranks_pair(int rule, int a, int b) {
    // Ranks start at 0, so a card is worth its rank plus one and a sum of 13 is 11 in ranks: 4 and
    // 7 pair as 5 + 8. Rank 12 would need a partner of -1, so it pairs with nothing.
    if (rule == kSum13) return a + b == 11;
    if (rule == kMatchSameRank) return a == b;
    return false;
}

// guarantee_honest swaps the first stock card that passes here into the drawn place. A rule
// without a case of its own gives false, so no stock card is ever found for it.
bool fits_wanted_rank(int rule, int wanted, int stock_rank) {
    switch (rule) {
        case kChain:
            return stock_rank == rank_up(wanted) || stock_rank == rank_down(wanted);
        case kSum13:
            return stock_rank == std::abs(wanted - 11);
        case kMatchSameRank:
            return stock_rank == wanted;
        default:
            return false;
    }
}

// Looks at the padlock's model only, not at its hit points, so the caller decides whether the
// padlock still acts.
int rank_after_tick(int rank, int padlock_model) {
    if (padlock_model == kUp) return rank_up(rank);
    if (padlock_model == kDown) return rank_down(rank);
    return rank;
}

// The tapped card's joker is looked at first, then the selection's joker, and only between two
// plain cards the selection's type, suit and rank. The order matters: a joker's own rank must
// never reach next_rank.
tap_action open_card_action(int rule, const face& tapped, const face& selection) {
    const bool pairing = is_pairing(rule);
    switch (tapped.joker) {
        case kNoJoker:
            switch (selection.joker) {
                case kNoJoker:
                    // The ranks are left open here; the caller settles them with ranks_pair, as
                    // pair_effect does.
                    if (pairing) return tap_action::compare;
                    switch (selection.type) {
                        case kWildCard:
                            return tap_action::play;
                        case kKnifeCard:
                        case kSnakeCard:
                            return tap_action::refuse;
                        case kSuitOnlyCard:
                            return tapped.suit == selection.suit ? tap_action::play : tap_action::refuse;
                        default:
                            return next_rank(tapped.rank, selection.rank) ? tap_action::play
                                                                          : tap_action::refuse;
                    }
                case kNormalJoker:
                    return pairing ? tap_action::match : tap_action::play;
                case kRedJoker:
                    if (!is_red(tapped.suit)) return tap_action::refuse;
                    return pairing ? tap_action::match : tap_action::play;
                case kBlackJoker:
                    if (!is_black(tapped.suit)) return tap_action::refuse;
                    return pairing ? tap_action::match : tap_action::play;
                default:
                    return tap_action::refuse;
            }
        // In a pairing rule a tapped joker becomes the selection before the match is settled,
        // hence the select_then results. The coloured jokers below judge the selection by its suit
        // alone.
        case kNormalJoker:
            return pairing ? tap_action::select_then_match : tap_action::play;
        case kRedJoker: {
            const bool ok = red_joker_accepts(selection.suit);
            if (pairing) return ok ? tap_action::select_then_match : tap_action::select_then_refuse;
            return ok ? tap_action::play : tap_action::refuse;
        }
        case kBlackJoker: {
            const bool ok = black_joker_accepts(selection.suit);
            if (pairing) return ok ? tap_action::select_then_match : tap_action::select_then_refuse;
            return ok ? tap_action::play : tap_action::refuse;
        }
        default:
            return tap_action::refuse;
    }
}

// Expects a card whose web still holds. A joker as selection answers damage, while a fitting plain
// pile card answers pile_kill, so the caller can treat the two hits differently. Pairing rules get
// compare and settle the ranks themselves.
web_action web_card_action(int rule, const face& tapped, const face& selection) {
    if (tapped.joker != kNoJoker) return web_action::nothing;
    switch (selection.joker) {
        case kNoJoker:
            if (is_pairing(rule)) return web_action::compare;
            switch (selection.type) {
                case kWildCard:
                    return web_action::pile_kill;
                case kKnifeCard:
                case kSnakeCard:
                    return web_action::refuse;
                case kSuitOnlyCard:
                    return tapped.suit == selection.suit ? web_action::pile_kill : web_action::refuse;
                default:
                    return next_rank(tapped.rank, selection.rank) ? web_action::pile_kill
                                                                  : web_action::refuse;
            }
        case kNormalJoker:
            return web_action::damage;
        case kRedJoker:
            return is_red(tapped.suit) ? web_action::damage : web_action::refuse;
        case kBlackJoker:
            return is_black(tapped.suit) ? web_action::damage : web_action::refuse;
        default:
            return web_action::refuse;
    }
}

// The two faces are not interchangeable: the joker must be `selection`, and its colour is tested
// against the suit of `current`. A plain selection gives false even when `current` is a joker.
bool pile_joker_accepts(const face& selection, const face& current) {
    switch (selection.joker) {
        case kNormalJoker:
            return true;
        case kRedJoker:
            return is_red(current.suit);
        case kBlackJoker:
            return is_black(current.suit);
        default:
            return false;
    }
}

bool pile_rule_accepts(int rule, const face& selection, const face& current) {
    return is_pairing(rule) && ranks_pair(rule, selection.rank, current.rank);
}

int streak_value(int streak) {
    const auto& table = Constants::streakReward;
    // Streaks count from 1: a streak of 1 reads entry 0, and one past the end keeps paying the
    // last entry. Zero and below must leave here, or the index would go negative.
    if (streak <= 0) return 0;
    if (streak > static_cast<int>(table.size())) streak = static_cast<int>(table.size());
    return table[static_cast<std::size_t>(streak - 1)];
}

// Returns the entry's own index, not its position in `cards`, and -1 when no snake is free.
int first_free_snake(const std::vector<board_entry>& cards) {
    for (const auto& c : cards)
        if (c.free && c.f.type == kSnakeCard) return c.index;
    return -1;
}

void chain_moves(const std::vector<board_entry>& cards, const face& target, const face& selection,
                 std::vector<int>& out) {
    out.clear();
    // -2 means not looked up yet, -1 looked up and none free. Keeping them apart saves a second
    // search when the board holds several knives.
    int snake = -2;  // looked up on the first knife only
    for (const auto& c : cards) {
        if (!c.free) continue;
        bool pass = false;
        switch (c.f.type) {
            case kWildCard:
                pass = true;
                break;
            case kKnifeCard:
                if (snake == -2) snake = first_free_snake(cards);
                pass = snake >= 0;
                break;
            case kSnakeCard:
                pass = selection.type == kKnifeCard;
                break;
            default:
                // Suit-only comes before the joker and rank tests, so once either side is
                // suit-only, nothing but the suit counts.
                if (c.f.type == kSuitOnlyCard || selection.type == kSuitOnlyCard) {
                    pass = c.f.suit == selection.suit;
                } else if (c.f.joker != kNoJoker || target.joker != kNoJoker) {
                    // A joker plays by its colour, not its rank: ask the tap's own tables.
                    if (c.padlock_hp > 0 && c.padlock_model == kWeb) {
                        const web_action a = web_card_action(kChain, c.f, target);
                        pass = a == web_action::pile_kill || a == web_action::damage;
                    } else if (c.padlock_hp > 0 && c.padlock_model != kBomb) {
                        pass = false;
                    } else {
                        // A bomb lands here too, since its counter doesn't keep the card from
                        // being played.
                        pass = open_card_action(kChain, c.f, target) == tap_action::play;
                    }
                } else {
                    pass = chain_move_rank(c.f.rank, target.rank);
                }
        }
        if (pass) out.push_back(c.index);
    }
}

namespace {

bool sum13_king(int rule, const board_entry& c) { return rule == kSum13 && c.f.rank == kKing; }

// A card the player can pick as the first of a pair (with nothing selected before).
bool selectable(int rule, const board_entry& c) {
    // Wild, knife, snake and suit-only cards are never the first of a pair; solo_effect covers
    // them instead.
    if (!c.free || c.f.type != kNormalType || c.f.empty()) return false;
    if (sum13_king(rule, c)) return false;  // goes alone, or is refused under a padlock
    if (c.padlock_hp > 0) {
        // A web leaves a plain card pickable but not a joker, and a bomb leaves both pickable. Any
        // other padlock blocks the pick.
        if (c.padlock_model == kWeb) return c.f.joker == kNoJoker;
        return c.padlock_model == kBomb;
    }
    return true;
}

// Tapping x while `sel` (another board card) is selected removes or hits both.
bool pair_effect(int rule, const board_entry& x, const face& sel) {
    // `sel` counts as already picked and x as the card tapped second, so pairing_moves also asks
    // with the two swapped to cover the other order.
    if (sel.empty() || x.f.type != kNormalType) return false;
    if (x.padlock_hp > 0) {
        if (x.padlock_model == kWeb) {
            switch (web_card_action(rule, x.f, sel)) {
                case web_action::damage:
                    return true;
                case web_action::compare:
                    return !sum13_king(rule, x) && ranks_pair(rule, sel.rank, x.f.rank);
                default:
                    return false;
            }
        }
        if (x.padlock_model != kBomb) return false;
    }
    switch (open_card_action(rule, x.f, sel)) {
        case tap_action::match:
            return true;
        case tap_action::select_then_match:
            return !sum13_king(rule, x);
        case tap_action::compare:
            return !sum13_king(rule, x) && ranks_pair(rule, sel.rank, x.f.rank);
        default:
            return false;
    }
}

// Tapping x takes it off by itself (with the selection deciding suit-only cards).
bool solo_effect(int rule, const board_entry& x, const face& sel, bool snake_free) {
    switch (x.f.type) {
        case kWildCard:
            return true;
        case kKnifeCard:
            return snake_free;
        case kSnakeCard:
            return false;
        case kSuitOnlyCard:
            return !sel.empty() && (sel.type == kWildCard || sel.suit == x.f.suit);
        default:
            return sum13_king(rule, x) && x.padlock_hp == 0;
    }
}

bool pairs_with_pile(int rule, const board_entry& x, const face& pile) {
    if (pile.empty() || !selectable(rule, x)) return false;
    // x goes in as the selection and the pile's card as the current one, so a joker's colour is
    // checked when x is the joker.
    return pile_joker_accepts(x.f, pile) || pile_rule_accepts(rule, x.f, pile);
}

}  // namespace

// `selection_index` is a position in `cards`, while `out` receives each entry's own index, in
// board order.
void pairing_moves(int rule, const std::vector<board_entry>& cards, const face& selection,
                   int selection_index, const face& pile, std::vector<int>& out) {
    out.clear();
    const bool snake_free = first_free_snake(cards) >= 0;
    const int n = static_cast<int>(cards.size());
    // The cards that can be picked first, looked up once: partners come only from these. Plain
    // cards (no joker, nothing on them) pair by rank alone, so they are counted by rank; the
    // others are tried one by one.
    thread_local std::vector<int> special;
    // The list keeps its capacity from call to call to avoid allocating, so old entries must be
    // cleared first.
    special.clear();
    std::array<int, 13> plain_by_rank{};
    auto plain = [](const board_entry& c) { return c.f.joker == kNoJoker && c.padlock_hp == 0; };
    for (int j = 0; j < n; ++j) {
        const auto& y = cards[static_cast<std::size_t>(j)];
        if (!selectable(rule, y)) continue;
        if (plain(y) && y.f.rank >= 0 && y.f.rank <= 12)
            ++plain_by_rank[static_cast<std::size_t>(y.f.rank)];
        else
            special.push_back(j);
    }
    for (int i = 0; i < n; ++i) {
        const auto& x = cards[static_cast<std::size_t>(i)];
        if (!x.free) continue;
        bool counts = solo_effect(rule, x, selection, snake_free) ||
                      (i != selection_index && pair_effect(rule, x, selection)) ||
                      pairs_with_pile(rule, x, pile);
        const bool x_selectable = selectable(rule, x);
        if (!counts && x.f.type == kSuitOnlyCard) {
            // Works without a selection: it's enough that some other pickable card shares the
            // suit, as picking it makes this card tappable.
            for (int j = 0; j < n && !counts; ++j)  // pick a card of its suit, then tap it
                counts = j != i && selectable(rule, cards[static_cast<std::size_t>(j)]) &&
                         cards[static_cast<std::size_t>(j)].f.suit == x.f.suit;
        } else if (!counts && x.f.type == kNormalType) {
            if (plain(x) && !sum13_king(rule, x)) {
                const int want = rule == kSum13 ? 11 - x.f.rank : x.f.rank;
                if (want >= 0 && want <= 12) {
                    // Under the same-rank rule x is in its own bucket and must not pair with
                    // itself: a lone 5 gives 1 - 1 = 0, two give 1. A card that isn't selectable
                    // was never counted, so nothing is taken off.
                    const int self = (x_selectable && x.f.rank == want) ? 1 : 0;
                    counts = plain_by_rank[static_cast<std::size_t>(want)] - self > 0;
                }
            } else {
                for (int j = 0; j < n && !counts; ++j) {  // a joker or a covered-by-obstacle card
                    const auto& y = cards[static_cast<std::size_t>(j)];
                    if (j == i || !selectable(rule, y)) continue;
                    counts = pair_effect(rule, x, y.f) || (x_selectable && pair_effect(rule, y, x.f));
                }
            }
            // The rank count left out jokers and cards with a padlock, so a plain x still has to
            // be tried against them, in both tapping orders when x can be picked first.
            for (std::size_t k = 0; k < special.size() && !counts; ++k) {
                const int j = special[k];
                if (j == i) continue;
                const auto& y = cards[static_cast<std::size_t>(j)];
                counts = pair_effect(rule, x, y.f) || (x_selectable && pair_effect(rule, y, x.f));
            }
        }
        if (counts) out.push_back(x.index);
    }
}

}  // namespace rules
