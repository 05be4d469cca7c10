/*
 * Models the card board as a plain value that a search can copy, play on and compare. from_live
 * reads the running game into a Position, moves lists what can be done there with the most
 * promising first, and play changes the position as the game would, including draws, boosters and
 * bomb fuses. A move from moves must be played on the position it was listed for, since play does
 * not check it again. Card indices are the board's own indices throughout, and a card that leaves
 * is marked inactive and not erased, so they stay valid. Move::taps translates a move back into
 * the taps a player makes, and its length also sets how much time the bombs lose.
 */
#include "solver/position.hpp"

#include <algorithm>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "obstacles/booster_logic.hpp"
#include "profile/data_manager.hpp"
#include "profile/tutorial_step.hpp"
#include "rules/rule_faces.hpp"
#include "rules/target_deck.hpp"

namespace solver {

namespace {

constexpr const char* kBoosterNames[kBoosterKinds] = {"destroy_one", "destroy_some_card", "bonus_key",
                                                      "shuffle"};
// These values index charges and kBoosterNames, and from_live casts the live board's bonus_type
// straight to the same numbers, so the order has to stay the same in all of them.
enum Booster { kDestroyOne = 0, kDestroySome = 1, kKey = 2, kShuffle = 3 };

constexpr int kStepMs = 1000;  // the bomb's countdown step

// Folds one value into a running hash. The result depends on the order of the calls, and the
// unsigned arithmetic wraps by definition.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xBF58476D1CE4E5B9ull;
}

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Lets the draw rules read, re-rank and swap stock cards in place. It holds a reference, so it
// must not outlive the stock it was made from, and set_rank leaves the rest of the face as it was.
struct StockView {
    std::vector<rules::face>& s;
    int size() const { return static_cast<int>(s.size()); }
    int rank(int i) const { return s[at(i)].rank; }
    void set_rank(int i, int r) { s[at(i)].rank = r; }
    void swap(int a, int b) { std::swap(s[at(a)], s[at(b)]); }
};

// An empty pile gives a default face, so callers test the face and need not look at the pile
// first.
rules::face top(const Position& p) { return p.pile.empty() ? rules::face{} : p.pile.back(); }

bool sum13_king(const Position& p, const Card& c) {
    return p.rule == rules::kSum13 && rules::is_king(c.f.rank);
}

// The move rules work on this flat list. Whether a card is free is worked out here from the
// covering, so the list is out of date as soon as a card leaves.
std::vector<rules::board_entry> entries(const Position& p) {
    std::vector<rules::board_entry> e;
    e.reserve(p.cards.size());
    for (std::size_t i = 0; i < p.cards.size(); ++i) {
        const Card& c = p.cards[i];
        e.push_back({static_cast<int>(i), c.f, c.padlock, c.hp, p.free(static_cast<int>(i))});
    }
    return e;
}

// The game's move search (deck::CheckAllAvaibleMoves) over the model.
bool has_moves(const Position& p, const rules::face& target, const rules::face& selection,
               const rules::face& pile) {
    // The pairing rules look at selection and pile and ignore target; the chain rule looks at
    // target and selection and ignores pile. Callers pass an empty face for what does not apply.
    std::vector<int> out;
    const auto e = entries(p);
    if (rules::is_pairing(p.rule))
        rules::pairing_moves(p.rule, e, selection, -1, pile, out);
    else
        rules::chain_moves(e, target, selection, out);
    return !out.empty();
}

// How many cards lie only on this one: removing it frees them.
int frees(const Position& p, int i) {
    // Feeds the move weights. If card 4 lies under 7 and 9, frees(p, 7) does not count it while 9
    // is active, but does once 9 has left.
    int n = 0;
    for (std::size_t k = 0; k < p.cards.size(); ++k) {
        if (!p.cards[k].active) continue;
        const auto& over = (*p.covered_by)[k];
        if (std::find(over.begin(), over.end(), i) == over.end()) continue;
        bool only = true;
        for (int o : over)
            if (o != i && p.cards[at(o)].active) only = false;
        if (only) ++n;
    }
    return n;
}

bool live_bomb(const Card& c) { return c.active && c.padlock == rules::kBomb; }

// A bomb card to play comes first: its fuse is running.
int bomb_bonus(const Card& c) { return live_bomb(c) ? 50 : 0; }

// The draw routine's steps A and D once the stock tap's bookkeeping is done (`pos` on the drawn
// card). `previous` is the card the drawn one covers, which under chain is also the selection.
void draw_card(Position& p, const rules::face& previous) {
    // Needs pos already moved on. The order inside matters: the draw is decided on the board as it
    // is, the card then lands on the pile, and the drift of the up and down cards comes last.
    const bool chain = !rules::is_pairing(p.rule);
    if (p.pos < static_cast<int>(p.stock.size())) {
        // The pairing rules have dropped their selection and ask about the card being drawn.
        const rules::face drawn = p.stock[at(p.pos)];
        // The draw rules are told that the board is poor in moves when there is no move now and at
        // most two cards are free; with three free cards the flag stays false even if none of them
        // can be played.
        int free_cards = 0;
        for (std::size_t i = 0; i < p.cards.size(); ++i) free_cards += p.free(static_cast<int>(i)) ? 1 : 0;
        const bool few =
            (chain ? !has_moves(p, previous, previous, {}) : !has_moves(p, {}, {}, drawn)) && free_cards <= 2;
        std::vector<rules::draw_board_card> board;
        board.reserve(p.cards.size());
        for (std::size_t i = 0; i < p.cards.size(); ++i) {
            const Card& c = p.cards[i];
            // The ranks are given as they will be after the coming drift, because that is the
            // board the drawn card will meet. A covered card is passed too, but marked as not
            // usable.
            board.push_back({rules::rank_after_tick(c.f.rank, c.padlock),
                             rules::is_rank(c.f.rank) && p.free(static_cast<int>(i))});
        }
        StockView s{p.stock};
        // This can swap or re-rank the card at pos through the view, so the pile must take its
        // card from the stock afterwards and not from the copy made above.
        rules::decide_draw(s, p.pos, previous.rank, few, board, p.draw, p.rng, p.unused);
        // unused grows when the covered card had no move left, so passing over a playable card
        // does not count. After a lone kill the pile is empty here and the count is left alone.
        if (!p.pile.empty()) {
            const bool missed =
                chain ? has_moves(p, previous, previous, {}) : has_moves(p, previous, {}, previous);
            if (!missed) p.unused += 1;
        }
        p.pile.push_back(p.stock[at(p.pos)]);
    }
    // Up and down cards drift once the card lands, when free.
    std::vector<bool> was_free(p.cards.size());
    for (std::size_t i = 0; i < p.cards.size(); ++i) was_free[i] = p.free(static_cast<int>(i));
    for (std::size_t i = 0; i < p.cards.size(); ++i) {
        Card& c = p.cards[i];
        // The drift is outside the test for a remaining stock card, so it also happens when pos
        // has run past the end. Covered up and down cards keep their rank.
        if (was_free[i] && (c.padlock == rules::kUp || c.padlock == rules::kDown))
            c.f.rank = rules::rank_after_tick(c.f.rank, c.padlock);
    }
}

// The pile is still untouched when top is read, so the card about to be covered is passed as the
// previous one.
void draw(Position& p) {
    p.deck_card_left -= 1;
    p.pos += 1;
    draw_card(p, top(p));
}

// The pile-kill that throws the pile's only card: the stock tap's bookkeeping at once, the draw
// a moment later (before the web is hit), with the drawn card as its own previous card.
void draw_after_lone_kill(Position& p) {
    // Call it only when lone_kill_draws holds: the stock is read at the new pos without a check.
    // The pile is cleared before draw_card, which then skips the unused count.
    p.deck_card_left -= 1;
    p.pos += 1;
    p.pile.clear();
    const rules::face drawn = p.stock[at(p.pos)];
    draw_card(p, drawn);
}

// One hit on a card's padlock under the pairing rules (a web, or a bomb's counter).
void hit(Card& c) {
    // A fuse holds the time to the next step plus one second for each count above 1. With 3 counts
    // and 400 ms to the step it is 2400; hits bring it to 1400, then 400, and the hit that takes
    // the counter to 0 leaves it at 400.
    c.hp -= 1;
    // The countdown's next step stays where it was; with the counter at 0 that step explodes.
    if (c.padlock == rules::kBomb && c.hp >= 1) c.fuse -= kStepMs;
}

// Tapping card i with nothing picked picks it (pairing rules).
bool first_pick(const Position& p, int i) {
    // A sum-13 King is refused because it leaves by itself. Among cards whose counter is above 0,
    // a bomb can be picked and a web can if its card is not a joker; other padlocks refuse.
    const Card& c = p.cards[at(i)];
    if (!p.free(i) || c.f.type != rules::kNormalType || c.f.empty() || sum13_king(p, c)) return false;
    if (c.hp > 0) {
        if (c.padlock == rules::kWeb) return c.f.joker == rules::kNoJoker;
        return c.padlock == rules::kBomb;
    }
    return true;
}

enum class Second { none, match, hit };

// What tapping card b does with card a picked (pairing rules): the pair goes (or takes its
// hits), a joker hits a web, or something else (a refusal, a King alone, a pick dropped).
Second second_tap(const Position& p, int a, int b) {
    // The answer depends on which card was picked first, so pairing_moves asks in both directions.
    // Card a is taken to be pickable already and is not checked here.
    if (a == b || !p.free(b)) return Second::none;
    const Card& x = p.cards[at(b)];
    const rules::face& sel = p.cards[at(a)].f;
    if (x.f.type != rules::kNormalType) return Second::none;
    // Webs have rules of their own and must be sorted out before the open-card rules below, which
    // would otherwise treat the card as if nothing held it.
    if (x.hp > 0 && x.padlock == rules::kWeb) {
        switch (rules::web_card_action(p.rule, x.f, sel)) {
            case rules::web_action::damage:
                return Second::hit;
            case rules::web_action::compare:
                if (sum13_king(p, x)) return Second::none;
                return rules::ranks_pair(p.rule, sel.rank, x.f.rank) ? Second::match : Second::none;
            default:
                return Second::none;
        }
    }
    // A bomb can be paired while it counts. Any other padlock with a counter left blocks the card.
    if (x.hp > 0 && x.padlock != rules::kBomb) return Second::none;
    switch (rules::open_card_action(p.rule, x.f, sel)) {
        case rules::tap_action::match:
            return Second::match;
        case rules::tap_action::compare:
            if (sum13_king(p, x)) return Second::none;
            return rules::ranks_pair(p.rule, sel.rank, x.f.rank) ? Second::match : Second::none;
        // Here the tapped card would become the selection and then match, which a sum-13 King
        // cannot do since it is not selectable.
        case rules::tap_action::select_then_match:
            return sum13_king(p, x) ? Second::none : Second::match;
        default:
            return Second::none;
    }
}

bool lone_kill_draws(const Position& p) {
    // Both the counter and the stock must allow one more card, because the kill empties the pile
    // and the replacement is drawn at once. With 6 stock cards, pos 4 still passes and pos 5 does
    // not.
    return p.pile.size() == 1 && p.deck_card_left > 1 && p.pos + 1 < static_cast<int>(p.stock.size());
}

// Under the chain rule a single tap is judged against the top of the pile. The weights only order
// the search: freeing covered cards adds 3 for each card, and a running bomb adds 50.
void chain_moves(const Position& p, std::vector<Move>& out) {
    const rules::face t = top(p);
    const int n = static_cast<int>(p.cards.size());
    for (int i = 0; i < n; ++i) {
        if (!p.free(i)) continue;
        const Card& c = p.cards[at(i)];
        switch (c.f.type) {
            case rules::kWildCard:
                // A wild card on the board always goes onto the pile, and then takes any card.
                out.push_back({Move::play_card, i, -1, 8 + 3 * frees(p, i)});
                continue;
            case rules::kSuitOnlyCard:
                // A suit-only card compares suits and ignores rank; a wild card on top lets it
                // through whatever its suit.
                if (t.type == rules::kWildCard || t.suit == c.f.suit)
                    out.push_back({Move::play_card, i, -1, 10 + 3 * frees(p, i)});
                continue;
            case rules::kNormalType:
                break;
            default:
                continue;  // knife and snake: the knife's move
        }
        if (c.hp > 0 && c.padlock == rules::kWeb) {
            switch (rules::web_card_action(p.rule, c.f, t)) {
                case rules::web_action::pile_kill:
                    // The kill throws the pile's top card. With just one card there it is listed
                    // only if a new one can be drawn, so the pile is not left empty.
                    if (p.pile.size() >= 2 || lone_kill_draws(p)) out.push_back({Move::pile_kill, i, -1, 5});
                    break;
                case rules::web_action::damage:
                    out.push_back({Move::web_hit, i, -1, 6});
                    break;
                default:
                    break;
            }
            continue;
        }
        if (c.hp > 0 && c.padlock != rules::kBomb) continue;
        // A bomb card that frees two others gets 10 + 6 + 50 = 66 and is tried well before a plain
        // card that frees nothing, at 10.
        if (rules::open_card_action(p.rule, c.f, t) == rules::tap_action::play)
            out.push_back({Move::play_card, i, -1, 10 + 3 * frees(p, i) + bomb_bonus(c)});
    }
}

void pairing_moves(const Position& p, std::vector<Move>& out) {
    const rules::face t = top(p);
    const int n = static_cast<int>(p.cards.size());
    const bool sum13 = p.rule == rules::kSum13;
    // The indices go in ascending, which the binary search further down relies on.
    std::vector<int> picks;
    for (int i = 0; i < n; ++i)
        if (first_pick(p, i)) picks.push_back(i);
    for (int i = 0; i < n; ++i) {
        if (!p.free(i)) continue;
        const Card& c = p.cards[at(i)];
        if (c.f.type == rules::kWildCard) {
            out.push_back({Move::play_card, i, -1, 8 + 3 * frees(p, i)});
        } else if (c.f.type == rules::kSuitOnlyCard) {
            // It goes onto the pile with a card of its suit picked; the pick is dropped after.
            for (int y : picks) {
                const Card& pick = p.cards[at(y)];
                // A pick held by a padlock counter or a joker does not serve here. One fitting
                // pick is enough, since it stays on the board and the result is the same with
                // another.
                if (pick.f.suit == c.f.suit && pick.hp == 0 && pick.f.joker == rules::kNoJoker) {
                    out.push_back({Move::suit_pick, i, y, 12 + 3 * frees(p, i)});
                    break;
                }
            }
        } else if (c.f.type == rules::kNormalType && sum13_king(p, c) && c.hp == 0) {
            // The King needs no partner, but a counter still above 0 keeps it from leaving this
            // way.
            out.push_back({Move::king, i, -1, 30 + 3 * frees(p, i)});
        }
    }
    // A King on top of the pile is thrown by tapping the pile alone, so it is not offered as a
    // partner for a picked card below.
    if (sum13 && !t.empty() && rules::is_king(t.rank)) out.push_back({Move::pile_king, -1, -1, 25});
    for (std::size_t x = 0; x < picks.size(); ++x) {
        const int a = picks[x];
        const Card& ca = p.cards[at(a)];
        // Any free card b that a picked card takes with it, or that takes it (the same pair).
        for (int b = 0; b < n; ++b) {
            if (b == a || !p.free(b)) continue;
            const bool b_picks = std::binary_search(picks.begin(), picks.end(), b);
            const Second s = second_tap(p, a, b);
            if (s == Second::match) {
                // If cards 2 and 5 match in both directions, the pair is listed with 2 as the
                // first tap and skipped when 5 is. When only the later card can start the pair,
                // this test fails and the pair is kept.
                if (b_picks && b < a && second_tap(p, b, a) == Second::match) continue;  // listed from b
                const Card& cb = p.cards[at(b)];
                out.push_back({Move::pair, a, b,
                               20 + 3 * (frees(p, a) + frees(p, b)) + bomb_bonus(ca) + bomb_bonus(cb)});
            } else if (s == Second::hit) {
                // The joker is a tool here: play takes one hit off the web on b and leaves the
                // joker on the board.
                out.push_back({Move::joker_hit, a, b, 7});
            }
        }
        // The pick goes together with the pile's top card, either through a joker or by the rule's
        // own rank test.
        if (!t.empty() && !(sum13 && rules::is_king(t.rank)) &&
            (rules::pile_joker_accepts(ca.f, t) || rules::pile_rule_accepts(p.rule, ca.f, t)))
            out.push_back({Move::pile_pair, a, -1, 15 + 3 * frees(p, a) + bomb_bonus(ca)});
    }
}

// The base weights lie below the 0 of a draw, so charges and spare wild cards tend to be tried
// after the moves that cost nothing. A running bomb turns this round: destroy_one on it starts at
// -20 + 50 = 30.
void booster_moves(const Position& p, std::vector<Move>& out) {
    const int n = static_cast<int>(p.cards.size());
    if (p.charges[kDestroyOne] > 0)
        for (int i = 0; i < n; ++i) {
            const Card& c = p.cards[at(i)];
            if (!p.free(i)) continue;
            out.push_back({Move::destroy_one, i, -1, -20 + 3 * frees(p, i) + bomb_bonus(c)});
        }
    if (p.charges[kDestroySome] > 0) {
        bool any = false;
        // The same test as in play, so the booster is offered only when it has at least one card
        // to choose from.
        for (int i = 0; i < n && !any; ++i) any = p.free(i) && p.cards[at(i)].hp <= 0;
        if (any) out.push_back({Move::destroy_some, -1, -1, -25});
    }
    if (p.charges[kKey] > 0)
        for (int i = 0; i < n; ++i) {
            const Card& c = p.cards[at(i)];
            // The key asks for an active card and not for a free one, so a web under other cards
            // can be hit as well.
            if (c.active && c.padlock == rules::kWeb && c.hp > 0) out.push_back({Move::key, i, -1, -15});
        }
    if (p.charges[kShuffle] > 0) {
        int count = 0;
        for (const Card& c : p.cards)
            count += c.active && c.padlock == rules::kNoPadlock && c.f.type == rules::kNormalType ? 1 : 0;
        // With fewer than two cards able to trade places a shuffle would spend a charge for
        // nothing.
        if (count >= 2) out.push_back({Move::shuffle, -1, -1, -30});
    }
    // The free wild card and those of the row are listed without looking at the top of the pile,
    // since play puts them there whatever it shows.
    if (p.wild_free) out.push_back({Move::wild_card, -1, -1, -12});
    for (std::size_t s = 0; s < p.row.size(); ++s) {
        bool seen = false;  // two equal cards of the row give the same position
        for (std::size_t k = 0; k < s && !seen; ++k)
            seen = p.row[k].rank == p.row[s].rank && p.row[k].joker == p.row[s].joker;
        if (!seen) out.push_back({Move::wild_row, static_cast<int>(s), -1, -10});
    }
}

// The shuffle: the free-to-move cards (active, normal, no padlock) take each other's spots as the
// board stream decides, and every card's covering is read again from the spots.
void shuffle(Position& p) {
    const int n = static_cast<int>(p.cards.size());
    // Until the first shuffle the list is empty and card i lies on spot i, so it is filled with
    // that order when first needed.
    if (p.spot_of.empty())
        for (int i = 0; i < n; ++i) p.spot_of.push_back(i);
    std::vector<int> taking;
    for (int i = 0; i < n; ++i) {
        const Card& c = p.cards[at(i)];
        if (c.active && c.padlock == rules::kNoPadlock && c.f.type == rules::kNormalType) taking.push_back(i);
    }
    const std::vector<int> spot = obstacles::shuffle_spots(static_cast<int>(taking.size()), p.rng);
    // The old spots must be copied because the loop overwrites them. With taking {2, 5, 8} and
    // spot {1, 2, 0}, card 2 gets the place of 5, card 5 that of 8 and card 8 that of 2; a
    // negative entry leaves its card where it is.
    const std::vector<int> before = p.spot_of;
    for (std::size_t k = 0; k < taking.size(); ++k)
        if (spot[k] >= 0) p.spot_of[at(taking[k])] = before[at(taking[at(spot[k])])];
    // Each spot keeps a list, so the covering is still worked out if two cards end on the same
    // one.
    std::vector<std::vector<int>> on_spot(p.cards.size());
    for (int i = 0; i < n; ++i) on_spot[at(p.spot_of[at(i)])].push_back(i);
    // The covering is built anew and the pointer replaced. Copies of a position share the old
    // lists, and from_live points over_spot at them too, so changing them in place would alter
    // other positions and the layout of the spots.
    auto covered = std::make_shared<std::vector<std::vector<int>>>(p.cards.size());
    for (int i = 0; i < n; ++i)
        for (int o : (*p.over_spot)[at(p.spot_of[at(i)])])
            for (int k : on_spot[at(o)])
                if (k != i) (*covered)[at(i)].push_back(k);
    p.covered_by = std::move(covered);
}

}  // namespace

// Inactive cards stay in the covering lists and are passed over here, so removing a card needs no
// update of its neighbours. A web or a bomb does not make a card less free.
bool Position::free(int i) const {
    const Card& c = cards[at(i)];
    if (!c.active) return false;
    for (int o : (*covered_by)[at(i)])
        if (cards[at(o)].active) return false;
    return true;
}

bool Position::won() const {
    // An explosion loses even when the same move cleared the last card. A position without any
    // cards counts as won.
    if (exploded) return false;
    for (const Card& c : cards)
        if (c.active) return false;
    return true;
}

std::uint64_t Position::hash() const {
    std::uint64_t h = 0x12345;
    for (const Card& c : cards) {
        // A removed card adds 0 whatever it was, so positions reached in a different order can
        // meet. With 2 counts and rank 5 the value is 1 + 32 + 24576 = 24609. Padlock and card
        // type are left out because play does not change them, so hashes compare only positions of
        // one board.
        h = mix(h, c.active ? static_cast<std::uint64_t>(1 + c.hp * 16 + (c.f.rank + 1) * 4096) : 0);
        // The same cards with less time left are a different position, as a line that wins in one
        // may explode in the other.
        if (live_bomb(c)) h = mix(h, static_cast<std::uint64_t>(c.fuse));
    }
    h = mix(h, static_cast<std::uint64_t>(pos));
    h = mix(h, static_cast<std::uint64_t>(deck_card_left));
    // Stock cards before pos have been dealt and cannot come back, so they are left out.
    for (std::size_t i = static_cast<std::size_t>(std::max(0, pos)); i < stock.size(); ++i)
        h = mix(h, static_cast<std::uint64_t>(stock[i].rank + 100));
    for (const auto& f : pile)
        h = mix(h, static_cast<std::uint64_t>((f.rank + 100) * 8 + f.joker + f.type * 64));
    h = mix(h, static_cast<std::uint64_t>(unused));
    for (int c : charges) h = mix(h, static_cast<std::uint64_t>(c + 7));
    h = mix(h, wild_free ? 3u : 5u);
    for (const auto& f : row) h = mix(h, static_cast<std::uint64_t>((f.rank + 100) * 8 + f.joker));
    for (int s : spot_of) h = mix(h, static_cast<std::uint64_t>(s + 11));
    // The state of the random stream belongs to the position: with the same cards, another state
    // could give other draws and shuffles.
    return mix(h, rng.digest());
}

// The number of taps matters as much as their order, because play charges the fuses by it. A new
// kind of move needs its taps here, or it falls through to an empty list.
std::vector<Tap> Move::taps() const {
    switch (kind) {
        case play_card:
        case pile_kill:
        case web_hit:
        case king:
        case knife:
            return {{Tap::card, a}};
        case draw:
            return {{Tap::stock, -1}};
        case pair:
            return {{Tap::card, a}, {Tap::card, b}};
        case pile_pair:
            return {{Tap::card, a}, {Tap::pile, -1}};
        case pile_king:
            return {{Tap::pile, -1}};
        case joker_hit:
            // The third tap drops the joker, which is still picked after the hit, so that the next
            // move starts with nothing picked.
            return {{Tap::card, a}, {Tap::card, b}, {Tap::card, a}};
        case suit_pick:
            // Here b is the pick and a the suit-only card, so b is tapped first and once more at
            // the end to drop it.
            return {{Tap::card, b}, {Tap::card, a}, {Tap::card, b}};
        case destroy_one:
            return {{Tap::bonus, kDestroyOne}, {Tap::card, a}};
        case destroy_some:
            return {{Tap::bonus, kDestroySome}};
        case key:
            return {{Tap::bonus, kKey}, {Tap::card, a}};
        case shuffle:
            return {{Tap::bonus, kShuffle}};
        case wild_card:
            return {{Tap::wild_card, -1}};
        case wild_row:
            return {{Tap::wild_row, a}};
    }
    return {};
}

// Gives a tap as text. A board card is just its index, such as "7", and a booster index out of
// range gives "bonus:none".
std::string tap_name(const Tap& t) {
    switch (t.kind) {
        case Tap::stock:
            return "stock";
        case Tap::pile:
            return "pile";
        case Tap::bonus:
            return std::string("bonus:") +
                   (t.index >= 0 && t.index < kBoosterKinds ? kBoosterNames[t.index] : "none");
        case Tap::wild_card:
            return "wild_card";
        case Tap::wild_row:
            return "wild_row:" + std::to_string(t.index);
        case Tap::card:
            break;
    }
    return std::to_string(t.index);
}

// Takes a snapshot of the running game. A pick, a marked pile or an armed booster is not carried
// over; the taps that clear it go into prefix, and the player has to make them before the first
// move found from this position.
Position from_live(deck& d) {
    Position p;
    p.rule = rules::rule_of(d);
    const bool pairing = rules::is_pairing(p.rule);
    auto covered = std::make_shared<std::vector<std::vector<int>>>();
    const auto& board = d.cards_on_board;
    bool bombs = false;
    for (std::size_t i = 0; i < board.size(); ++i) {
        // An entry whose card no longer exists still adds a Card, so that the model's index i
        // remains the board's index i.
        Card m;
        std::vector<int> over;
        if (const card* c = board[i].get()) {
            m.f = rules::face_of(*c);
            m.padlock = static_cast<int>(c->padlock_model_selected);
            m.hp = c->current_padlock_hp;
            // A card already on its way out counts as gone, although its object is still active.
            m.active = c->game_object().active_in_hierarchy() && !c->leaving;
            if (m.padlock == rules::kBomb) {
                // The next step comes once a second's worth is collected, then one a second.
                const int to_step = static_cast<int>((1.0f - c->bomb_count()) * kStepMs);
                // With a quarter of the second collected and 3 counts left this is 750 + 2 * 1000
                // = 2750 ms. A counter at 0 leaves just the 750 to the step that explodes.
                m.fuse = std::max(0, to_step) + std::max(0, m.hp - 1) * kStepMs;
                bombs = bombs || m.active;
            }
            // The live card knows its covering cards by their transforms, so they are looked up on
            // the board and kept as indices. One that is not found there is dropped.
            for (const auto& t : c->current_cards_over_me) {
                const pellavo::Transform* tt = t.get();
                if (!tt) continue;
                for (std::size_t k = 0; k < board.size(); ++k)
                    if (const card* o = board[k].get(); o && &o->transform() == tt)
                        over.push_back(static_cast<int>(k));
            }
            // A suit-only card under the pairing rules also goes with the pile picked; left out.
            if (m.active && pairing && m.f.type == rules::kSuitOnlyCard) p.complete = false;
        }
        p.cards.push_back(m);
        covered->push_back(std::move(over));
    }
    // A bomb is counted at a tempo: a faster player may still beat a line the model calls lost.
    if (bombs) p.complete = false;
    // The copy has to come before the move, which empties the local pointer. Until a shuffle,
    // cards and spots are the same, so both members can share one set of lists.
    p.over_spot = covered;
    p.covered_by = std::move(covered);
    // A missing card becomes an empty face and is not skipped, because pos counts places in this
    // list.
    for (const auto& r : d.deck_cards) p.stock.push_back(r ? rules::face_of(*r) : rules::face{});
    p.pos = d.current_deck_position;
    p.deck_card_left = d.deck_card_left;
    for (const auto& r : d.target_deck_cards) p.pile.push_back(r ? rules::face_of(*r) : rules::face{});
    p.unused = d.Unused_card_count();
    p.draw = d.draw_rules_now();
    p.rng = pellavo::board_random();

    // Stops at the shorter of the two lists and turns a negative quantity into 0.
    for (std::size_t k = 0; k < d.current_bonus_quantity.size() && k < p.charges.size(); ++k)
        p.charges[k] = std::max(0, d.current_bonus_quantity[k]);
    p.destroy_some_quantity = d.destroy_some_card_quantity;
    // destroy_one is tried on free cards only: a covered card it could take is left out.
    if (p.charges[kDestroyOne] > 0) p.complete = false;
    // The free wild card can be used only while its object shows, it has not been used yet and the
    // profile's flag for its tutorial step is set.
    if (const pellavo::GameObject* w = d.wildCardObj.get())
        p.wild_free = w->active_in_hierarchy() && !DataManager::Data.UsedFreeWildCard &&
                      DataManager::Data.Tutorials[static_cast<std::size_t>(TutorialStep::Wild)];
    if (const wild_card_deck* row = d.my_wild_card_deck.get())
        for (int s = 0; s < row->current_wild_cards; ++s)
            if (const wild_card* w = row->slot(s)) {
                if (w->my_joker != card_class::joker_type::none) {
                    const int j = static_cast<int>(w->my_joker);
                    // A joker gets rank 0 and a first value from 100 up: 100 for joker 1, 101 for
                    // joker 2. A ranked wild card keeps its rank and has -99 there, as the free
                    // wild card has in play.
                    p.row.push_back({100 + j - 1, 0, rules::kNormalType, j});
                } else {
                    p.row.push_back({-99, w->my_rank, rules::kNormalType, rules::kNoJoker});
                }
            }

    // An armed booster takes the next card tap: tapping its button again disarms it (and drops a
    // pick with it).
    if (d.current_bonus_selected != bonus_type::none) {
        p.prefix.push_back({Tap::bonus, static_cast<int>(d.current_bonus_selected)});
    } else if (pairing && !d.selected_card->is_empty()) {
        // A pick is dropped by tapping it again.
        if (const card* c = d.selected_card->board_card.get()) {
            // The pick is known as a card and is found again by its address to get the index for
            // the tap.
            for (std::size_t i = 0; i < board.size(); ++i)
                if (board[i].get() == c) p.prefix.push_back({Tap::card, static_cast<int>(i)});
        } else {
            p.prefix.push_back({Tap::pile, -1});
        }
    }
    if (pairing && d.current_bonus_selected == bonus_type::none && d.target_deck_scrip &&
        d.target_deck_scrip->is_selected()) {
        // A marked pile turns the next pile tap with a pick into its own unmarking: pick a card,
        // unmark the pile, drop the pick.
        for (int i = 0; i < static_cast<int>(p.cards.size()); ++i)
            if (first_pick(p, i)) {
                // This is added after any tap that drops the pick. With card 3 picked, the pile
                // marked and card 0 the first that can be picked, the prefix is card 3, card 0,
                // pile, card 0.
                p.prefix.insert(p.prefix.end(), {{Tap::card, i}, {Tap::pile, -1}, {Tap::card, i}});
                break;
            }
    }
    // The prefix's taps take their time too.
    for (std::size_t i = 0; i < p.cards.size(); ++i) {
        Card& c = p.cards[i];
        if (!live_bomb(c) || !p.free(static_cast<int>(i))) continue;
        // Four prefix taps cost a free bomb four times tap_ms. A covered bomb loses nothing, and a
        // fuse already at 0 explodes even with an empty prefix.
        c.fuse -= static_cast<int>(p.prefix.size()) * p.tap_ms;
        if (c.fuse <= 0) p.exploded = true;
    }
    return p;
}

Position from_live_before_first_draw(deck& d) {
    Position p = from_live(d);
    // The clearing taps are dropped, because this position is the start of the board and not a
    // point in the player's turn.
    p.prefix.clear();
    // Before the first draw the guarantee reads the ranks as they are (no drift is due).
    std::vector<rules::draw_board_card> board;
    for (std::size_t i = 0; i < p.cards.size(); ++i) {
        const Card& c = p.cards[i];
        const card* live = d.GetCardByIndex(static_cast<int>(i));
        // Besides being free, a card must have a rank and already lie face up for the guarantee to
        // count on it.
        board.push_back(
            {c.f.rank, rules::is_rank(c.f.rank) && p.free(static_cast<int>(i)) && live && live->face_up});
    }
    // Puts the stock back to its first card and empties the count and the pile, whatever the live
    // board held.
    p.pos = 0;
    p.unused = 0;
    p.pile.clear();
    if (!p.stock.empty()) {
        if (d.first_card_is_always_useful) {
            StockView s{p.stock};
            // This must run before the pile takes its card, since it may change which card is at
            // the front of the stock. With an empty stock neither happens and the pile stays
            // empty.
            rules::guarantee_useful(s, 0, board, p.draw, p.rng, p.unused);
        }
        p.pile.push_back(p.stock.front());
    }
    return p;
}

// Fills out with the moves of p, the most promising first, and discards what it held before. An
// exploded position has none, which ends that line of the search.
void moves(const Position& p, std::vector<Move>& out) {
    out.clear();
    if (p.exploded) return;
    const int n = static_cast<int>(p.cards.size());
    // A knife takes the first free snake with it, under every rule.
    bool has_knife = false;
    for (const Card& c : p.cards) has_knife = has_knife || (c.active && c.f.type == rules::kKnifeCard);
    if (has_knife) {
        // The snake is looked up only when a knife is in play, to save building the list. With no
        // free snake a knife has no move, and several free knives are all offered the same snake.
        const int snake = rules::first_free_snake(entries(p));
        if (snake >= 0)
            for (int i = 0; i < n; ++i)
                if (p.free(i) && p.cards[at(i)].f.type == rules::kKnifeCard)
                    out.push_back({Move::knife, i, snake, 40 + 3 * (frees(p, i) + frees(p, snake))});
    }
    if (rules::is_pairing(p.rule))
        pairing_moves(p, out);
    else
        chain_moves(p, out);
    // The draw weighs 0, between the moves on the board and most boosters. It uses the same limit
    // as lone_kill_draws: at 2 one more draw is possible, which leaves 1.
    if (p.deck_card_left > 1) out.push_back({Move::draw, -1, -1, 0});
    booster_moves(p, out);
    // Moves of equal weight keep the order they were listed in, so the same position is searched
    // the same way each time.
    std::stable_sort(out.begin(), out.end(),
                     [](const Move& a, const Move& b) { return a.weight > b.weight; });
}

// Changes p in place, so a caller that wants to try another move needs its own copy. The fuses are
// charged last, when it is known which bombs the move took off.
void play(Position& p, const Move& m) {
    // The bombs free before the move: their fuses run while it is made.
    std::vector<int> ticking;
    for (std::size_t i = 0; i < p.cards.size(); ++i)
        if (live_bomb(p.cards[i]) && p.free(static_cast<int>(i))) ticking.push_back(static_cast<int>(i));

    auto remove = [&](int i) { p.cards[at(i)].active = false; };
    // A card with a counter takes a hit and stays; one at 0 leaves. A bomb with 2 counts therefore
    // needs two hits and a third match to go.
    auto hit_or_remove = [&](int i) {
        Card& c = p.cards[at(i)];
        if (c.hp != 0)
            hit(c);
        else
            remove(i);
    };
    switch (m.kind) {
        case Move::play_card:
        case Move::suit_pick:
            // The face goes onto the pile and the card leaves. For suit_pick this is the suit-only
            // card a, while the pick b stays on the board.
            p.pile.push_back(p.cards[at(m.a)].f);
            remove(m.a);
            p.unused = 0;
            break;
        case Move::pile_kill:
            // With two or more cards the one underneath becomes the new top. Otherwise a card is
            // drawn first, so the draw rules still see the web with its old counter.
            if (p.pile.size() >= 2)
                p.pile.pop_back();
            else
                draw_after_lone_kill(p);
            p.cards[at(m.a)].hp -= 1;
            break;
        case Move::web_hit:
            // The face goes onto the pile although the card stays on the board with one count
            // less, so the next move is judged against that face.
            p.pile.push_back(p.cards[at(m.a)].f);
            p.cards[at(m.a)].hp -= 1;
            p.unused = 0;
            break;
        case Move::draw:
            draw(p);
            break;
        case Move::pair:
            // Both cards are treated separately: one without a counter leaves even if its partner
            // only takes a hit.
            hit_or_remove(m.a);
            hit_or_remove(m.b);
            break;
        case Move::king:
            remove(m.a);
            break;
        case Move::pile_pair:
            hit_or_remove(m.a);
            p.pile.pop_back();
            break;
        case Move::pile_king:
            p.pile.pop_back();
            break;
        case Move::knife:
            remove(m.a);
            remove(m.b);
            break;
        case Move::joker_hit:
            p.cards[at(m.b)].hp -= 1;
            break;
        case Move::destroy_one:
            p.charges[kDestroyOne] -= 1;
            remove(m.a);
            break;
        case Move::destroy_some: {
            p.charges[kDestroySome] -= 1;
            std::vector<int> free;
            // The candidates are gathered before any card leaves, so a card uncovered by this
            // booster cannot be taken by the same charge.
            for (int i = 0; i < static_cast<int>(p.cards.size()); ++i)
                if (p.free(i) && p.cards[at(i)].hp <= 0) free.push_back(i);
            for (int k : obstacles::pick_some(static_cast<int>(free.size()), p.destroy_some_quantity, p.rng))
                remove(free[at(k)]);
            break;
        }
        case Move::key:
            p.charges[kKey] -= 1;
            p.cards[at(m.a)].hp -= 1;
            break;
        case Move::shuffle:
            p.charges[kShuffle] -= 1;
            shuffle(p);
            break;
        case Move::wild_card:
            p.wild_free = false;
            p.pile.push_back({-99, rules::kEmptyRank, rules::kWildCard, rules::kNoJoker});
            break;
        case Move::wild_row:
            p.pile.push_back(p.row[at(m.a)]);
            // The later cards of the row move down by one, so a wild_row index listed earlier no
            // longer fits.
            p.row.erase(p.row.begin() + m.a);
            break;
    }

    const int taps = static_cast<int>(m.taps().size());
    // Bombs the move has just uncovered are charged as well, for all of its taps, which is the
    // stricter reading of the time.
    for (std::size_t i = 0; i < p.cards.size(); ++i)
        if (live_bomb(p.cards[i]) && p.free(static_cast<int>(i))) ticking.push_back(static_cast<int>(i));
    std::sort(ticking.begin(), ticking.end());
    // A bomb that was free both before and after is listed twice and must pay once. unique drops
    // only neighbours, hence the sort.
    ticking.erase(std::unique(ticking.begin(), ticking.end()), ticking.end());
    for (int i : ticking) {
        Card& c = p.cards[at(i)];
        // A bomb the move takes off must still be there at the move's last tap.
        const int spent = c.active ? taps * p.tap_ms : (taps - 1) * p.tap_ms;
        // For a pair, a bomb that stays pays two taps and one that leaves pays one. A fuse that
        // reaches exactly 0 explodes.
        c.fuse -= spent;
        if (c.fuse <= 0) p.exploded = true;
    }
}

}  // namespace solver
