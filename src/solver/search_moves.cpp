#include "solver/search_moves.hpp"

#include <algorithm>

namespace solver {

namespace {

using model::Board;
using model::Card;
using model::kDestroyOne;
using model::kDestroySome;
using model::kKey;
using model::kShuffle;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The free test and the count of cards each card alone covers, made once for the board whose
// moves are being listed: the move list asks them for every pair of cards.
struct Scan {
    const Board* board = nullptr;
    std::vector<char> free;
    std::vector<int> frees;
    bool has_frees = false;
};
thread_local Scan scan;

bool is_free(const Board& p, int i) { return &p == scan.board ? scan.free[at(i)] != 0 : p.free(i); }

// Made at the start of moves_of, dropped at its end (a later board may lie at the same place).
struct ScanOf {
    explicit ScanOf(const Board& p) {
        const std::size_t n = p.cards.size();
        scan.free.assign(n, 0);
        scan.frees.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) scan.free[i] = p.free(static_cast<int>(i)) ? 1 : 0;
        // Chain lists a few cards and asks about those; the pairing rules ask about every pair.
        scan.has_frees = p.covered_by && rules::is_pairing(p.rule);
        if (scan.has_frees)
            for (std::size_t k = 0; k < n; ++k) {
                if (!p.cards[k].active || scan.free[k]) continue;
                int only = -1, over = 0;
                for (int o : (*p.covered_by)[k])
                    if (p.cards[at(o)].active) {
                        only = o;
                        ++over;
                    }
                if (over == 1) ++scan.frees[at(only)];
            }
        scan.board = &p;
    }
    ~ScanOf() { scan.board = nullptr; }
    ScanOf(const ScanOf&) = delete;
    ScanOf& operator=(const ScanOf&) = delete;
};

rules::face top(const Board& p) { return p.pile.empty() || p.pile_closed ? rules::face{} : p.pile.back(); }

bool sum13_king(const Board& p, const Card& c) { return p.rule == rules::kSum13 && rules::is_king(c.f.rank); }

std::vector<rules::board_entry> entries(const Board& p) {
    std::vector<rules::board_entry> e;
    e.reserve(p.cards.size());
    for (std::size_t i = 0; i < p.cards.size(); ++i) {
        const Card& c = p.cards[i];
        e.push_back({static_cast<int>(i), c.f, c.padlock, c.hp, is_free(p, static_cast<int>(i))});
    }
    return e;
}

// How many cards lie only on this one: removing it frees them.
int frees(const Board& p, int i) {
    if (&p == scan.board && scan.has_frees) return scan.frees[at(i)];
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

// Tapping card i with nothing picked picks it (pairing rules).
bool first_pick(const Board& p, int i) {
    const Card& c = p.cards[at(i)];
    if (!is_free(p, i) || c.f.type != rules::kNormalType || c.f.empty() || sum13_king(p, c)) return false;
    if (c.hp > 0) {
        if (c.padlock == rules::kWeb) return c.f.joker == rules::kNoJoker;
        return c.padlock == rules::kBomb;
    }
    return true;
}

enum class Second { none, match, hit };

// What tapping card b does with card a picked (pairing rules): the pair goes (or takes its
// hits), a joker hits a web, or something else (a refusal, a King alone, a pick dropped).
Second second_tap(const Board& p, int a, int b) {
    if (a == b || !is_free(p, b)) return Second::none;
    const Card& x = p.cards[at(b)];
    const rules::face& sel = p.cards[at(a)].f;
    if (x.f.type != rules::kNormalType) return Second::none;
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
    if (x.hp > 0 && x.padlock != rules::kBomb) return Second::none;
    switch (rules::open_card_action(p.rule, x.f, sel)) {
        case rules::tap_action::match:
            return Second::match;
        case rules::tap_action::compare:
            if (sum13_king(p, x)) return Second::none;
            return rules::ranks_pair(p.rule, sel.rank, x.f.rank) ? Second::match : Second::none;
        case rules::tap_action::select_then_match:
            return sum13_king(p, x) ? Second::none : Second::match;
        default:
            return Second::none;
    }
}

bool lone_kill_draws(const Board& p) {
    return p.pile.size() == 1 && p.deck_card_left > 1 && p.pos + 1 < static_cast<int>(p.stock.size());
}

void chain_moves(const Board& p, std::vector<Move>& out) {
    const rules::face t = top(p);
    const int n = static_cast<int>(p.cards.size());
    for (int i = 0; i < n; ++i) {
        if (!is_free(p, i)) continue;
        const Card& c = p.cards[at(i)];
        switch (c.f.type) {
            case rules::kWildCard:
                // A wild card on the board always goes onto the pile, and then takes any card.
                out.push_back({Move::play_card, i, -1, 8 + 3 * frees(p, i)});
                continue;
            case rules::kSuitOnlyCard:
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
        if (rules::open_card_action(p.rule, c.f, t) == rules::tap_action::play)
            out.push_back({Move::play_card, i, -1, 10 + 3 * frees(p, i) + bomb_bonus(c)});
    }
}

void pairing_moves(const Board& p, std::vector<Move>& out) {
    const rules::face t = top(p);
    const int n = static_cast<int>(p.cards.size());
    const bool sum13 = p.rule == rules::kSum13;
    std::vector<int> picks;
    for (int i = 0; i < n; ++i)
        if (first_pick(p, i)) picks.push_back(i);
    for (int i = 0; i < n; ++i) {
        if (!is_free(p, i)) continue;
        const Card& c = p.cards[at(i)];
        if (c.f.type == rules::kWildCard) {
            out.push_back({Move::play_card, i, -1, 8 + 3 * frees(p, i)});
        } else if (c.f.type == rules::kSuitOnlyCard) {
            // It goes onto the pile with a card of its suit picked; the pick is dropped after.
            for (int y : picks) {
                const Card& pick = p.cards[at(y)];
                if (pick.f.suit == c.f.suit && pick.hp == 0 && pick.f.joker == rules::kNoJoker) {
                    out.push_back({Move::suit_pick, i, y, 12 + 3 * frees(p, i)});
                    break;
                }
            }
        } else if (c.f.type == rules::kNormalType && sum13_king(p, c) && c.hp == 0) {
            out.push_back({Move::king, i, -1, 30 + 3 * frees(p, i)});
        }
    }
    if (sum13 && !t.empty() && rules::is_king(t.rank)) out.push_back({Move::pile_king, -1, -1, 25});
    for (std::size_t x = 0; x < picks.size(); ++x) {
        const int a = picks[x];
        const Card& ca = p.cards[at(a)];
        // Any free card b that a picked card takes with it, or that takes it (the same pair).
        for (int b = 0; b < n; ++b) {
            if (b == a || !is_free(p, b)) continue;
            const bool b_picks = std::binary_search(picks.begin(), picks.end(), b);
            const Second s = second_tap(p, a, b);
            if (s == Second::match) {
                if (b_picks && b < a && second_tap(p, b, a) == Second::match) continue;  // listed from b
                const Card& cb = p.cards[at(b)];
                out.push_back({Move::pair, a, b,
                               20 + 3 * (frees(p, a) + frees(p, b)) + bomb_bonus(ca) + bomb_bonus(cb)});
            } else if (s == Second::hit) {
                out.push_back({Move::joker_hit, a, b, 7});
            }
        }
        if (!t.empty() && !(sum13 && rules::is_king(t.rank)) &&
            (rules::pile_joker_accepts(ca.f, t) || rules::pile_rule_accepts(p.rule, ca.f, t)))
            out.push_back({Move::pile_pair, a, -1, 15 + 3 * frees(p, a) + bomb_bonus(ca)});
    }
}

void booster_moves(const Board& p, std::vector<Move>& out) {
    const int n = static_cast<int>(p.cards.size());
    if (p.charges[kDestroyOne] > 0)
        for (int i = 0; i < n; ++i) {
            const Card& c = p.cards[at(i)];
            if (!is_free(p, i)) continue;
            out.push_back({Move::destroy_one, i, -1, -20 + 3 * frees(p, i) + bomb_bonus(c)});
        }
    if (p.charges[kDestroySome] > 0) {
        bool any = false;
        for (int i = 0; i < n && !any; ++i) any = is_free(p, i) && p.cards[at(i)].hp <= 0;
        if (any) out.push_back({Move::destroy_some, -1, -1, -25});
    }
    if (p.charges[kKey] > 0)
        for (int i = 0; i < n; ++i) {
            const Card& c = p.cards[at(i)];
            if (c.active && c.padlock == rules::kWeb && c.hp > 0) out.push_back({Move::key, i, -1, -15});
        }
    if (p.charges[kShuffle] > 0) {
        int count = 0;
        for (const Card& c : p.cards)
            count += c.active && c.padlock == rules::kNoPadlock && c.f.type == rules::kNormalType ? 1 : 0;
        if (count >= 2) out.push_back({Move::shuffle, -1, -1, -30});
    }
    if (p.wild_free) out.push_back({Move::wild_card, -1, -1, -12});
    for (std::size_t s = 0; s < p.row.size(); ++s) {
        bool seen = false;  // two equal cards of the row give the same position
        for (std::size_t k = 0; k < s && !seen; ++k)
            seen = p.row[k].rank == p.row[s].rank && p.row[k].joker == p.row[s].joker;
        if (!seen) out.push_back({Move::wild_row, static_cast<int>(s), -1, -10});
    }
}

}  // namespace

void moves_of(const Board& p, std::vector<Move>& out) {
    out.clear();
    if (p.exploded) return;
    const ScanOf scanned(p);
    const int n = static_cast<int>(p.cards.size());
    // A knife takes the first free snake with it, under every rule.
    bool has_knife = false;
    for (const Card& c : p.cards) has_knife = has_knife || (c.active && c.f.type == rules::kKnifeCard);
    if (has_knife) {
        const int snake = rules::first_free_snake(entries(p));
        if (snake >= 0)
            for (int i = 0; i < n; ++i)
                if (is_free(p, i) && p.cards[at(i)].f.type == rules::kKnifeCard)
                    out.push_back({Move::knife, i, snake, 40 + 3 * (frees(p, i) + frees(p, snake))});
    }
    if (rules::is_pairing(p.rule))
        pairing_moves(p, out);
    else
        chain_moves(p, out);
    if (p.deck_card_left > 1) out.push_back({Move::draw, -1, -1, 0});
    booster_moves(p, out);
}

// Under a lesson's hold a draw first taps a card the lesson marks, one whose tap changes nothing
// on the board (refused, or picked and dropped again); a held card that would play is played by
// its own move, which ends the hold too.
void hold_draw(const Position& p, std::vector<Move>& out) {
    const auto d = std::find_if(out.begin(), out.end(), [](const Move& m) { return m.kind == Move::draw; });
    if (d == out.end()) return;
    for (int h : p.held) {
        Board after = p.board;
        if (model::apply(after, {Tap::card, h}, nullptr) != model::Refusal::none) {
            d->a = h;
            d->b = 1;
            return;
        }
        if (after.pick == h && model::apply(after, {Tap::card, h}, nullptr) == model::Refusal::none &&
            after.pick < 0) {
            d->a = h;
            d->b = 2;
            return;
        }
    }
    out.erase(d);
    std::stable_sort(out.begin(), out.end(),
                     [](const Move& a, const Move& b) { return a.weight > b.weight; });
}

void moves(const Position& p, std::vector<Move>& out) {
    moves_of(p.board, out);
    if (p.stock_held()) hold_draw(p, out);
}

std::uint64_t Position::hash() const {
    std::uint64_t h = board.hash();
    for (int i : held) h = (h ^ static_cast<std::uint64_t>(i + 1)) * 0x9E3779B97F4A7C15ull;
    return h;
}

std::vector<Tap> Move::taps() const {
    switch (kind) {
        case play_card:
        case pile_kill:
        case web_hit:
        case king:
        case knife:
            return {{Tap::card, a}};
        case draw:
            if (a >= 0 && b == 2) return {{Tap::card, a}, {Tap::card, a}, {Tap::stock, -1}};
            if (a >= 0) return {{Tap::card, a}, {Tap::stock, -1}};
            return {{Tap::stock, -1}};
        case pair:
            return {{Tap::card, a}, {Tap::card, b}};
        case pile_pair:
            return {{Tap::card, a}, {Tap::pile, -1}};
        case pile_king:
            return {{Tap::pile, -1}};
        case joker_hit:
            return {{Tap::card, a}, {Tap::card, b}, {Tap::card, a}};
        case suit_pick:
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

model::Refusal play_tap(Position& p, const Tap& t, model::Events* out) {
    if (p.stock_held()) {
        // The lesson ends on a tap of a card it marks, before the tap itself goes on; the board
        // wild card taken for free ends it too.
        if (t.kind == Tap::card && std::find(p.held.begin(), p.held.end(), t.index) != p.held.end())
            p.held.clear();
        else if (t.kind == Tap::wild_card && p.board.wild_free)
            p.held.clear();
    }
    const model::Refusal r = t.kind == Tap::stock && p.stock_held() ? model::Refusal::nothing_to_do
                                                                    : model::apply(p.board, t, out);
    if (out && t.kind == Tap::stock && p.stock_held()) out->refused = r;
    model::tick(p.board, static_cast<float>(p.tap_ms) / 1000.0f);
    // A held card that left the board holds nothing.
    std::erase_if(p.held, [&](int i) { return !p.board.cards[at(i)].active; });
    return r;
}

void play(Position& p, const Move& m) {
    for (const Tap& t : m.taps()) play_tap(p, t);
}

std::string tap_name(const Tap& t) { return model::input_name(t); }

}  // namespace solver
